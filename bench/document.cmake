# decompose_bench batch|window <corpus folder with all.css, or a CSS file>
#   batch:  qinghe-css decompose --json with a fresh store, in-process: time to JSON written, peak RSS
#   window: a document window (offscreen) in mode 1: time until the rule list is filled, peak RSS
add_executable(decompose_bench ${CMAKE_CURRENT_LIST_DIR}/decompose_bench.cpp ${CMAKE_SOURCE_DIR}/cli/batch_commands.cpp
  ${CMAKE_SOURCE_DIR}/cli/standard_input.cpp ${CMAKE_SOURCE_DIR}/cli/usage.cpp)
target_link_libraries(decompose_bench PRIVATE qh_document qh_store qh_output qh_platform Qt6::Widgets)
target_include_directories(decompose_bench PRIVATE ${CMAKE_SOURCE_DIR})
