qh_add_test(test_panes_responsive SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_panes_responsive.cpp
  LIBS qh_document TIMEOUT 900)
