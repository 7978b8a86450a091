# texttools_bench <corpus folder or CSS file> [rare word]: speed of the text tools on ~4 MB.
add_executable(texttools_bench ${CMAKE_CURRENT_LIST_DIR}/texttools_bench.cpp)
target_link_libraries(texttools_bench PRIVATE qh_texttools Qt6::Core)
target_include_directories(texttools_bench PRIVATE ${CMAKE_SOURCE_DIR})
