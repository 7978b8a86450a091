# bench_coverage_window <file> <page>...: the window's check of pages on a sheet, the filter of
# unused rules, their removal and its undo, each until painted and quiet (bench/run runs it).
add_executable(bench_coverage_window ${CMAKE_CURRENT_LIST_DIR}/coverage_window_bench.cpp)
target_link_libraries(bench_coverage_window PRIVATE qh_app qh_document qh_store qh_platform Qt6::Widgets Qt6::Test)
target_include_directories(bench_coverage_window PRIVATE ${CMAKE_SOURCE_DIR})
