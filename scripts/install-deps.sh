#!/usr/bin/env bash
# Installs every Debian package the suite needs to build and test, as root and without questions.
# Does nothing when all of them are already installed.
set -euo pipefail

packages=(
  # compilers and build tools
  g++ make cmake ninja-build ccache pkg-config
  # clang with its runtime for the sanitizers and libFuzzer; llvm-symbolizer for readable reports
  clang libclang-rt-14-dev llvm
  # Qt 5: Core, Gui, Widgets, Network, Xml, Test, private headers (ZIP), moc/uic/rcc
  qtbase5-dev qtbase5-private-dev qtbase5-dev-tools
  # Qt SQL's SQLite driver, Qt SerialPort, Qt UiTools (QUiLoader) and the Qt tools
  libqt5sql5-sqlite libqt5serialport5-dev qttools5-dev qttools5-dev-tools
  # zlib, libusb-1.0, oscpack
  zlib1g-dev libusb-1.0-0-dev liboscpack-dev
  # real pointer and key input: uinput through libevdev, XTest over Xlib; Xvfb for the tests
  libevdev-dev libxtst-dev libx11-dev xvfb
  # the desktop's input services: XInput 2 taps, the XFixes cursor, the XKB keyboard (through
  # libxkbcommon-x11 on Xlib's XCB connection) and its keymaps; xinput for looking by hand
  libxi-dev libxfixes-dev libxkbcommon-x11-dev libx11-xcb-dev xkb-data x11-xkb-utils xinput
  # windows and displays: XRandR for rotation, the Shape extension for a click-through canvas;
  # openbox as the window manager and a D-Bus session bus (logind, onboard) for the tests
  libxrandr-dev libxext-dev openbox dbus dbus-x11
  # a system tray for the end-to-end tests' desktop
  trayer
  # accessibility: the AT-SPI 2 library and its bus, and the on-screen keyboard; the tests' GTK 3
  # window (python3-gi, gir1.2-gtk-3.0) and onboard stand-in (python3-dbus)
  libatspi2.0-dev at-spi2-core onboard python3-gi gir1.2-gtk-3.0 python3-dbus
  # the tray agent's event sounds: libcanberra with its PulseAudio output (PipeWire serves that
  # protocol too); PulseAudio and its recorder for the tests' private null sink
  libcanberra-dev libcanberra-pulse pulseaudio pulseaudio-utils
  # a font for the windows the screenshot tests grab under Xvfb
  fonts-dejavu-core
  # the sqlite3 shell and ps/pgrep for tests and scripts
  sqlite3 procps
  # the man pages from docs/ (pandoc); the Debian package (dpkg-shlibdeps; debhelper's tools for
  # its maintainer scripts, conffiles and documentation; binutils' ar to lay it anew) with lintian
  # to check it, and the checks of its service unit and desktop entries; killall for the uninstaller
  pandoc dpkg-dev debhelper binutils lintian systemd desktop-file-utils psmisc
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: these packages are missing and installing them needs root: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
