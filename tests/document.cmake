qh_add_test(test_preview
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_preview.cpp
          ${CMAKE_CURRENT_LIST_DIR}/support/loopback_http_server.cpp
          ${CMAKE_CURRENT_LIST_DIR}/support/loopback_http_server.h
  LIBS qh_document Qt6::Network Qt6::WebEngineWidgets)
qh_add_test(test_layout SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_layout.cpp LIBS qh_document)
qh_add_test(test_form_sin_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_form_sin_file.cpp
  LIBS qh_document TIMEOUT 600)
qh_add_test(test_form_sin_file_web
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_form_sin_file_web.cpp
          ${CMAKE_CURRENT_LIST_DIR}/support/loopback_http_server.cpp
          ${CMAKE_CURRENT_LIST_DIR}/support/loopback_http_server.h
  LIBS qh_document Qt6::Network TIMEOUT 600)
