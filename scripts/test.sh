#!/usr/bin/env bash
# test.sh [--native] [ctest arguments]
# Installs what is missing, checks the scripts (lint: shellcheck on every
# shell script, pyflakes on every Python file; any finding stops the run
# there, before anything is built), builds the programs, and runs every
# test on a private X display: the native tests first (seconds), then the native
# programs and GoogleTest programs again under AddressSanitizer and
# UndefinedBehaviorSanitizer (minutes), then the Windows programs' under
# Wine. Where this kernel runs 32-bit code: the 32-bit
# program's under 32-bit Wine, then the 64-bit program's (the zip ships it
# too) under 64-bit Wine. Where it runs none (or QUARBLE_ARCH=win64 says to
# act so): the 64-bit program's under 64-bit Wine, and the 32-bit program's
# in an emulated machine (scripts/test-win32-vm.sh; tens of minutes the
# first time). Extra arguments go to every ctest run (for example -R Mesh)
# and leave the emulated run out. --native: only the native program and its
# tests, and only what they need installed (no cross compilers, no Wine, no
# emulator, no sanitizer stage).
set -euo pipefail
# shellcheck source=env.sh
source "$(dirname "$0")/env.sh"
quarble_answer_help "$0" "${1:-}"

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
echo "lint" >&2
quarble_lint || exit 1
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
echo "building the 32-bit program and its tests" >&2
quarble_build win32 ON
if [ "$QUARBLE_ARCH" = win64 ]; then
  if quarble_runs_win32; then why="QUARBLE_ARCH=win64"; else why=$(quarble_why_no_win32); fi
  echo "tests run the 64-bit build under 64-bit Wine here, and the 32-bit build's" \
       "in an emulated i686 machine ($why)" >&2
fi
echo "building the 64-bit program and its tests" >&2
quarble_build win64 ON

quarble_trap_exit

# Each stage gets a display of its own, and each Windows stage a Wine server
# of its own, all stopped when the stage ends: a window test under Wine can
# fail on a display that earlier tests used (shown windows closing within a
# second of appearing; seen after the native tests, under both Wines), and
# has not been seen to on a fresh one.
# stage_start [ARCH]: a fresh private display, and ARCH's Wine server on it.
stage_start() {
  quarble_private_display || return 1
  [ -n "${1:-}" ] || return 0
  quarble_use_arch "$1"
  quarble_start_wine || return 1
  # Wine's services start with the first program in the prefix and keep its
  # display: they start here, on the stage's, so that a run-command test
  # whose program comes first does not find them on its own private display.
  "$QUARBLE_WINE" cmd /c exit </dev/null >/dev/null 2>&1 || true
}

status=0
echo "native tests" >&2
stage_start
cd "$QUARBLE_BUILD/linux"
quarble_run_child ctest --output-on-failure -j 2 --no-tests=ignore "$@" || status=$?
quarble_stop_servers

# The native programs and the GoogleTest programs again, built with
# AddressSanitizer and UndefinedBehaviorSanitizer (build/linux-sanitize).
# The e2e, script and package tests are left out: they drive the programs by
# wall-clock time or exercise scripts and packages of the normal build.
sanitize_tests() {
  echo "building the native programs and tests with the sanitizers" >&2
  quarble_build_sanitize || { status=1; return 0; }
  echo "native tests under the sanitizers" >&2
  local rc=0
  stage_start || { status=1; return 0; }
  quarble_sanitize_env
  cd "$QUARBLE_BUILD/linux-sanitize"
  quarble_run_child ctest --output-on-failure -j 2 --no-tests=ignore \
    -E '^(e2e|scripts|package|bench|fault_gl)[.]' "$@" || rc=$?
  quarble_stop_servers
  unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS
  [ "$rc" = 0 ] || status=$rc
}
sanitize_tests "$@"

