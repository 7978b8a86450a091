qh_add_test(test_dialogs SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_dialogs.cpp LIBS qh_platform)

# The install tree and the Debian package of the build this test belongs to.
qh_add_test(test_install SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_install.cpp LIBS qh_platform TIMEOUT 600)
target_compile_definitions(test_install PRIVATE
  QH_APP_ID="${QH_APP_ID}"
  QH_BUILD_DIR="${CMAKE_BINARY_DIR}"
  QH_CMAKE_COMMAND="${CMAKE_COMMAND}"
  QH_CPACK_COMMAND="${CMAKE_CPACK_COMMAND}")
# Runs only after the programs it installs are built.
add_dependencies(test_install qinghe qinghe-css)
