#!/usr/bin/env bash
# soak.sh [SECONDS]: random keys and benchmarks against the running program
# for ten minutes (or SECONDS), restarting it if it ever dies. Prints the
# number of crashes and the resident memory at the start, each minute and
# the end. (The GL driver keeps compiled code for every combination of state
# it meets, so resident memory rises while random keys find new ones.)
set -uo pipefail
source "$(dirname "$0")/env.sh"
duration=${1:-600}

"$QUARBLE_ROOT/scripts/setup.sh"
quarble_pick_arch
quarble_build win32 OFF
[ "$QUARBLE_ARCH" = win64 ] && quarble_build win64 ON
quarble_private_display
quarble_start_wine

Q_EXE="$QUARBLE_RUN_BUILD/quarble.exe"
Q_POKE="$QUARBLE_RUN_BUILD/tests/e2e_poke.exe"
[ -f "$Q_POKE" ] || cmake --build "$QUARBLE_RUN_BUILD" --target e2e_poke >/dev/null
source "$QUARBLE_ROOT/tests/e2e/lib.sh"
trap 'q_cleanup; quarble_stop_wine' EXIT

keys='+-bB RVTWKGuqQ19AcCdDfFiIkKlLmMnNsStTUvVwWxXyY*!?'
high=(é ü ß ñ ø å æ ç)
random_keys() {
  local text="" i
  for i in $(seq 1 "$1"); do
    if [ $((RANDOM % 10)) = 0 ]; then text+=${high[$((RANDOM % ${#high[@]}))]}
    else text+=${keys:$((RANDOM % ${#keys})):1}; fi
  done
  printf '%s' "$text"
}

crashes=0
benchmarks=0
q_start -q
sleep 5
start_rss=$(q_rss)
end_time=$((SECONDS + duration))
next_sample=$((SECONDS + 60))
while [ $SECONDS -lt $end_time ]; do
  if [ $SECONDS -ge $next_sample ]; then
    echo "after $((SECONDS - end_time + duration)) s: resident memory $(q_rss) KiB" >&2
    next_sample=$((next_sample + 60))
  fi
  if [ $((RANDOM % 4)) = 0 ]; then
    # A short benchmark in one-sphere mode, left to finish, then dismissed.
    q_type ' '
    q_type b
    q_poll 120 q_caption_matches 'Quarble Marks \(M Tri/Sec\)$' && benchmarks=$((benchmarks + 1))
    q_type ' '
  else
    q_focus
    xdotool type --delay 15 -- "$(random_keys 200)"
  fi
  if ! q_running; then
    crashes=$((crashes + 1))
    echo "the program ended unexpectedly; restarting" >&2
    q_start -q
  fi
done
end_rss=$(q_rss)
q_key Escape
q_wait_exit
echo "soak: ${duration} s, crashes: $crashes, benchmarks finished: $benchmarks"
echo "resident memory: start $start_rss KiB, end $end_rss KiB"
[ "$Q_RC" = 0 ] || echo "exit code at the end: $Q_RC"
