#!/usr/bin/env bash
# test.sh [--native] [ctest arguments]
# Installs what is missing, builds both programs, and runs every test on a
# private X display: the native tests first (seconds), then the Windows
# program's under Wine. Extra arguments go to both ctest runs (for example
# -R Mesh). --native: only the native program and its tests, and only what
# they need installed (no cross compilers, no Wine).
set -euo pipefail
source "$(dirname "$0")/env.sh"

native_only=""
if [ "${1:-}" = --native ]; then
  native_only=1
  shift
fi

if [ -n "$native_only" ]; then
  "$QUARBLE_ROOT/scripts/setup.sh" native tests deb
else
  "$QUARBLE_ROOT/scripts/setup.sh"
fi
quarble_pick_arch
echo "building the native program" >&2
quarble_build_native ON
if [ -n "$native_only" ]; then
  quarble_trap_exit
  quarble_private_display
  cd "$QUARBLE_BUILD/linux"
  quarble_run_child ctest --output-on-failure -j 2 --no-tests=ignore "$@"
  exit
fi
echo "building the 32-bit program" >&2
quarble_build win32 "$([ "$QUARBLE_ARCH" = win32 ] && echo ON || echo OFF)"
if [ "$QUARBLE_ARCH" = win64 ]; then
  echo "this kernel runs no 32-bit code: tests run the 64-bit build" >&2
  quarble_build win64 ON
fi

quarble_trap_exit
quarble_private_display
quarble_start_wine

status=0
echo "native tests" >&2
cd "$QUARBLE_BUILD/linux"
quarble_run_child ctest --output-on-failure -j 2 --no-tests=ignore "$@" || status=$?
echo "tests of the Windows program, under Wine" >&2
cd "$QUARBLE_RUN_BUILD"
quarble_run_child ctest --output-on-failure -j 2 "$@" || status=$?
exit "$status"
