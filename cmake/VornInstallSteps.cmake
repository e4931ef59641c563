# Steps of "cmake --install" (and of CPack's install) that depend on where the suite goes, so
# they run at install time, when CMAKE_INSTALL_PREFIX is the prefix given then (--prefix).
# The caller sets VORN_SOURCE_DIR, VORN_BINARY_DIR, VORN_CONFIGURED_ROOT and the layout
# variables of VornInstall.cmake.

# The folder the files go to: the prefix below DESTDIR.
function(vorn_install_destination variable)
  set(${variable} "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}" PARENT_SCOPE)
endfunction()

# Stops before the first file with a clear reason when the prefix cannot hold the suite: its
# nearest existing folder is no folder or not writable by this user, or its name cannot be
# written into the service unit and desktop entries.
function(vorn_install_check_root)
  if(CMAKE_INSTALL_PREFIX MATCHES "[\"`$\\%\n]")
    message(FATAL_ERROR "VORN cannot be installed into \"${CMAKE_INSTALL_PREFIX}\": the install folder's name may "
                        "not hold a quote, a backquote, a dollar, a backslash, a percent sign or a line break.")
  endif()
  vorn_install_destination(destination)
  set(folder "${destination}")
  while(NOT EXISTS "${folder}" AND NOT IS_SYMLINK "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
  if(NOT IS_DIRECTORY "${folder}")
    message(FATAL_ERROR "VORN cannot be installed into ${destination}: ${folder} is not a folder.")
  endif()
  execute_process(COMMAND test -w "${folder}" -a -x "${folder}" RESULT_VARIABLE writable)
  if(NOT writable EQUAL 0)
    message(FATAL_ERROR "VORN cannot be installed into ${destination}: ${folder} is not writable by this user. "
                        "Install as root (sudo cmake --install ...) or choose another folder with --prefix.")
  endif()
endfunction()

# The service unit, the autostart and menu entries and vornapi.pc, naming the programs where
# this install puts them. A suite installed elsewhere than its build was configured for does not
# find its root by itself, so these entries then name the root in VORN_ROOT.
function(vorn_install_entries)
  set(VORN_ROOT_PATH "${CMAKE_INSTALL_PREFIX}")
  string(REGEX REPLACE "/+$" "" VORN_ROOT_PATH "${VORN_ROOT_PATH}")
  set(VORN_ROOT "${VORN_ROOT_PATH}")
  if(VORN_ROOT STREQUAL "")
    set(VORN_ROOT "/")
  endif()
  set(VORN_EXEC_ENV "")
  get_filename_component(configured "${VORN_CONFIGURED_ROOT}" ABSOLUTE)
  get_filename_component(installed "${VORN_ROOT}" ABSOLUTE)
  if(NOT configured STREQUAL installed)
    set(VORN_EXEC_ENV "env \"VORN_ROOT=${VORN_ROOT}\" ")
    message(STATUS "VORN: this build looks for its files under ${VORN_CONFIGURED_ROOT}; the service, autostart and "
                   "menu entries installed here set VORN_ROOT=${VORN_ROOT}. In a shell, export VORN_ROOT=${VORN_ROOT} "
                   "before starting a program, or configure with -DCMAKE_INSTALL_PREFIX=${VORN_ROOT}.")
  endif()

  set(generated "${VORN_BINARY_DIR}/install-entries")
  file(REMOVE_RECURSE "${generated}")
  set(packaging "${VORN_SOURCE_DIR}/packaging")
  vorn_install_destination(destination)
  foreach(entry
          "vorn.service|lib/systemd/system"
          "vorn-daemon.desktop|etc/xdg/autostart"
          "vorn-gestures.desktop|etc/xdg/autostart"
          "vorn-test.desktop|${VORN_SHARE_DIR}/applications"
          "vorn-calibrate.desktop|${VORN_SHARE_DIR}/applications"
          "vorn-annotate.desktop|${VORN_SHARE_DIR}/applications"
          "vorn-status.desktop|${VORN_SHARE_DIR}/applications"
          "vorn-settings.desktop|${VORN_SHARE_DIR}/applications"
          "vornapi.pc|${VORN_LIB_DIR}/pkgconfig")
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 folder)
    configure_file("${packaging}/${name}.in" "${generated}/${folder}/${name}" @ONLY)
    # file(INSTALL) puts DESTDIR in front by itself; it would keep an older entry of the same second.
    file(REMOVE "${destination}/${folder}/${name}")
    file(INSTALL "${generated}/${folder}/${name}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${folder}")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_PREFIX}/${folder}/${name}")
  endforeach()
  # Only install() rules add to the install's list by themselves.
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

# Old schema scripts go before the new ones are laid, so that a script the suite no longer has
# does not run at the next database upgrade.
function(vorn_install_clear_bootstrap)
  vorn_install_destination(destination)
  file(GLOB stale "${destination}/${VORN_SUPPORT_DIR}/bootstrap/dbms/*/*.sqlite")
  if(stale)
    file(REMOVE ${stale})
  endif()
endfunction()

# The list of what this install laid, one path a line as the code names it (below the root),
# for "VORN Uninstall" of a suite that no package manager tracks.
function(vorn_install_manifest)
  string(REGEX REPLACE "/+$" "" prefix "${CMAKE_INSTALL_PREFIX}")
  string(LENGTH "${prefix}" length)
  set(lines "")
  # The install names its files without DESTDIR.
  foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    string(FIND "${file}" "${prefix}/" at)
    if(at EQUAL 0)
      string(SUBSTRING "${file}" ${length} -1 relative)
      string(APPEND lines "${relative}\n")
    endif()
  endforeach()
  set(manifest "${VORN_BINARY_DIR}/install-entries/installed-files")
  file(WRITE "${manifest}" "${lines}")
  vorn_install_destination(destination)
  file(REMOVE "${destination}/${VORN_SUPPORT_DIR}/installed-files")
  file(INSTALL "${manifest}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${VORN_SUPPORT_DIR}")
endfunction()
