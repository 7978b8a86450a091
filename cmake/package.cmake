# What `cmake --install` puts into the prefix, and the Debian package `cpack -G DEB` makes of it.
# The desktop entry, the icon and the metainfo are installed by data/.
include(GNUInstallDirs)
install(TARGETS qinghe qinghe-css RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qinghe)
set(CPACK_PACKAGE_VENDOR "青禾软件")
set(CPACK_PACKAGE_CONTACT "青禾软件 <feedback@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "青禾样式工坊 - take CSS stylesheets apart")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "青禾样式工坊 (Qinghe Style Workshop) - take CSS stylesheets apart\n"
    "Opens one stylesheet, several at once or a web page and splits every rule into\n"
    "its selector and its property/value declarations, as the author wrote them:\n"
    "a rule list, one rule's declarations with a live preview, all rules regenerated\n"
    "in one layout, small text tools, and a password-protected template store.\n"
    "The batch command qinghe-css does the same without a window.")
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Libraries come from dpkg-shlibdeps; what the programs load at run time without linking it
# is named here: the X11 platform plugin, Qt's Chinese translations.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk")
include(CPack)
