# What `cmake --install` puts into the prefix, and the Debian package `cpack -G DEB` makes of it.
# The desktop entry, the icon and the metainfo are installed by data/, the manual pages by man/,
# the web-page module of qinghe-css (a private library, no ldconfig) by cli/.
include(GNUInstallDirs)
install(TARGETS qinghe qinghe-css RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

# The copyright file (machine-readable) and the changelog, in the package's documentation
# folder; the changelog compressed as Debian wants it (a native package: changelog.gz).
configure_file("${CMAKE_SOURCE_DIR}/package/changelog.in" "${CMAKE_BINARY_DIR}/package/changelog" @ONLY)
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/package/changelog.gz"
  COMMAND ${QH_GZIP} -9nf -k "${CMAKE_BINARY_DIR}/package/changelog"
  DEPENDS "${CMAKE_BINARY_DIR}/package/changelog"
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(qh_package_changelog ALL DEPENDS "${CMAKE_BINARY_DIR}/package/changelog.gz")
install(FILES "${CMAKE_SOURCE_DIR}/package/copyright" "${CMAKE_BINARY_DIR}/package/changelog.gz"
  DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# A stripped installation (the package's) also drops the compiler's notes, as Debian's own
# packages do (dh_strip): the .comment and .note sections.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP AND EXISTS \"${CMAKE_OBJCOPY}\")
    foreach(file bin/qinghe bin/qinghe-css ${QH_WEB_MODULE_DIR}/libqinghe-css-web.so)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${file}\")
    endforeach()
  endif()")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qinghe)
set(CPACK_PACKAGE_VENDOR "青禾软件")
set(CPACK_PACKAGE_CONTACT "青禾软件 <feedback@example.com>")
# One string: the first line is the synopsis, the others the extended description (a list
# here would be joined with ";" into the field).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "CSS stylesheet analyser with a Chinese interface
青禾样式工坊 (Qinghe Style Workshop) opens one stylesheet, several at once or a
web page and splits every rule into its selector and its property/value
declarations, as the author wrote them. It shows a rule list, one rule's
declarations with a live preview, all rules regenerated in one layout and the
statistics of the sheets, offers small text tools, and records every distinct
declaration in a password-protected template store.
The batch command qinghe-css does the same without a window.")
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Files and folders as Debian wants them (0644 and 0755, whatever the umask of the build).
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Libraries come from dpkg-shlibdeps; what the programs load at run time without linking it
# is named here: the X11 platform plugin, Qt's Chinese translations. The C library's Chinese
# translations give the system's error texts in Chinese.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk, libc-l10n")
include(CPack)
