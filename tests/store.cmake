qh_add_test(test_store SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_store.cpp LIBS qh_store)
qh_add_test(test_database_engine SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_database_engine.cpp LIBS qh_db qh_platform Qt6::Widgets)
