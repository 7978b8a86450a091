# store_bench <corpus folder or CSS file>: recording speed of the template store and the
# template browser's speed on the full store.
add_executable(store_bench ${CMAKE_CURRENT_LIST_DIR}/store_bench.cpp)
target_link_libraries(store_bench PRIVATE qh_app qh_store qh_css)
target_include_directories(store_bench PRIVATE ${CMAKE_SOURCE_DIR})
