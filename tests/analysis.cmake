# The stylesheet statistics: specificity, what values hold, and the figures of a whole sheet.
qh_add_test(test_specificity SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_specificity.cpp LIBS qh_analysis)
qh_add_test(test_values SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_values.cpp LIBS qh_analysis)
qh_add_test(test_statistics SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_statistics.cpp LIBS qh_analysis)
