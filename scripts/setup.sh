#!/usr/bin/env bash
# Installs what building and testing need, on Debian 12, only where missing.
# Safe to run again: it does nothing when everything is present.
set -euo pipefail

# Both Wine halves and both cross compilers: a kernel that runs no 32-bit
# code gets the program built for 64-bit Windows and run under 64-bit Wine.
# The native program needs the host compiler, Xlib and the GL, and the X
# server's bitmap fonts for its overlay. Where the kernel runs no 32-bit
# code, the 32-bit program is tested in an emulated i686 machine: QEMU, and
# the tools that make its disk from Debian's packages.
packages=(g++ g++-mingw-w64-i686 g++-mingw-w64-x86-64 cmake make googletest
          libx11-dev libgl-dev libglu1-mesa-dev xfonts-base
          wine wine32:i386 wine64
          libgl1:i386 libgl1-mesa-dri:i386 libglx-mesa0:i386
          libgl1 libgl1-mesa-dri libglx-mesa0
          xvfb xauth xdotool x11-utils imagemagick
          python3 python3-matplotlib
          qemu-system-x86 mmdebstrap cpio e2fsprogs kmod)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "installing: ${missing[*]}" >&2
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
