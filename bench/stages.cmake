# bench_stages <stage> <file> [runs]: one of our stages timed in a process of its own, with its
# peak memory; bench/run puts the lines of every stage and peer into one table.
add_executable(bench_stages ${CMAKE_CURRENT_LIST_DIR}/stages.cpp)
target_link_libraries(bench_stages PRIVATE qh_document qh_store qh_texttools qh_css qh_platform Qt6::Widgets)
target_include_directories(bench_stages PRIVATE ${CMAKE_SOURCE_DIR})
