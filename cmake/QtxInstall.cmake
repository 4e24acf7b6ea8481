# What `cmake --install` and the Debian package put on a machine: the two programs, the desktop entry,
# the icon, the AppStream metainfo, the manual pages (compressed) and, in the documentation folder, the
# copyright file and the changelog (compressed). Tests and benchmarks are never installed. The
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
# The package's maintainer: the changelog's trailer, the copyright file's contact, the package's field.
set(QTX_MAINTAINER "QTX2 GUI maintainers <qtx2gui@marn.com>")
configure_file(${_qtx_pack}/copyright ${_qtx_gen}/copyright @ONLY)
configure_file(${_qtx_pack}/changelog.in ${_qtx_gen}/changelog @ONLY)
# The changelog's newest entry is the version being built: a new version gets its entry.
file(STRINGS ${_qtx_gen}/changelog _qtx_changelog_top LIMIT_COUNT 1)
if(NOT _qtx_changelog_top MATCHES "^qtx2gui \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog.in: its first entry is not version ${PROJECT_VERSION} "
                      "(${_qtx_changelog_top}); add an entry for the version")
endif()
# Manual pages and the changelog are installed compressed, as Debian's policy asks: gzip -9, without the
# name and time stamp, so that the same text gives the same bytes. They follow their sources at every
# configure step, which a change of a source starts.
find_program(QTX_GZIP gzip REQUIRED)
foreach(_qtx_doc qtx2gui.1 qtx2host.1 changelog)
  execute_process(COMMAND ${QTX_GZIP} -9 -n -c ${_qtx_gen}/${_qtx_doc} OUTPUT_FILE ${_qtx_gen}/${_qtx_doc}.gz
                  RESULT_VARIABLE _qtx_gzip_result)
  if(NOT _qtx_gzip_result EQUAL 0)
    message(FATAL_ERROR "gzip ${_qtx_gen}/${_qtx_doc}: ${_qtx_gzip_result}")
  endif()
endforeach()

set(CMAKE_SKIP_INSTALL_RPATH ON)
if(TARGET qtx2host)
  install(TARGETS qtx2host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${_qtx_gen}/qtx2host.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
if(TARGET qtx2gui)
  install(TARGETS qtx2gui RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${_qtx_gen}/qtx2gui.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${_qtx_gen}/copyright ${_qtx_gen}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${_qtx_gen}/${QTX_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${_qtx_gen}/${QTX_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  # The program's icon is 32 x 32 pixels.
  install(FILES ${PROJECT_SOURCE_DIR}/client/qtx2gui/res/qtx2gui.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)
  install(FILES ${_qtx_pack}/qtx2gui.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
