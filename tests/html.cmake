# The HTML engine: local files (no browser engine) and web pages from a loopback server.
qh_add_test(test_html_files SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_html_files.cpp LIBS qh_browser qh_html)
qh_add_test(test_html_web
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_html_web.cpp
          ${CMAKE_CURRENT_LIST_DIR}/support/loopback_http_server.cpp
          ${CMAKE_CURRENT_LIST_DIR}/support/loopback_http_server.h
  LIBS qh_browser qh_html Qt6::Network Qt6::WebEngineWidgets)
