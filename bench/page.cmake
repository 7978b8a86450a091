# bench_page check SITE PAGE... | click SITE PAGE [COUNT]: the page tab on real pages served on
# loopback: every winner the matched-rule view names checked against the engine, and the time
# from a click on an element to the matched-rule view painted.
add_executable(bench_page ${CMAKE_CURRENT_LIST_DIR}/page_bench.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/loopback_http_server.cpp)
target_link_libraries(bench_page PRIVATE qh_document qh_web qh_store qh_platform Qt6::Widgets Qt6::Network
  Qt6::WebEngineWidgets Qt6::Test)
target_include_directories(bench_page PRIVATE ${CMAKE_SOURCE_DIR})
