#!/usr/bin/env bash
# Installs every Debian package that building, running, testing and benchmarking need.
# Safe to run again: it does nothing when every package is already there.
set -euo pipefail

packages=(
  # toolchain and test frameworks
  build-essential cmake ninja-build pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  # window, rendering and input
  libx11-dev libxext-dev libxrandr-dev libxtst-dev libxdamage-dev xvfb xauth x11-xserver-utils
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  # toolkit, images and text
  libgtk2.0-dev libgdk-pixbuf-2.0-dev libpango1.0-dev libglib2.0-dev libdbus-glib-1-dev
  dbus-daemon
  libfreetype-dev fonts-dejavu-core libcairo2-dev libjpeg-dev
  # the local platform server's store
  libsqlite3-dev
  # sound
  libasound2-dev libasound2-plugins alsa-utils libogg-dev libvorbis-dev lame libmp3lame-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-tools
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-ugly
  # a delayed, jittered and lossy link between network namespaces, for the lockstep's tests
  vde2 nftables iproute2
  # peers measured by the benchmarks only
  libssl-dev libtinyxml2-dev libpugixml-dev libpixman-1-dev libtasn1-6-dev libsdl2-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
# Refresh the package lists when they are missing or older than a day.
lists=/var/lib/apt/lists
if [ -z "$(find "$lists" -maxdepth 1 -name '*Packages*' -mtime -1 2>/dev/null | head -n 1)" ]; then
  $SUDO apt-get update -q
fi
echo "Installing: ${missing[*]}"
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
