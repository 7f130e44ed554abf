#!/usr/bin/env bash
# overhead.sh: shows how much the program adds to what its long benchmark
# measures. Runs the bare drawing loop (bench/quarble_bare.exe, the same three
# workloads with nothing else) and the program's long benchmark in its small
# window ("quarble.exe -q -B") in turn, OVERHEAD_RUNS times each (default 5),
# in one Wine session on a private X display, and prints per phase the median
# M Tri/Sec of both and their ratio, program / bare. A ratio of 1 means the
# program costs nothing beyond the drawing itself.
#
#   scripts/overhead.sh                   five runs each, about 23 min here
#   OVERHEAD_RUNS=1 scripts/overhead.sh   a quick check, about 7 min
#
# Then it runs "quarble_bare.exe -ab" OVERHEAD_AB times (default 3, or 1 with
# OVERHEAD_RUNS=1; 0 skips it; about 3 min each): in one process it draws
# frames by the bare loop and by the program's own frame step in turn, so
# that load from elsewhere falls on both alike, and prints the same ratio and
# each side's CPU time per frame. Separate runs of the same
# program differ by 10-25 % here even on a quiet machine (the time goes to
# the GL's memory handling, whose cost varies from process to process), so
# this in-process ratio is the precise one.
#
# Each long benchmark takes about 100 s on a quiet 2-core machine; other load
# slows both sides alike only on average, so compare ratios from one session
# and run it on a quiet machine. OVERHEAD_RUN_LIMIT caps one run (seconds).
set -uo pipefail
source "$(dirname "$0")/env.sh"

runs=${OVERHEAD_RUNS:-5}
run_limit=${OVERHEAD_RUN_LIMIT:-900}
case "$runs" in
  '' | *[!0-9]* | 0) echo "OVERHEAD_RUNS must be a positive number" >&2; exit 2 ;;
esac
if [ "$runs" -eq 1 ]; then ab_runs=${OVERHEAD_AB:-1}; else ab_runs=${OVERHEAD_AB:-3}; fi
case "$ab_runs" in
  '' | *[!0-9]*) echo "OVERHEAD_AB must be a number" >&2; exit 2 ;;
esac

quarble_pick_arch
echo "building" >&2
quarble_build_program
program="$QUARBLE_RUN_BUILD/quarble.exe"
bare="$QUARBLE_RUN_BUILD/bench/quarble_bare.exe"

work=$(mktemp -d)
running=""
QUARBLE_EXIT_HOOK='[ -n "$running" ] && kill "$running" 2>/dev/null; rm -rf "$work"'
quarble_trap_exit
quarble_private_display
quarble_start_wine

# Wine gives a top-level window an X child that is exactly its client area;
# it may come a moment after the window.
client_size_of() {
  local size=""
  for _ in $(seq 1 20); do
    size=$(xwininfo -tree -id "$1" 2>/dev/null |
      sed -n 's/^ *0x[0-9a-f]* .*: ()  *\([0-9]*x[0-9]*\)+.*/\1/p' | head -n 1)
    [ -n "$size" ] && break
    sleep 0.1
  done
  echo "$size"
}

