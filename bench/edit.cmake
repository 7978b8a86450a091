# edit_bench <corpus folder or CSS file> [runs]: 删除 and 修改 of one rule in the document window
# (offscreen), each until the visible tab is repainted and the event loop idle.
add_executable(edit_bench ${CMAKE_CURRENT_LIST_DIR}/edit_bench.cpp)
target_link_libraries(edit_bench PRIVATE qh_document qh_store qh_platform Qt6::Widgets)
target_include_directories(edit_bench PRIVATE ${CMAKE_SOURCE_DIR})
