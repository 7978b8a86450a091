qh_add_test(test_texttools SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_texttools.cpp
  LIBS qh_texttools qh_platform)
qh_add_test(test_texttools_rich SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_texttools_rich.cpp
  LIBS qh_texttools qh_platform)
qh_add_test(test_find_document SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_find_document.cpp
  LIBS qh_texttools qh_platform)
