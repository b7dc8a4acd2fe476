# The install layout follows GNUInstallDirs below CMAKE_INSTALL_PREFIX. The programs find their data
# in ../share/vantro/ from bin/ (see src/store/storage_location.cpp), so the data folder must stay
# at DATADIR/vantro beside BINDIR.
include(GNUInstallDirs)

# VANTRO_APP_ID, the desktop id: cmake/AppId.cmake.
set(VANTRO_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
# GNUInstallDirs would name the documents after the project, "Vantro"; the package is "vantro".
set(VANTRO_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/vantro)

install(TARGETS vantro-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET vantro)
  install(TARGETS vantro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${VANTRO_PROGRAM_DATA} DESTINATION ${CMAKE_INSTALL_DATADIR}/vantro)

configure_file(${CMAKE_SOURCE_DIR}/packaging/vantro.desktop.in
  ${VANTRO_PACKAGING_OUT}/${VANTRO_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/vantro.metainfo.xml.in
  ${VANTRO_PACKAGING_OUT}/${VANTRO_APP_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/vantro-mime.xml.in
  ${VANTRO_PACKAGING_OUT}/${VANTRO_APP_ID}-mime.xml @ONLY)
install(FILES ${VANTRO_PACKAGING_OUT}/${VANTRO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VANTRO_PACKAGING_OUT}/${VANTRO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${VANTRO_PACKAGING_OUT}/${VANTRO_APP_ID}-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
  RENAME ${VANTRO_APP_ID}.xml)

# Icons: the SVG, and every PNG size of the program's icon that exists among packaging/icons/ and
# src/window/: a PNG whose name begins with "vantro", its size read from the name ("vantro-48.png",
# "vantro_48x48.png") or from its folder ("48x48/vantro.png").
set(vantro_hicolor ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/vantro.svg DESTINATION ${vantro_hicolor}/scalable/apps
  RENAME ${VANTRO_APP_ID}.svg)
foreach(kind IN ITEMS task autoexec-task content)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/vantro.svg DESTINATION ${vantro_hicolor}/scalable/mimetypes
    RENAME application-x-vantro-${kind}.svg)
endforeach()
file(GLOB_RECURSE vantro_pngs CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/packaging/icons/*.png ${CMAKE_SOURCE_DIR}/src/window/*.png)
foreach(png IN LISTS vantro_pngs)
  file(RELATIVE_PATH png_relative ${CMAKE_SOURCE_DIR} ${png})
  get_filename_component(png_name ${png} NAME)
  set(png_size "")
  if(png_name MATCHES "[-_]([0-9]+)(x[0-9]+)?\\.png$")
    set(png_size ${CMAKE_MATCH_1})
  elseif(png_relative MATCHES "(^|/)([0-9]+)x[0-9]+/")
    set(png_size ${CMAKE_MATCH_2})
  endif()
  if(png_name MATCHES "^[Vv]antro" AND png_size)
    install(FILES ${png} DESTINATION ${vantro_hicolor}/${png_size}x${png_size}/apps RENAME ${VANTRO_APP_ID}.png)
  endif()
endforeach()

# Man pages, compressed as Debian wants them.
find_program(VANTRO_GZIP gzip REQUIRED)
foreach(page IN ITEMS vantro vantro-cli)
  add_custom_command(OUTPUT ${VANTRO_PACKAGING_OUT}/${page}.1.gz
    COMMAND ${VANTRO_GZIP} -9nc ${CMAKE_SOURCE_DIR}/packaging/man/${page}.1 > ${VANTRO_PACKAGING_OUT}/${page}.1.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/man/${page}.1 VERBATIM)
  list(APPEND vantro_man_pages ${VANTRO_PACKAGING_OUT}/${page}.1.gz)
endforeach()
add_custom_target(vantro_man_pages ALL DEPENDS ${vantro_man_pages})
install(FILES ${vantro_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(vantro_completions ${CMAKE_SOURCE_DIR}/packaging/completions)
install(FILES ${vantro_completions}/vantro-cli.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
  RENAME vantro-cli)
install(FILES ${vantro_completions}/vantro.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
  RENAME vantro)
install(FILES ${vantro_completions}/_vantro-cli ${vantro_completions}/_vantro
  DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${vantro_completions}/vantro-cli.fish ${vantro_completions}/vantro.fish
  DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)

# The licence and the changes; the program folder keeps its own copies for the "?" menu.
install(FILES ${CMAKE_SOURCE_DIR}/data/Vantro_License.txt DESTINATION ${VANTRO_DOCDIR} RENAME LICENSE)
add_custom_command(OUTPUT ${VANTRO_PACKAGING_OUT}/changelog.gz
  COMMAND ${VANTRO_GZIP} -9nc ${CMAKE_SOURCE_DIR}/data/Vantro_ReadMe.txt > ${VANTRO_PACKAGING_OUT}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/data/Vantro_ReadMe.txt VERBATIM)
add_custom_target(vantro_changelog ALL DEPENDS ${VANTRO_PACKAGING_OUT}/changelog.gz)
install(FILES ${VANTRO_PACKAGING_OUT}/changelog.gz DESTINATION ${VANTRO_DOCDIR})

# The systemd user timer of a saved task (vantro-cli@NAME.timer); below the prefix, not LIBDIR,
# as systemd looks in lib/systemd/user without a multiarch part.
configure_file(${CMAKE_SOURCE_DIR}/packaging/systemd/vantro-cli@.service.in
  ${VANTRO_PACKAGING_OUT}/vantro-cli@.service @ONLY)
install(FILES ${VANTRO_PACKAGING_OUT}/vantro-cli@.service ${CMAKE_SOURCE_DIR}/packaging/systemd/vantro-cli@.timer
  DESTINATION lib/systemd/user)
