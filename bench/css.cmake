# Parse speed of the CSS engine over the corpus that bench/fetch-corpus fetches.
add_executable(parse_bench ${CMAKE_CURRENT_LIST_DIR}/parse_bench.cpp)
target_link_libraries(parse_bench PRIVATE qh_css)
