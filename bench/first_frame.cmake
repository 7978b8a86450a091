# bench_first_frame [--free-a-share] <data folder>: the window program's frame from the process's
# start until it is painted, whatever the store (bench/run times it).
add_executable(bench_first_frame ${CMAKE_CURRENT_LIST_DIR}/first_frame.cpp)
target_link_libraries(bench_first_frame PRIVATE qh_app qh_store qh_platform Qt6::Widgets)
target_include_directories(bench_first_frame PRIVATE ${CMAKE_SOURCE_DIR})
