# The extraction walk, the regenerated text and the loading modes.
qh_add_test(test_extraction SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_extraction.cpp LIBS qh_document)
qh_add_test(test_loading
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_loading.cpp
          ${CMAKE_CURRENT_LIST_DIR}/support/loopback_http_server.cpp
          ${CMAKE_CURRENT_LIST_DIR}/support/loopback_http_server.h
  LIBS qh_document Qt6::Network)
