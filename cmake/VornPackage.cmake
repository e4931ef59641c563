# The Debian package (cpack -G DEB, scripts/package.sh): the install rules' tree under the
# configured prefix, plus what the desktop and the system read from their own folders.
set(CPACK_PACKAGE_NAME vorn)
set(CPACK_PACKAGE_VENDOR "VORN")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Touch screen driver suite: daemon, client library, tray agent and tools")
set(CPACK_PACKAGE_DESCRIPTION "A driver for USB and RS-232 touch controllers that moves the pointer and
serves touches to its clients, with a tray agent, gestures, TUIO output,
calibration, annotation and test tools.")
# DESTDIR staging: the install steps see the real prefix, which the entries name.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "VORN maintainers <maintainers@vorn.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libvornapi comes with the package itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_BINARY_DIR}/api")
# What no program links but the suite needs: Qt's SQLite driver for the daemon's database.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt5sql5-sqlite")
# killall for the uninstaller's steps and pkexec for its root copy; python3 for the gestures app's
# inking scripts; the accessibility bus and onboard for the on-screen keyboard and the element under
# a touch; libcanberra's PulseAudio output (libcanberra itself comes through the agent's library
# dependencies) for the touch sounds on a PulseAudio or PipeWire desktop.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "psmisc, pkexec, python3, at-spi2-core, onboard, libcanberra-pulse")

# The maintainer scripts: the package's own steps, into which dh_installsystemd's rules for the
# service go (VornPackageDebhelper.cmake.in), and the conffiles list of dh_installdeb.
set(VORN_ROOT "${CMAKE_INSTALL_PREFIX}")
get_filename_component(VORN_ROOT_PARENT "${VORN_ROOT}" DIRECTORY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/preinst.in ${CMAKE_BINARY_DIR}/packaging/vorn.preinst @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/postrm.in ${CMAKE_BINARY_DIR}/packaging/vorn.postrm @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/postinst.in ${CMAKE_BINARY_DIR}/packaging/vorn.postinst @ONLY)
set(VORN_PACKAGE_CONTROL_DIR ${CMAKE_BINARY_DIR}/packaging/control)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA)
foreach(name preinst postinst prerm postrm conffiles)
  list(APPEND CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${VORN_PACKAGE_CONTROL_DIR}/${name})
endforeach()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# After the install into the package's tree: the system's own folders get their entries, then
# Debian's tools make the maintainer scripts, the conffiles list and the documentation.
foreach(script VornPackageLinks VornPackageDebhelper VornPackageParents)
  set(VORN_${script}_SCRIPT ${CMAKE_BINARY_DIR}/packaging/${script}.cmake)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/${script}.cmake.in ${VORN_${script}_SCRIPT} @ONLY)
endforeach()
set(CPACK_PRE_BUILD_SCRIPTS ${VORN_VornPackageLinks_SCRIPT} ${VORN_VornPackageDebhelper_SCRIPT})
# After the package is made: the folders above the suite's leave its list.
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
set(CPACK_POST_BUILD_SCRIPTS ${VORN_VornPackageParents_SCRIPT})

include(CPack)
