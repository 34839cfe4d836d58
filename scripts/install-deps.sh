#!/usr/bin/env bash
# Installs the Debian packages the build, the program and its tests need.
# Quiet and quick when everything is there already.
set -euo pipefail

packages=(
  g++ make cmake ninja-build pkg-config clang-format
  qt6-base-dev qt6-qpa-plugins libgl-dev zlib1g-dev
  shared-mime-info  # the MIME database that tells what a file holds (--by-content)
  libxcb1-dev  # the window manager's close request, read while a report blocks the window
  fonts-liberation
  xvfb xauth openbox wmctrl x11-utils xdotool imagemagick
  desktop-file-utils  # checks the desktop entry
  python3  # checks the file managers' menu entries and runs the Nautilus extension's test
  dpkg-dev file  # `cpack -G DEB` works out the package's dependencies with them
  qt6-translations-l10n  # Qt's own texts in other languages: only its test needs them
  dbus at-spi2-core  # `make bench` runs the rename benchmark with an accessibility bus
  sway qt6-wayland  # the window on Wayland: its close over a report is tested in a compositor
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them with:  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
