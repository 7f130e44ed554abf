#!/usr/bin/env bash
# package.sh [deb] [zip]: makes the release packages in build/packages/
# (both without arguments):
#   deb  quarble_VERSION_amd64.deb, the native X11 and off-screen programs for Debian
#   zip  quarble-VERSION-windows.zip, the stripped 32-bit Windows program,
#        the 64-bit one in win64/, README.txt and LICENSE.txt
# Installs what is missing, builds the programs (Release) in the usual build
# folders, keeping their test settings, and lets CPack package them.
set -euo pipefail
# shellcheck source=env.sh
source "$(dirname "$0")/env.sh"
quarble_answer_help "$0" "${1:-}"

kinds=("$@")
[ ${#kinds[@]} -eq 0 ] && kinds=(deb zip)
sets=()
for kind in "${kinds[@]}"; do
  case "$kind" in
    deb) sets+=(native deb) ;;
    zip) sets+=(windows) ;;
    *)
      echo "package.sh: unknown package '$kind' (deb, zip)" >&2
      exit 2 ;;
  esac
done

"$QUARBLE_ROOT/scripts/setup.sh" "${sets[@]}"
out="$QUARBLE_BUILD/packages"
mkdir -p "$out"

# A package is made of release builds only.
require_release() {
  local type
  type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$QUARBLE_BUILD/$1/CMakeCache.txt")
  if [ "$type" != Release ]; then
    echo "package.sh: $QUARBLE_BUILD/$1 is a '$type' build; packages are made from Release builds" >&2
    exit 1
  fi
}

# cpack FOLDER: packages one build folder into $out; CPack's work stays in
# the build folder.
run_cpack() {
  (cd "$QUARBLE_BUILD/$1" &&
    cpack --config CPackConfig.cmake -B "$QUARBLE_BUILD/$1/cpack" \
      -D CPACK_OUTPUT_FILE_PREFIX="$out" | sed -n 's/^CPack: - package: //p')
}

for kind in "${kinds[@]}"; do
  case "$kind" in
    deb)
      echo "building the native program" >&2
      quarble_build_native keep
      require_release linux
      run_cpack linux ;;
    zip)
      echo "building the 32-bit and 64-bit Windows programs" >&2
      quarble_build win32 "$(quarble_tests_of "$QUARBLE_BUILD/win32")"
      quarble_build win64 "$(quarble_tests_of "$QUARBLE_BUILD/win64")"
      require_release win32
      require_release win64
      # The zip carries the 64-bit program too, from its own build folder.
      cmake "$QUARBLE_BUILD/win32" -DQUARBLE_PACKAGE_WIN64_BUILD="$QUARBLE_BUILD/win64" >/dev/null
      run_cpack win32 ;;
  esac
done
