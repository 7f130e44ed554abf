#!/usr/bin/env bash
# offscreen-run.sh EXE [switches]: runs the off-screen program (quarble-
# offscreen) with no display, as run.sh runs the others headless: "-B"
# unless switches are given; prints the program's result lines, its CPU
# time and the picture of its last frame, and exits with its exit code.
# QUARBLE_SHOT names the picture (default: screenshots/ beside EXE);
# QUARBLE_BENCH_LIMIT is the program's time limit in seconds (default 900);
# QUARBLE_RESULT_LINES names a file that gets the program's standard output.
set -euo pipefail
# shellcheck source=env.sh
source "$(dirname "$0")/env.sh"
quarble_answer_help "$0" "${1:-}"
exe=$1
shift
[ $# -eq 0 ] && set -- -B
shots="${QUARBLE_SHOTS:-$(dirname "$exe")/screenshots}"
mkdir -p "$shots"
shot="${QUARBLE_SHOT:-$shots/quarble-offscreen-$(date +%Y%m%d-%H%M%S).png}"
work=$(mktemp -d)
quarble_trap_exit
# shellcheck disable=SC2016  # expanded when the hook runs, at the exit
QUARBLE_EXIT_HOOK='rm -rf "$work"'

# A shell of its own runs the program and then reports its children's CPU
# times (not in a pipe: a pipe's own subshell has no children to report).
rc=0
# shellcheck disable=SC2016  # the inner shell's own variables
quarble_run_child bash -c '"$@" </dev/null >"$0/out.txt" 2>"$0/err.txt"; rc=$?
                           times >"$0/times.txt"; exit $rc' "$work" \
  env -u DISPLAY -u WAYLAND_DISPLAY "$exe" "$@" --png "$shot" \
  --time-limit "${QUARBLE_BENCH_LIMIT:-900}" || rc=$?

# "0m1.234s 0m0.056s" on the second line: the children's user and system time.
cpu=$(awk 'NR == 2 { n = 0; for (i = 1; i <= 2; i++) { split($i, t, /[ms]/); n += t[1] * 60 + t[2] }
                     printf "%.2f\n", n }' "$work/times.txt" 2>/dev/null || true)
[ -n "$cpu" ] && echo "cpu time: $cpu s"
[ -n "${QUARBLE_RESULT_LINES:-}" ] && cp "$work/out.txt" "$QUARBLE_RESULT_LINES"
if [ -s "$work/out.txt" ]; then
  echo "result lines:"
  sed 's/^/  /' "$work/out.txt"
fi
[ -s "$work/err.txt" ] && cat "$work/err.txt" >&2
[ "$rc" -eq 0 ] && [ -s "$shot" ] && echo "picture: $shot"
echo "exit code: $rc"
exit "$rc"
