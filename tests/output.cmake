# The output layer: the UTF-8 sink, the JSON writer and the texts of system errors.
qh_add_test(test_output SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_output.cpp LIBS qh_output qh_platform)
