# bench_window [--full-store] <file>: the frame's 打开单个CSS文件 command until the window is
# painted and quiet, and every tab switch, in a process of its own (bench/run runs it).
add_executable(bench_window ${CMAKE_CURRENT_LIST_DIR}/window_bench.cpp)
target_link_libraries(bench_window PRIVATE qh_app qh_document qh_store qh_platform Qt6::Widgets Qt6::Test)
target_include_directories(bench_window PRIVATE ${CMAKE_SOURCE_DIR})
