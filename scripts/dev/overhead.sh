#!/usr/bin/env bash
# overhead.sh: how much the program adds to what its benchmark measures, for
# the Windows program under Wine and the native program, with glibc's heap
# trimming raised ("pinned": MALLOC_TRIM_THRESHOLD_=1073741824
# MALLOC_TOP_PAD_=67108864, where the GL draws the frames three to four
# times faster) and with the defaults.
#
#   scripts/dev/overhead.sh            about 30 minutes on a quiet 2-core machine
#
# For each heap setting and each program, on a private X display:
#   - OVERHEAD_AB runs (default 3) of "quarble_bare -ab": in one process the
#     bare drawing loop (bare_loop/, the long benchmark's three workloads with
#     nothing else) and the program's own frame step draw frames in turn, so
#     that load from elsewhere falls on both alike; median frames/s of each,
#     their ratio (program / bare; 1 means the program costs nothing beyond
#     the drawing), and each side's CPU time per frame;
#   - OVERHEAD_STEPS runs (default 1; 0 skips) of "quarble_bare -steps": the
#     cost of each of the program's per-frame steps in microseconds, from
#     OVERHEAD_STEP_FRAMES frames per step (default 200, at most 200).
# Before that, "quarble_bare -check" shows that both draw the same pictures,
# frame by frame. Wine and native runs alternate, so a drift in the
# machine's load falls on both.
#
# OVERHEAD_RUNS=N (default 0) adds N separate runs each of the bare loop and
# of the Windows program's long benchmark ("quarble.exe -q -B") per heap
# setting, their median M Tri/Sec and ratio. Separate runs of the same
# program differ by 10-25 % here, more than what they compare: the
# in-process figures are the precise ones. OVERHEAD_RUN_LIMIT caps one run
# (seconds, default 900).
set -uo pipefail
# shellcheck source=../env.sh
source "$(dirname "$0")/../env.sh"
quarble_answer_help "$0" "${1:-}"

ab_runs=${OVERHEAD_AB:-3}
step_runs=${OVERHEAD_STEPS:-1}
step_frames=${OVERHEAD_STEP_FRAMES:-200}
runs=${OVERHEAD_RUNS:-0}
run_limit=${OVERHEAD_RUN_LIMIT:-900}
for setting in "OVERHEAD_AB=$ab_runs" "OVERHEAD_STEPS=$step_runs" "OVERHEAD_RUNS=$runs" \
               "OVERHEAD_STEP_FRAMES=$step_frames" \
               "OVERHEAD_RUN_LIMIT=$run_limit"; do
  case "${setting#*=}" in
    '' | *[!0-9]*) echo "${setting%%=*} must be a number" >&2; exit 2 ;;
  esac
done
[ "$run_limit" -gt 0 ] || { echo "OVERHEAD_RUN_LIMIT must be positive" >&2; exit 2; }
if [ "$step_frames" -lt 1 ] || [ "$step_frames" -gt 200 ]; then
  echo "OVERHEAD_STEP_FRAMES must be 1 to 200" >&2
  exit 2
fi

"$QUARBLE_ROOT/scripts/setup.sh"
quarble_pick_arch
echo "building" >&2
quarble_build_program
quarble_build_native keep
wine_bare="$QUARBLE_RUN_BUILD/bare_loop/quarble_bare.exe"
native_bare="$QUARBLE_BUILD/linux/bare_loop/quarble_bare"
program="$QUARBLE_RUN_BUILD/quarble.exe"

work=$(mktemp -d)
running=""
# shellcheck disable=SC2016  # expanded when the hook runs, at the exit
QUARBLE_EXIT_HOOK='[ -n "$running" ] && kill "$running" 2>/dev/null; rm -rf "$work"'
quarble_trap_exit
quarble_private_display
quarble_start_wine

PINNED_HEAP="MALLOC_TRIM_THRESHOLD_=1073741824 MALLOC_TOP_PAD_=67108864"

