# What `cmake --install` and the Debian package put on a machine: the two programs, the desktop entry,
# the icon, the AppStream metainfo and the manual pages. Tests and benchmarks are never installed. The
# programs link their own libraries statically and read their resources from themselves, so they run from
# the install prefix alone (no run path into the build tree).

include(GNUInstallDirs)

# The desktop entry and the metainfo are named after the component id, as the desktop expects.
set(QTX_APP_ID "com.marn.qtx2gui")
string(REGEX REPLACE "^([0-9][0-9][0-9][0-9])([0-9][0-9])([0-9][0-9])$" "\\1-\\2-\\3" QTX_RELEASE_DATE
                     "${QTX_PROGRAM_BUILD}")
set(_qtx_pack ${PROJECT_SOURCE_DIR}/packaging)
set(_qtx_gen ${PROJECT_BINARY_DIR}/packaging)
configure_file(${_qtx_pack}/qtx2gui.metainfo.xml.in ${_qtx_gen}/${QTX_APP_ID}.metainfo.xml @ONLY)
configure_file(${_qtx_pack}/qtx2gui.desktop ${_qtx_gen}/${QTX_APP_ID}.desktop COPYONLY)
configure_file(${_qtx_pack}/qtx2gui.1.in ${_qtx_gen}/qtx2gui.1 @ONLY)
configure_file(${_qtx_pack}/qtx2host.1.in ${_qtx_gen}/qtx2host.1 @ONLY)

set(CMAKE_SKIP_INSTALL_RPATH ON)
if(TARGET qtx2host)
  install(TARGETS qtx2host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${_qtx_gen}/qtx2host.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
if(TARGET qtx2gui)
  install(TARGETS qtx2gui RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${_qtx_gen}/qtx2gui.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${_qtx_gen}/${QTX_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${_qtx_gen}/${QTX_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  # The program's icon is 32 x 32 pixels.
  install(FILES ${PROJECT_SOURCE_DIR}/client/qtx2gui/res/qtx2gui.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)
  install(FILES ${_qtx_pack}/qtx2gui.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
