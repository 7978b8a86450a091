# engine_check merges|selectors [COUNT] [--seed N] [--chromium] [--show]: random merges and random
# selectors checked against the browser engine (Qt WebEngine, or Debian's chromium).
add_executable(engine_check ${CMAKE_CURRENT_LIST_DIR}/engine_check.cpp)
target_link_libraries(engine_check PRIVATE qh_editing qh_platform Qt6::Widgets Qt6::Test Qt6::WebEngineWidgets)
target_include_directories(engine_check PRIVATE ${CMAKE_SOURCE_DIR})