# with_heap SETTING COMMAND...: COMMAND with that heap setting alone.
with_heap() {
  local heap=$1
  shift
  if [ "$heap" = pinned ]; then
    # shellcheck disable=SC2086
    env -u MALLOC_TRIM_THRESHOLD_ -u MALLOC_TOP_PAD_ $PINNED_HEAP "$@"
  else
    env -u MALLOC_TRIM_THRESHOLD_ -u MALLOC_TOP_PAD_ "$@"
  fi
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

# bare HEAP WHO OUT ARGS...: one run of the bare loop of WHO (wine or
# native), its output in OUT; killed after the run limit.
bare() {
  local heap=$1 who=$2 out=$3
  shift 3
  if [ "$who" = wine ]; then
    with_heap "$heap" "$QUARBLE_WINE" "$wine_bare" "$@" </dev/null >"$out" 2>/dev/null &
  else
    with_heap "$heap" "$native_bare" "$@" </dev/null >"$out" 2>/dev/null &
  fi
  running=$!
  if ! wait_until "$running" "$run_limit" "" ""; then
    echo "  $who $* took longer than $run_limit s" >&2
    kill "$running" 2>/dev/null
  fi
  wait "$running" 2>/dev/null || true
  running=""
  sed -i 's/\r$//' "$out"
}

# The first window of a session starts Wine's desktop and services; a short
# run takes that cost out of the first measurement.
bare pinned wine "$work/warm-up.txt" -w

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
echo "load before: $load_before" >&2
start=$SECONDS
for who in wine native; do
  echo "same pictures: $who" >&2
  bare pinned "$who" "$work/check-$who.txt" -check
done
: >"$work/ab.txt"
: >"$work/steps.txt"
for heap in pinned default; do
  for i in $(seq 1 "$ab_runs"); do
    if [ $((i % 2)) -eq 1 ]; then order="wine native"; else order="native wine"; fi
    for who in $order; do
      echo "heap $heap, $who, interleaved run $i of $ab_runs" >&2
      bare "$heap" "$who" "$work/ab-one.txt" -ab
      # Now and then a Wine process fails to start (its first mappings
      # collide); such a run prints nothing and is made again, once.
      if ! grep -q '^ab ' "$work/ab-one.txt"; then
        echo "  no result; once more" >&2
        bare "$heap" "$who" "$work/ab-one.txt" -ab
      fi
      awk '$1 == "ab" { printf "  %s %s", $2, $8 } END { print "" }' "$work/ab-one.txt" >&2
      awk -v h="$heap" -v w="$who" '$1 == "ab" { print h, w, $0 }' "$work/ab-one.txt" >>"$work/ab.txt"
    done
  done
  for i in $(seq 1 "$step_runs"); do
    for who in wine native; do
      echo "heap $heap, $who, step breakdown $i of $step_runs" >&2
      bare "$heap" "$who" "$work/steps-one.txt" -steps "$step_frames"
      if ! grep -q '^step ' "$work/steps-one.txt"; then
        echo "  no result; once more" >&2
        bare "$heap" "$who" "$work/steps-one.txt" -steps "$step_frames"
      fi
      awk -v h="$heap" -v w="$who" '$1 == "step" { print h, w, $0 }' "$work/steps-one.txt" >>"$work/steps.txt"
    done
  done
done

# ---------------------------------------------------------------- separate runs

# Wine gives a top-level window an X child that is exactly its client area;
# it may come a moment after the window.
# shellcheck disable=SC2317  # used by run_program, itself called as "run_$who"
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
# shellcheck disable=SC2317  # used by run_program, itself called as "run_$who"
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

# One separate bare run; its three figures go to $work/bare-HEAP-N.result.
# shellcheck disable=SC2317  # called as "run_$who"
run_bare() {
  local out="$work/bare-$1-$2.txt"
  bare "$1" wine "$out"
  awk '$1 == "display_list" { d = $9 } $1 == "vertex_arrays" { v = $9 }
       $1 == "sphere_map" { s = $9 }
       END { if (d != "" && v != "" && s != "") print d, v, s }' "$out" >"$work/bare-$1-$2.result"
}

# One program run: waits for its last result line, then ends it with Esc;
# its three figures go to $work/program-HEAP-N.result.
# shellcheck disable=SC2317  # called as "run_$who"
run_program() {
  local out="$work/program-$1-$2.txt" pid window
  with_heap "$1" "$QUARBLE_WINE" "$program" -q -B </dev/null >"$out" 2>/dev/null &
  pid=$!
  running=$pid
  window=$(wait_for_window '^quarble\.exe$' "$pid") || window=""
  [ -n "$window" ] && client_size_of "$window" | grep . >"$work/program.client"
  if ! wait_until "$pid" "$run_limit" "$out" 'SphereMap DL \(TriStrips\) 4 Lights'; then
    echo "program run $2 took longer than $run_limit s" >&2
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
       END { if (d != "" && v != "" && s != "") print d, v, s }' "$out" >"$work/program-$1-$2.result"
}

for heap in pinned default; do
  : >"$work/bare-$heap.txt"
  : >"$work/program-$heap.txt"
  for i in $(seq 1 "$runs"); do
    if [ $((i % 2)) -eq 1 ]; then order="bare program"; else order="program bare"; fi
    for who in $order; do
      echo "heap $heap, separate run $i of $runs: $who" >&2
      "run_$who" "$heap" "$i"
      result=$(cat "$work/$who-$heap-$i.result" 2>/dev/null)
      if [ -z "$result" ]; then
        echo "  no result" >&2
      else
        echo "  $result" >&2
        echo "$result" >>"$work/$who-$heap.txt"
      fi
    done
  done
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
minutes=$(((SECONDS - start + 30) / 60))

# ---------------------------------------------------------------- report

median() {
  sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "-"; exit }
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

names=("display list" "vertex arrays" "sphere map, four lights")
keys=(display_list vertex_arrays sphere_map)

echo
echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $minutes min; load average before: $load_before, after: $load_after"
echo "Wine: $("$QUARBLE_WINE" --version 2>/dev/null), $QUARBLE_ARCH build"
for who in wine native; do
  echo "$who: client area $(awk '$1 == "client" { print $2 "x" $3 }' "$work/check-$who.txt"), renderer $(sed -n 's/^renderer //p' "$work/check-$who.txt")"
  checks=$(awk '$1 == "check" { printf "%s%s %s of %s", n++ ? "; " : "", $2, $4, $6 }' "$work/check-$who.txt")
  echo "same pictures, frame by frame, $who: ${checks:-not compared}"
  awk '$1 == "check" && $4 != $6 { bad = 1 } END { exit !bad }' "$work/check-$who.txt" &&
    echo "warning: the bare loop does not draw what the program draws ($who)"
done
status=0
for heap in pinned default; do
  echo
  if [ "$heap" = pinned ]; then echo "heap pinned ($PINNED_HEAP)"; else echo "heap: glibc's defaults"; fi
  echo "in one process, frames of both in turn: median frames/s of the runs with a result,"
  echo "ratio program / bare (each run's), CPU ms per frame of the drawing thread"
  printf '%-24s %-8s %8s %8s %7s %6s %6s   %s\n' "phase" "" "bare" "program" "ratio" "cpu b" "cpu p" "ratio per run"
  for column in 0 1 2; do
    for who in wine native; do
      awk -v h="$heap" -v w="$who" -v k="${keys[$column]}" \
        '$1 == h && $2 == w && $4 == k' "$work/ab.txt" >"$work/ab-sel.txt"
      [ -s "$work/ab-sel.txt" ] || { status=1; continue; }
      bf=$(awk '{ print $6 }' "$work/ab-sel.txt" | median)
      pf=$(awk '{ print $8 }' "$work/ab-sel.txt" | median)
      r=$(awk '{ print $10 }' "$work/ab-sel.txt" | median)
      bc=$(awk '{ print $12 }' "$work/ab-sel.txt" | median)
      pc=$(awk '{ print $14 }' "$work/ab-sel.txt" | median)
      each=$(awk '{ printf "%.3f ", $10 }' "$work/ab-sel.txt")
      label=""
      [ "$who" = wine ] && label=${names[$column]}
      printf '%-24s %-8s %8.2f %8.2f %7.3f %6.2f %6.2f   %s\n' "$label" "$who" "$bf" "$pf" "$r" \
        "$bc" "$pc" "$each"
    done
  done
  for who in wine native; do
    awk -v h="$heap" -v w="$who" '$1 == h && $2 == w' "$work/steps.txt" >"$work/steps-sel.txt"
    [ -s "$work/steps-sel.txt" ] || continue
    echo
    echo "per-frame steps, $who, heap $heap: microseconds per frame (mean of $step_runs run(s))"
    echo "  calls: in the step's own calls; frame: what it adds to the bare frame without"
    echo "  the wait for the rasterizer, +- standard error (the program's row: whole frames)"
    printf '  %-14s %24s %24s %24s\n' "step" "${keys[0]}" "${keys[1]}" "${keys[2]}"
    awk '
      { v = $5; k = $4; seen[v] = 1; if (!(v in order)) order[v] = ++n
        calls[v, k] += $19; frame[v, k] += (v == "program" ? $11 : $15)
        err[v, k] += (v == "program" ? $13 : $17); runs[v, k] += 1 }
      END {
        split("display_list vertex_arrays sphere_map", ks, " ")
        for (i = 1; i <= n; ++i) for (v in order) if (order[v] == i && v != "bare") {
          line = sprintf("  %-14s", v)
          for (j = 1; j <= 3; ++j) {
            r = runs[v, ks[j]]
            if (!r) { line = line sprintf(" %24s", "-"); continue }
            if (v == "program")
              cell = sprintf("frame %+.0f+-%.0f", frame[v, ks[j]] / r, err[v, ks[j]] / r)
            else
              cell = sprintf("%.1f, %+.0f+-%.0f", calls[v, ks[j]] / r, frame[v, ks[j]] / r, err[v, ks[j]] / r)
            line = line sprintf(" %24s", cell)
          }
          print line
        }
      }' "$work/steps-sel.txt"
  done
  if [ "$runs" -gt 0 ]; then
    echo
    echo "separate runs, Windows program: M Tri/Sec, median of $(wc -l <"$work/bare-$heap.txt") bare and $(wc -l <"$work/program-$heap.txt") program runs"
    echo "(program's client area: $(cat "$work/program.client" 2>/dev/null || echo unknown))"
    printf '%-28s %9s %9s %7s\n' "phase" "bare" "program" "ratio"
    for column in 1 2 3; do
      b=$(cut -d' ' -f"$column" "$work/bare-$heap.txt" | median)
      p=$(cut -d' ' -f"$column" "$work/program-$heap.txt" | median)
      if [ "$b" = "-" ] || [ "$p" = "-" ]; then
        printf '%-28s %9s %9s %7s\n' "${names[$((column - 1))]}" "$b" "$p" "-"
        status=1
        continue
      fi
      printf '%-28s %9.4g %9.3g %7.3f\n' "${names[$((column - 1))]}" "$b" "$p" \
        "$(awk -v p="$p" -v b="$b" 'BEGIN { print p / b }')"
    done
  fi
done
exit $status
