#!/usr/bin/env bash
# setup.sh [SET...]: installs what building, running and testing need, on
# Debian 12, only where missing. Safe to run again: it does nothing when
# everything is present. Sets (default: all):
#   native   build and run the native programs (run.sh --native, --offscreen)
#   windows  build the Windows programs and run them under Wine (run.sh)
#   tests    build and run the tests, natively and under Wine
#   deb      make and check the Debian package (package.sh, the tests)
#   trace    record and replay the workload's traces (trace.sh)
#   vm       test the 32-bit program in an emulated i686 machine
#   all      every set
# Without apt and dpkg it names the Debian packages a set needs and stops
# with status 2; QUARBLE_SKIP_SETUP=1 skips it where they are installed
# some other way.
set -euo pipefail
# shellcheck source=lib/usage.sh
source "$(dirname "$0")/lib/usage.sh"
# shellcheck source=lib/arch.sh
source "$(dirname "$0")/lib/arch.sh"
quarble_answer_help "$0" "${1:-}"

# What every run needs: CMake, and a private X display that a script can
# watch, type into and photograph; Python for the saved figures.
display=(cmake make xvfb xauth xdotool x11-utils imagemagick python3)
# The native programs: the host compiler, Xlib and the GL, and the X
# server's bitmap fonts for the overlay (the off-screen program's glyphs are
# made from them at build time); EGL and libpng for the off-screen program.
native=(g++ libx11-dev libgl-dev libglu1-mesa-dev xfonts-base
        libgl1 libgl1-mesa-dri libglx-mesa0
        libegl-dev libegl-mesa0 libpng-dev)
# Both cross compilers (the 32-bit program, the product, is always built)
# and 64-bit Wine with its GL; 32-bit Wine and its GL only where this kernel
# runs 32-bit code: a kernel that runs none gets the program built for
# 64-bit Windows and run under 64-bit Wine, and could not start 32-bit Wine.
windows=(g++-mingw-w64-i686 g++-mingw-w64-x86-64
         wine wine64
         libgl1 libgl1-mesa-dri libglx-mesa0)
runs_32bit=$(quarble_kernel_runs_32bit)
[ "$runs_32bit" = no ] || windows+=(wine32:i386 libgl1:i386 libgl1-mesa-dri:i386 libglx-mesa0:i386)
# The test framework's sources, Clang with its sanitizer and fuzzer run-time
# libraries (the sanitizer stage), the charts of saved figures, the PE and
# ELF readers of the profile's symbol script, the scripts' own checks, and
# MangoHud, the frame-time logger the frame record is held against.
tests=(googletest clang libclang-rt-dev python3-matplotlib python3-pefile python3-pyelftools
       shellcheck pyflakes3 mangohud)
# The workload's traces (scripts/trace.sh, and the test that records one and
# replays it to its checksum): apitrace records and replays them, Pillow
# reads the replayed pictures as Mesa's trace replayer does, and PyYAML
# reads the expectations file back.
trace=(apitrace python3-pil python3-yaml)
# The package's dependencies from its binary, its check, and its manual page.
deb=(dpkg-dev lintian man-db)
# Where the kernel runs no 32-bit code, the 32-bit program is tested in an
# emulated i686 machine: QEMU, and the tools that make its disk from
# Debian's packages.
vm=(qemu-system-x86 mmdebstrap cpio e2fsprogs kmod)

[ $# -eq 0 ] && set -- all
packages=()
wants_windows=""
for set in "$@"; do
  case "$set" in
    native) packages+=("${display[@]}" "${native[@]}") ;;
    windows) packages+=("${display[@]}" "${windows[@]}"); wants_windows=1 ;;
    tests) packages+=("${display[@]}" "${tests[@]}" "${trace[@]}") ;;
    deb) packages+=("${deb[@]}") ;;
    trace) packages+=("${trace[@]}") ;;
    vm) packages+=("${vm[@]}") ;;
    all) packages+=("${display[@]}" "${native[@]}" "${windows[@]}" "${tests[@]}" "${trace[@]}"
                    "${deb[@]}" "${vm[@]}")
         wants_windows=1 ;;
    *)
      echo "setup.sh: unknown set '$set' (native, windows, tests, deb, trace, vm, all)" >&2
      exit 2 ;;
  esac
done
# Each package once, in order.
declare -A seen=()
unique=()
for p in "${packages[@]}"; do
  [ -n "${seen[$p]:-}" ] && continue
  seen[$p]=1
  unique+=("$p")
done

[ -n "${QUARBLE_SKIP_SETUP:-}" ] && exit 0
if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
  {
    echo "setup.sh: this system has no apt-get and dpkg, so nothing was installed."
    [ "$runs_32bit" = no ] && [ -n "$wants_windows" ] &&
      echo "This kernel runs no 32-bit code: 32-bit Wine and its GL are left out."
    echo "Install what these Debian packages provide with the system's own package manager:"
    echo "  ${unique[*]}"
    echo "then run again with QUARBLE_SKIP_SETUP=1."
  } >&2
  exit 2
fi

missing=()
for p in "${unique[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
if [ -n "$wants_windows" ]; then
  case "$runs_32bit" in
    no) echo "this kernel runs no 32-bit code: 32-bit Wine and its GL are left out" >&2 ;;
    unknown) echo "whether this kernel runs 32-bit code is unknown (a 32-bit test program could" \
                  "not be started here): 32-bit Wine is installed in case it does" >&2 ;;
  esac
fi
echo "installing: ${missing[*]}" >&2
if [[ " ${missing[*]}" == *":i386"* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
