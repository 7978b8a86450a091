qh_add_test(test_app_module1 SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_app_module1.cpp LIBS qh_app)
qh_add_test(test_app_command_line SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_app_command_line.cpp LIBS qh_app)
# The built program itself, run without a display for --help and --version.
target_compile_definitions(test_app_command_line PRIVATE QH_APP_PATH="$<TARGET_FILE:qinghe>")
add_dependencies(test_app_command_line qinghe)
qh_add_test(test_app_frame SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_app_frame.cpp LIBS qh_app)
qh_add_test(test_about SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_about.cpp LIBS qh_about)
qh_add_test(test_fmodel SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_fmodel.cpp LIBS qh_store)
