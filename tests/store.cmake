qh_add_test(test_store SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_store.cpp LIBS qh_store)
qh_add_test(test_database_engine SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_database_engine.cpp LIBS qh_db qh_platform Qt6::Widgets)

# Both programs and the store they share, run as processes: the window (through a small opener
# that drives it as the menu does) and qinghe-css, copied together into one folder.
add_executable(window_opener ${CMAKE_CURRENT_LIST_DIR}/support/window_opener.cpp)
target_link_libraries(window_opener PRIVATE qh_app)
target_include_directories(window_opener PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR})
qh_add_test(test_store_programs SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_store_programs.cpp
  LIBS qh_platform TIMEOUT 600)
target_compile_definitions(test_store_programs PRIVATE
  QH_CLI_PATH="$<TARGET_FILE:qinghe-css>" QH_WINDOW_OPENER_PATH="$<TARGET_FILE:window_opener>")
add_dependencies(test_store_programs qinghe-css window_opener)
