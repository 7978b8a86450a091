# preview_coverage RULES.json [LIMIT]: how many rules the effect preview shows with their effect,
# the page of the plain cases alone against the page built from the whole selector (RULES.json
# from "qinghe-css decompose --json --no-store sheet.css").
add_executable(preview_coverage ${CMAKE_CURRENT_LIST_DIR}/preview_coverage.cpp)
target_link_libraries(preview_coverage PRIVATE qh_document qh_platform Qt6::Widgets Qt6::Test
  Qt6::WebEngineWidgets)
target_include_directories(preview_coverage PRIVATE ${CMAKE_SOURCE_DIR})