# windows_tests ARCH: the tests of the ARCH build under its own Wine. Tests
# that fail run once more on a fresh display with a fresh Wine server, and
# fail only when they fail again; the first failure's output stays in the
# log above the second run, and the tests that passed only then are named
# in the summary at the end.
second_tries=()
windows_tests() {
  local arch=$1 bits=64 rc=0 failed_first=""
  [ "$arch" = win32 ] && bits=32
  shift
  echo "tests of the $bits-bit Windows program, under $bits-bit Wine" >&2
  stage_start "$arch" || { status=1; return 0; }
  cd "$QUARBLE_RUN_BUILD"
  quarble_run_child ctest --output-on-failure -j 2 "$@" || rc=$?
  quarble_stop_servers
  if [ "$rc" != 0 ] && [ -s Testing/Temporary/LastTestsFailed.log ]; then
    failed_first=$(cut -d: -f2 Testing/Temporary/LastTestsFailed.log | tr '\n' ' ')
    echo "the $bits-bit tests that failed, once more on a fresh display and Wine server:" \
         "$failed_first" >&2
    rc=0
    stage_start "$arch" || { status=1; return 0; }
    quarble_run_child ctest --output-on-failure -j 2 --rerun-failed || rc=$?
    quarble_stop_servers
    local name
    for name in $failed_first; do
      if ! cut -d: -f2 Testing/Temporary/LastTestsFailed.log 2>/dev/null | grep -qxF -- "$name" ||
         [ "$rc" = 0 ]; then
        second_tries+=("$arch $name")
      fi
    done
  fi
  [ "$rc" = 0 ] || status=$rc
}

# The tests that passed only on their second try, per stage; one that needed
# it under both Wines in this run is flaky, whatever the cause.
summarize_second_tries() {
  local arch name line flaky=()
  echo "test summary: tests that passed only on their second try:" >&2
  if [ ${#second_tries[@]} -eq 0 ]; then
    echo "  none" >&2
    return 0
  fi
  for arch in win32 win64; do
    line=""
    for name in "${second_tries[@]}"; do
      [ "${name%% *}" = "$arch" ] && line="$line ${name#* }"
    done
    [ -n "$line" ] && echo "  $arch:$line" >&2
  done
  for name in "${second_tries[@]}"; do
    [ "${name%% *}" = win32 ] || continue
    [[ " ${second_tries[*]} " == *" win64 ${name#* } "* ]] && flaky+=("${name#* }")
  done
  if [ ${#flaky[@]} -gt 0 ]; then
    echo "  FLAKY (a second try under both Wines): ${flaky[*]}" >&2
  fi
  return 0
}

picked=$QUARBLE_ARCH
if [ "$picked" = win32 ]; then
  windows_tests win32 "$@"
fi
windows_tests win64 "$@"
quarble_use_arch "$picked"

# The 32-bit program itself, where this kernel cannot run it: in an emulated
# i686 machine (QUARBLE_WIN32_VM=off leaves it out). A run that could not be
# done says so loudly but fails nothing: the tests above did run.
if [ "$picked" = win64 ] && [ $# -eq 0 ]; then
  vm_status=0
  if [ "${QUARBLE_WIN32_VM:-on}" = off ]; then
    vm_status=off
  else
    echo "the 32-bit program in an emulated i686 machine" >&2
    quarble_run_child "$QUARBLE_ROOT/scripts/test-win32-vm.sh" || vm_status=$?
  fi
  case "$vm_status" in
    0) ;;
    3|off)
      echo "!!! ----------------------------------------------------------------" >&2
      echo "!!! The 32-bit program was NOT run: no emulated i686 machine here" >&2
      echo "!!! ($([ "$vm_status" = off ] && echo "QUARBLE_WIN32_VM=off" || echo "see above for what is missing"))." >&2
      echo "!!! ----------------------------------------------------------------" >&2 ;;
    *) status=1 ;;
  esac
fi
summarize_second_tries
exit "$status"
