#!/usr/bin/env bash
# same-process.sh [--native] [--runs N] CONFIG CONFIG [CONFIG]
# Runs "quarble_bare -vs" in N fresh processes (default 3), one after
# another on a display of its own, under Wine (the Windows build) or with
# --native natively: each process draws the configurations of the program's
# own frame in turn, frame by frame, in one window, and prints their rates,
# their ratios to the first with a 95 % interval, and their ranking. A
# CONFIG is a phase of the long benchmark (display_list, vertex_arrays,
# sphere_map) with program keys to press after it (":KEYS"). Before each run
# it prints the load average; the heap is pinned as for run.sh.
set -euo pipefail
# shellcheck source=../env.sh
source "$(dirname "$0")/../env.sh"

native=""
runs=3
configs=()
while [ $# -gt 0 ]; do
  case "$1" in
    --native) native=1; shift ;;
    --runs) [ $# -ge 2 ] || { echo "same-process.sh: --runs needs a value" >&2; exit 2; }
            runs=$2; shift 2 ;;
    -h | --help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) configs+=("$1"); shift ;;
  esac
done
if ! [[ "$runs" =~ ^[1-9][0-9]{0,2}$ ]] || [ ${#configs[@]} -lt 2 ] || [ ${#configs[@]} -gt 3 ]; then
  echo "usage: same-process.sh [--native] [--runs N] CONFIG CONFIG [CONFIG]" >&2
  exit 2
fi

quarble_pick_arch
echo "building" >&2
if [ -n "$native" ]; then
  quarble_build_native keep
  bare=("$QUARBLE_BUILD/linux/bare_loop/quarble_bare")
else
  quarble_build_program
  bare=("$QUARBLE_WINE" "$QUARBLE_RUN_BUILD/bare_loop/quarble_bare.exe")
fi
quarble_pin_heap
quarble_trap_exit
quarble_private_display
[ -n "$native" ] || quarble_start_wine

for i in $(seq 1 "$runs"); do
  echo "run $i of $runs: quarble_bare -vs ${configs[*]} (load average $(quarble_load_now))"
  quarble_run_child "${bare[@]}" -vs "${configs[@]}" </dev/null | tr -d '\r' | sed 's/^/  /'
done
