#!/usr/bin/env bash
# Builds the Debian package of the suite from the build folder ($VORN_BUILD, default build-install/):
# vorn_<version>_<arch>.deb in <build>/packages/. It installs under the build's prefix (/opt/vorn
# unless configured otherwise), enables and starts the daemon's service, and puts the autostart
# and menu entries where the desktop reads them. Install it with "sudo apt install ./<file>".
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/install-deps.sh"
build=${VORN_BUILD:-$root/build-install}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_TESTS=OFF
cmake --build "$build" -j "$(nproc)"
mkdir -p "$build/packages"
(cd "$build/packages" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$build/packages")
rm -rf "$build/packages/_CPack_Packages"
for package in "$build/packages"/vorn_*.deb; do
  echo "package: $package (install it with: sudo apt install $package)"
done
