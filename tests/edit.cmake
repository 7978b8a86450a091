# Editing rules: the window's actions with undo and redo, the edit dialog's checks, the merge's
# safety, and the map from parsed positions to the current text.
qh_add_test(test_rule_editing SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_rule_editing.cpp LIBS qh_app TIMEOUT 600)
qh_add_test(test_source_offsets SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_source_offsets.cpp LIBS qh_document)
qh_add_test(test_rule_check SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_rule_check.cpp LIBS qh_document)
qh_add_test(test_rule_merge SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_rule_merge.cpp LIBS qh_document)
