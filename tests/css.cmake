# The CSS engine: conformance with the css-parsing-tests vectors, and the flat rule list.
qh_add_test(test_css_conformance SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_css_conformance.cpp LIBS qh_css)
qh_add_test(test_css_rules SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_css_rules.cpp LIBS qh_css)
qh_add_test(test_css_pieces SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_css_pieces.cpp LIBS qh_css)
