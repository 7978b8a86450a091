# The batch command qinghe-css, run as a separate process.
qh_add_test(test_cli
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_cli.cpp
          ${CMAKE_CURRENT_LIST_DIR}/support/loopback_http_server.cpp
          ${CMAKE_CURRENT_LIST_DIR}/support/loopback_http_server.h
  LIBS qh_platform Qt6::Network TIMEOUT 600)
target_compile_definitions(test_cli PRIVATE QH_CLI_PATH="$<TARGET_FILE:qinghe-css>")
add_dependencies(test_cli qinghe-css)
