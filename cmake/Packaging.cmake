# The Debian package, made by `cpack -G DEB` in a build with CMAKE_INSTALL_PREFIX=/usr
# (`./vantro.sh package`).
set(CPACK_PACKAGE_NAME vantro)
set(CPACK_PACKAGE_VENDOR Orvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vantro maintainers <maintainers@${VANTRO_WEB_HOST}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "make one folder tree an exact mirror of another")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VANTRO_WEB_ADDRESS})
# CPack puts the summary above this text as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Vantro scans a source and a destination folder tree, shows a plan of what
to copy and what to delete, lets you change that plan and carries it out
safely: copies are written beside their target and renamed into place only
when complete, and nothing is written outside the destination.
.
The package holds the Qt window (vantro) and a program for terminals,
scripts and cron (vantro-cli).")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What no library link shows: the window's platform plugins and Qt's own translations.
set(VANTRO_EXTRA_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n" CACHE STRING
  "Run-time packages of the window that dpkg-shlibdeps cannot see")
set(CPACK_DEBIAN_PACKAGE_DEPENDS ${VANTRO_EXTRA_DEPENDS})
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Debian's copyright file and changelog.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/copyright DESTINATION ${VANTRO_DOCDIR})
add_custom_command(OUTPUT ${VANTRO_PACKAGING_OUT}/changelog.Debian.gz
  COMMAND ${VANTRO_GZIP} -9nc ${CMAKE_SOURCE_DIR}/packaging/debian/changelog > ${VANTRO_PACKAGING_OUT}/changelog.Debian.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/debian/changelog VERBATIM)
add_custom_target(vantro_debian_changelog ALL DEPENDS ${VANTRO_PACKAGING_OUT}/changelog.Debian.gz)
install(FILES ${VANTRO_PACKAGING_OUT}/changelog.Debian.gz DESTINATION ${VANTRO_DOCDIR})

include(CPack)
