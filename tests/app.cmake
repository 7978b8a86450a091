qh_add_test(test_app_module1 SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_app_module1.cpp LIBS qh_app)
qh_add_test(test_app_frame SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_app_frame.cpp LIBS qh_app)
qh_add_test(test_about SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_about.cpp LIBS qh_about)
qh_add_test(test_fmodel SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_fmodel.cpp LIBS qh_store)