# wait_for_window CLASS PID: prints the window id once it is visible.
wait_for_window() {
  local window=""
  for _ in $(seq 1 600); do
    window=$(xdotool search --onlyvisible --classname "$1" 2>/dev/null | head -n 1)
    [ -n "$window" ] && { echo "$window"; return 0; }
    kill -0 "$2" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# wait_until PID SECONDS FILE PATTERN: until the process ends or FILE holds
# PATTERN (when given); fails on timeout.
wait_until() {
  local limit=$((SECONDS + $2))
  while kill -0 "$1" 2>/dev/null; do
    [ -n "$4" ] && grep -Eq "$4" "$3" && return 0
    [ $SECONDS -ge $limit ] && return 1
    sleep 0.5
  done
  return 0
}

# One bare run; its three figures go to $work/bare-N.result.
run_bare() {
  local out="$work/bare-$1.txt" pid window
  "$QUARBLE_WINE" "$bare" </dev/null >"$out" 2>/dev/null &
  pid=$!
  running=$pid
  if window=$(wait_for_window '^quarble_bare\.exe$' "$pid"); then
    client_size_of "$window" | grep . >"$work/bare-$1.client"
  fi
  if ! wait_until "$pid" "$run_limit" "" ""; then
    echo "bare run $1 took longer than $run_limit s" >&2
    kill "$pid" 2>/dev/null
  fi
  wait "$pid" 2>/dev/null || true
  running=""
  sed -i 's/\r$//' "$out"
  awk '$1 == "display_list" { d = $9 } $1 == "vertex_arrays" { v = $9 }
       $1 == "sphere_map" { s = $9 }
       END { if (d != "" && v != "" && s != "") print d, v, s }' "$out" >"$work/bare-$1.result"
}

# One program run: waits for its last result line, then ends it with Esc;
# its three figures go to $work/program-N.result.
run_program() {
  local out="$work/program-$1.txt" pid window
  "$QUARBLE_WINE" "$program" -q -B </dev/null >"$out" 2>/dev/null &
  pid=$!
  running=$pid
  window=$(wait_for_window '^quarble\.exe$' "$pid") || window=""
  [ -n "$window" ] && client_size_of "$window" | grep . >"$work/program-$1.client"
  if ! wait_until "$pid" "$run_limit" "$out" 'SphereMap DL \(TriStrips\) 4 Lights'; then
    echo "program run $1 took longer than $run_limit s" >&2
  fi
  if [ -n "$window" ]; then
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key --window "$window" Escape 2>/dev/null || true
  fi
  wait_until "$pid" 10 "" "" || true
  if kill -0 "$pid" 2>/dev/null; then
    xdotool key Escape 2>/dev/null
    wait_until "$pid" 5 "" "" || kill "$pid" 2>/dev/null
  fi
  wait "$pid" 2>/dev/null || true
  running=""
  sed -i 's/\r$//' "$out"
  awk '/Display List \(TriStrips\)$/ { d = $1 } /Vertex Array \(Triangles\)$/ { v = $1 }
       /SphereMap DL \(TriStrips\) 4 Lights$/ { s = $1 }
       END { if (d != "" && v != "" && s != "") print d, v, s }' "$out" >"$work/program-$1.result"
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
echo "load before: $load_before" >&2
# The first window of a session starts Wine's desktop and services; a short
# bare run takes that cost out of the first measurement.
"$QUARBLE_WINE" "$bare" -w </dev/null >"$work/warm-up.txt" 2>/dev/null || true
sed -i 's/\r$//' "$work/warm-up.txt"
# Both must draw the same pictures for the comparison to mean anything.
"$QUARBLE_WINE" "$bare" -check </dev/null >"$work/check.txt" 2>/dev/null || true
sed -i 's/\r$//' "$work/check.txt"

: >"$work/bare.txt"
: >"$work/program.txt"
start=$SECONDS
for i in $(seq 1 "$runs"); do
  # Alternate which goes first, so that a drift in the machine's load
  # falls on both alike.
  if [ $((i % 2)) -eq 1 ]; then order="bare program"; else order="program bare"; fi
  for who in $order; do
    echo "run $i of $runs: $who" >&2
    "run_$who" "$i"
    result=$(cat "$work/$who-$i.result" 2>/dev/null)
    if [ -z "$result" ]; then
      echo "  no result" >&2
    else
      echo "  $result" >&2
      echo "$result" >>"$work/$who.txt"
    fi
  done
done
: >"$work/ab.txt"
for i in $(seq 1 "$ab_runs"); do
  echo "interleaved in one process, run $i of $ab_runs: quarble_bare.exe -ab" >&2
  "$QUARBLE_WINE" "$bare" -ab </dev/null >"$work/ab-$i.txt" 2>/dev/null &
  running=$!
  wait_until "$running" "$run_limit" "" "" || kill "$running" 2>/dev/null
  wait "$running" 2>/dev/null
  running=""
  sed -i 's/\r$//' "$work/ab-$i.txt"
  awk '$1 == "ab" { printf "  %s %s", $2, $8 } END { print "" }' "$work/ab-$i.txt" >&2
  cat "$work/ab-$i.txt" >>"$work/ab.txt"
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
minutes=$(((SECONDS - start + 30) / 60))

median() {
  sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "-"; exit }
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

bare_client=$(cat "$work"/bare-*.client 2>/dev/null | sort -u | paste -sd' ')
program_client=$(cat "$work"/program-*.client 2>/dev/null | sort -u | paste -sd' ')
bare_reported=$(awk '$1 == "client" { print $2 "x" $3 }' "$work/warm-up.txt")

echo
echo "$runs run(s) each in $minutes min; load average before: $load_before, after: $load_after"
echo "client area: bare ${bare_client:-unknown} (it reports ${bare_reported:-?}), program ${program_client:-unknown}"
[ "$bare_client" = "$program_client" ] || echo "warning: the client areas differ"
checks=$(awk '$1 == "check" { printf "%s%s %s of %s", n++ ? "; " : "", $2, $4, $6 }' "$work/check.txt")
echo "same pictures, frame by frame: ${checks:-not compared}"
awk '$1 == "check" && $4 != $6 { bad = 1 } END { exit !bad }' "$work/check.txt" &&
  echo "warning: the bare loop does not draw what the program draws"
echo "M Tri/Sec, median of $(wc -l <"$work/bare.txt") bare and $(wc -l <"$work/program.txt") program runs"
printf '%-28s %9s %9s %7s\n' "phase" "bare" "program" "ratio"
status=0
names=("display list" "vertex arrays" "sphere map, four lights")
for column in 1 2 3; do
  b=$(cut -d' ' -f"$column" "$work/bare.txt" | median)
  p=$(cut -d' ' -f"$column" "$work/program.txt" | median)
  if [ "$b" = "-" ] || [ "$p" = "-" ]; then
    printf '%-28s %9s %9s %7s\n' "${names[$((column - 1))]}" "$b" "$p" "-"
    status=1
    continue
  fi
  ratio=$(awk -v p="$p" -v b="$b" 'BEGIN { printf "%.3f", p / b }')
  verdict=$(awk -v r="$ratio" 'BEGIN { print (r >= 0.97 && r <= 1.05) ? "" : "  outside 0.97..1.05" }')
  printf '%-28s %9.4g %9.3g %7s%s\n' "${names[$((column - 1))]}" "$b" "$p" "$ratio" "$verdict"
done
echo
echo "per run (display list, vertex arrays, sphere map):"
paste -d' ' "$work/bare.txt" "$work/program.txt" |
  awk 'NF == 6 { printf "  %d  bare %7.4g %7.4g %7.4g   program %5.3g %5.3g %5.3g   ratio %.3f %.3f %.3f\n",
                   NR, $1, $2, $3, $4, $5, $6, $4 / $1, $5 / $2, $6 / $3 }'
if [ -s "$work/ab.txt" ]; then
  echo
  echo "in one process, frames of both in turn, median of $ab_runs run(s)"
  echo "(frames/s; CPU ms per frame of the drawing thread)"
  printf '%-28s %9s %9s %7s %9s %9s   %s\n' "phase" "bare" "program" "ratio" "bare cpu" "prog cpu" "ratio per run"
  for column in 1 2 3; do
    key=$(echo display_list vertex_arrays sphere_map | cut -d' ' -f"$column")
    grep "^ab $key " "$work/ab.txt" >"$work/ab-$key.txt" || continue
    bf=$(awk '{ print $4 }' "$work/ab-$key.txt" | median)
    pf=$(awk '{ print $6 }' "$work/ab-$key.txt" | median)
    r=$(awk '{ print $8 }' "$work/ab-$key.txt" | median)
    bc=$(awk '{ print $10 }' "$work/ab-$key.txt" | median)
    pc=$(awk '{ print $12 }' "$work/ab-$key.txt" | median)
    each=$(awk '{ printf "%.3f ", $8 }' "$work/ab-$key.txt")
    printf '%-28s %9.3f %9.3f %7.3f %9.2f %9.2f   %s\n' "${names[$((column - 1))]}" \
      "$bf" "$pf" "$r" "$bc" "$pc" "$each"
  done
fi
exit $status
