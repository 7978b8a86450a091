# The statistics module over one stylesheet file: the figures compared with the peer analyzer
# (bench/peers/wallace.js) and the time of the analysis inside the process.
add_executable(stats_bench ${CMAKE_CURRENT_LIST_DIR}/stats_bench.cpp)
target_link_libraries(stats_bench PRIVATE qh_analysis qh_platform)
