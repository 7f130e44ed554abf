#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under Wine on a
# private X display. Extra arguments go to ctest (for example -R Mesh).
set -euo pipefail
source "$(dirname "$0")/env.sh"

"$QUARBLE_ROOT/scripts/setup.sh"
quarble_pick_arch
echo "building the 32-bit program" >&2
quarble_build win32 "$([ "$QUARBLE_ARCH" = win32 ] && echo ON || echo OFF)"
if [ "$QUARBLE_ARCH" = win64 ]; then
  echo "this kernel runs no 32-bit code: tests run the 64-bit build" >&2
  quarble_build win64 ON
fi

quarble_trap_exit
quarble_private_display
quarble_start_wine

cd "$QUARBLE_RUN_BUILD"
quarble_run_child ctest --output-on-failure -j 2 "$@"
