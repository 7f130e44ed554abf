#!/usr/bin/env bash
# run.sh [--native] [--runs N] [--save FILE] [--label TEXT] [switches]
# Installs what is missing, builds, and runs the program under Wine (the
# Windows program), or with --native the native X11 program.
# With a display (DISPLAY set) it starts the program with the switches given.
# Without one it runs the long benchmark ("-B" unless other switches are
# given) on a private X display, prints the results, saves a screenshot of
# the result and ends the program with Esc.
#   --runs N      N headless runs, each in a fresh process, one after another
#                 (on a private display even where one is set), then per phase
#                 the median, minimum, maximum and spread of the figures
#   --save FILE   appends each finished run to FILE as one JSON line
#                 (scripts/plot-results.py draws them)
#   --label TEXT  names the configuration in the saved runs
#   --native      the native X11 program instead of the Windows one
set -euo pipefail
source "$(dirname "$0")/env.sh"

usage_error() {
  echo "run.sh: $*" >&2
  echo "usage: run.sh [--native] [--runs N] [--save FILE] [--label TEXT] [-b|-B|-q ...]" >&2
  exit 2
}

runs=""
save=""
label=""
native=""
while [ $# -gt 0 ]; do
  case "$1" in
    --native) native=1; shift ;;
    --runs | --save | --label)
      [ $# -ge 2 ] || usage_error "$1 needs a value"
      case "$1" in
        --runs) runs=$2 ;;
        --save) save=$2 ;;
        --label) label=$2 ;;
      esac
      shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
if [ -n "$runs" ] && ! [[ "$runs" =~ ^[1-9][0-9]{0,3}$ ]]; then
  usage_error "--runs takes a whole number of runs from 1 to 9999, not '$runs'"
fi
# Said now rather than after an hour of runs.
if [ -n "$save" ] && ! { [ ! -d "$save" ] && : >>"$save"; } 2>/dev/null; then
  usage_error "cannot write to '$save'"
fi
[ -n "$save" ] && [ -z "$runs" ] && runs=1

"$QUARBLE_ROOT/scripts/setup.sh" "$([ -n "$native" ] && echo native || echo windows)"
quarble_pick_arch
echo "building" >&2
if [ -n "$native" ]; then
  quarble_build_native
  exe="$QUARBLE_BUILD/linux/quarble"
else
  quarble_build_program
  exe="$QUARBLE_RUN_BUILD/quarble.exe"
fi
headless="$QUARBLE_ROOT/scripts/headless-run.sh"

quarble_trap_exit

if [ -n "${DISPLAY:-}" ] && [ -z "$runs" ]; then
  if [ -n "$native" ]; then
    quarble_run_child "$exe" "$@"
  else
    quarble_start_wine
    quarble_run_child "$QUARBLE_WINE" "$exe" "$@"
  fi
  exit
fi

quarble_private_display
[ -n "$native" ] || quarble_start_wine
[ $# -eq 0 ] && set -- -B
if [ -z "$runs" ]; then
  quarble_run_child "$headless" "$exe" "$@"
  exit
fi

work=$(mktemp -d)
QUARBLE_EXIT_HOOK='rm -rf "$work"'
failed=0
for i in $(seq 1 "$runs"); do
  echo "run $i of $runs: $(basename "$exe") $*" >&2
  rc=0
  quarble_run_child "$headless" "$exe" "$@" >"$work/run.txt" || rc=$?
  sed 's/^/  /' "$work/run.txt"
  if [ "$rc" -eq 0 ] && "$QUARBLE_ROOT/scripts/results.py" record --label="$label" \
      --switches="$*" <"$work/run.txt" >"$work/record.json"; then
    cat "$work/record.json" >>"$work/runs.jsonl"
    [ -n "$save" ] && cat "$work/record.json" >>"$save"
  else
    failed=$((failed + 1))
    echo "run $i of $runs: failed (no result); not counted"
  fi
done

echo
echo "$((runs - failed)) of $runs runs finished${save:+, saved to $save}"
[ -s "$work/runs.jsonl" ] && "$QUARBLE_ROOT/scripts/results.py" summary "$work/runs.jsonl"
[ "$failed" -eq 0 ]
