qh_add_test(test_background_extraction SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_background_extraction.cpp
  LIBS qh_document TIMEOUT 600)
