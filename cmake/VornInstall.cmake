# Where the suite lies under its install prefix. The prefix is the root of the macOS path texts
# the code names (PathMapper), so each folder here is such a text without its leading "/".
set(VORN_APPS_DIR "Applications/Utilities")
set(VORN_SUPPORT_DIR "Library/Application Support/VORN")
set(VORN_BIN_DIR "usr/local/bin")
set(VORN_LIB_DIR "usr/local/lib")
set(VORN_INCLUDE_DIR "usr/local/include/vorn")
set(VORN_SHARE_DIR "usr/share")
# What the kernel and udev read at boot: the uinput module and the rule that opens its node to
# the active session's user.
set(VORN_MODULES_LOAD_DIR "usr/lib/modules-load.d")
set(VORN_UDEV_RULES_DIR "usr/lib/udev/rules.d")

# vorn_install_program(<target> <folder>): the program into the folder, finding libvornapi from
# there wherever the prefix is.
function(vorn_install_program target folder)
  file(RELATIVE_PATH to_lib "/${folder}" "/${VORN_LIB_DIR}")
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${to_lib}")
  install(TARGETS ${target} RUNTIME DESTINATION "${folder}")
endfunction()

# vorn_bundle_folder(<variable> <parent folder> <name>): "<parent>/<name>.app/Contents/MacOS",
# where the suite starts a program named in a bundle.
function(vorn_bundle_folder variable parent name)
  set(${variable} "${parent}/${name}.app/Contents/MacOS" PARENT_SCOPE)
endfunction()

# vorn_install_bundle(<target> <parent folder>): the program as "<name>.app/Contents/MacOS/<name>"
# in the parent folder, its name being the target's output name.
function(vorn_install_bundle target parent)
  get_target_property(name ${target} OUTPUT_NAME)
  vorn_bundle_folder(folder "${parent}" "${name}")
  vorn_install_program(${target} "${folder}")
endfunction()

# vorn_install_icon(<file> <size> <name>): an icon of the hicolor theme, as the desktop entries name it.
function(vorn_install_icon file size name)
  install(FILES "${file}" DESTINATION "${VORN_SHARE_DIR}/icons/hicolor/${size}x${size}/apps" RENAME "${name}.png")
endfunction()
