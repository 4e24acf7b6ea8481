# The Debian package (cpack -G DEB from a Release build): qtx2gui_<version>_<arch>.deb with what
# QtxInstall.cmake installs under /usr. Its library dependencies come from the binaries (dpkg-shlibdeps);
# the Qt platform plugins are named as well, because the programs load them rather than link them.

set(CPACK_PACKAGE_NAME qtx2gui)
set(CPACK_PACKAGE_VENDOR "Marn")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop client of the QTX2 RF measurement instrument")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QTX_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_PACKAGE_DESCRIPTION
    "QTX2 GUI configures the QTX2 receiver, acquires its measurements and shows and
saves them: standard tracking of fundamentals with their harmonics and
intermodulation products, spectral sweeps, time-domain traces, arc detection
and triggered captures, shown as tables, time plots, sweep graphs and Smith
charts and saved as CSV files. It talks to the QTX2Host process beside the
receiver over TCP or a serial line.

The package also holds qtx2host, a stand-in host with a simulated receiver for
trying the program without an instrument.")

include(CPack)
