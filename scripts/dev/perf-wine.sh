#!/usr/bin/env bash
# perf-wine.sh: where the CPU time of a Windows program under Wine goes, per
# function and per module, the program's own functions and Wine's PE DLLs
# included (perf itself names only ELF code; scripts/dev/perf-pe-symbols.py names
# the rest).
#
#   scripts/dev/perf-wine.sh [options] -- PROGRAM.exe [ARGS...]
#
#   --seconds N      how long to sample (default 15)
#   --warmup N       seconds to let the program run first (default 5)
#   --out FILE       also write the report to FILE
#   --keep DIR       keep what the report was made from in DIR: perf.data,
#                    perf-script.txt, the maps snapshots, the symbol tables
#   --tid            sample only the program's main thread (default: all of
#                    the process's threads; the report then shows the whole
#                    process and the main thread apart)
#   --call-graph M   perf's call chains: fp (default), dwarf or none
#   --frequency HZ   samples per second and thread (default 999)
#   --default-heap   leave glibc's heap settings alone (by default, under
#                    64-bit Wine, they are raised, as the measurements here
#                    are made: MALLOC_TRIM_THRESHOLD_=1073741824
#                    MALLOC_TOP_PAD_=67108864; 32-bit Wine keeps them)
#   --top N          functions in the flat profile (default 30)
#
# PROGRAM.exe is a path, or one relative to the build folder of the
# architecture that runs here ($QUARBLE_BUILD/win32 or win64), e.g.
#   scripts/dev/perf-wine.sh --seconds 15 -- bare_loop/quarble_bare.exe -ab
#   scripts/dev/perf-wine.sh -- quarble.exe -q -B
# Build it first (source scripts/env.sh; quarble_pick_arch; quarble_build
# $QUARBLE_ARCH OFF). The script starts a private X display and Wine server, the
# program with the heap settings above, waits the warm-up, finds the Windows
# process (the Wine process that maps the .exe), snapshots its memory map,
# samples it with `perf record -e cpu-clock -F HZ -g -p PID` (or -t for the
# main thread), snapshots the map again, and stops the program, the server
# and the display however it ends (Ctrl-C included). Needs perf (Debian's
# linux-perf) and the right to use it (root, or kernel.perf_event_paranoid
# at most 1).
#
# The report (perf-pe-symbols.py with --inclusive) gives self % per module
# and function, the own exe's functions, the threads, and the inclusive view
# of the own exe's functions and of Wine's paint, message and WGL calls.
#
# Call chains do not get through PE code. With fp (perf walks frame
# pointers) most chains end in Mesa, which keeps none: about 1 in 5 samples
# of the main thread gets a caller. With dwarf (perf unwinds a copy of the
# stack; about 5 MB per second and thread) the chains on the Unix side are
# whole, up to Wine's dispatcher of the call from the PE side; that one runs
# on a stack of its own, so nothing of the PE side is in the copy and no
# chain reaches the program's code. What the program's functions cost
# inclusive cannot be read here; their self time and the Unix side's
# inclusive figures can (which GL call, SwapBuffers, the message calls).
set -euo pipefail
# shellcheck source=../env.sh
source "$(dirname "$0")/../env.sh"
quarble_answer_help "$0" "${1:-}"

usage_error() {
  echo "perf-wine.sh: $1" >&2
  echo "usage: perf-wine.sh [--seconds N] [--warmup N] [--out FILE] [--keep DIR] [--tid]" \
       "[--call-graph fp|dwarf|none] [--frequency HZ] [--default-heap] [--top N]" \
       "-- PROGRAM.exe [ARGS...]" >&2
  exit 2
}

seconds=15 warmup=5 out="" keep="" main_only="" call_graph=fp frequency=999 heap=raised top=30
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds | --warmup | --out | --keep | --call-graph | --frequency | --top)
      [ $# -ge 2 ] || usage_error "$1 needs a value"
      case "$1" in
        --seconds) seconds=$2 ;;
        --warmup) warmup=$2 ;;
        --out) out=$2 ;;
        --keep) keep=$2 ;;
        --call-graph) call_graph=$2 ;;
        --frequency) frequency=$2 ;;
        --top) top=$2 ;;
      esac
      shift 2 ;;
    --tid) main_only=1; shift ;;
    --default-heap) heap=default; shift ;;
    --) shift; break ;;
    *) usage_error "unknown option '$1' (the program comes after --)" ;;
  esac
done
[ $# -ge 1 ] || usage_error "no program given"
for pair in "seconds:$seconds:1" "warmup:$warmup:0" "frequency:$frequency:1" "top:$top:1"; do
  IFS=: read -r name value least <<<"$pair"
  case "$value" in
    '' | *[!0-9]*) usage_error "--$name takes a whole number, not '$value'" ;;
  esac
  [ "$value" -ge "$least" ] || usage_error "--$name must be at least $least"
done
case "$call_graph" in
  fp | dwarf | none) ;;
  *) usage_error "--call-graph takes fp, dwarf or none, not '$call_graph'" ;;
esac
command -v perf >/dev/null || { echo "perf-wine.sh: no perf here (apt-get install linux-perf)" >&2; exit 1; }

quarble_pick_arch
program=$1
shift
if [ ! -f "$program" ] && [ -f "$QUARBLE_RUN_BUILD/$program" ]; then
  program="$QUARBLE_RUN_BUILD/$program"
fi
if [ ! -f "$program" ]; then
  echo "perf-wine.sh: no program '$program' (nor in $QUARBLE_RUN_BUILD); build it first:" \
       "source scripts/env.sh; quarble_pick_arch; quarble_build $QUARBLE_ARCH OFF" >&2
  exit 2
fi
program=$(realpath "$program")
if [ -n "$out" ]; then
  : >>"$out" 2>/dev/null || usage_error "cannot write to '$out'"
fi

work=$(mktemp -d)
started=""   # the Wine process started here
# shellcheck disable=SC2016  # expanded when the hook runs, at the exit
QUARBLE_EXIT_HOOK='stop_program; rm -rf "$work"'
stop_program() {
  [ -n "$started" ] || return 0
  local pids
  mapfile -t pids < <(quarble_process_tree "$started")
  kill "${pids[@]}" 2>/dev/null || true
  for _ in $(seq 1 30); do kill -0 "$started" 2>/dev/null || break; sleep 0.1; done
  kill -9 "${pids[@]}" 2>/dev/null || true
  wait "$started" 2>/dev/null || true
  started=""
}
quarble_trap_exit

if [ "$heap" = raised ] && [ "$QUARBLE_ARCH" = win64 ]; then
  export MALLOC_TRIM_THRESHOLD_=1073741824 MALLOC_TOP_PAD_=67108864
  heap_note="MALLOC_TRIM_THRESHOLD_=1073741824 MALLOC_TOP_PAD_=67108864"
else
  # 32-bit Wine may not start with that top pad, and its figures do not
  # move with the heap: it keeps the defaults.
  heap_note="glibc defaults${MALLOC_TRIM_THRESHOLD_:+ (MALLOC_TRIM_THRESHOLD_=$MALLOC_TRIM_THRESHOLD_)}${MALLOC_TOP_PAD_:+ (MALLOC_TOP_PAD_=$MALLOC_TOP_PAD_)}"
fi

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
quarble_private_display
quarble_start_wine

echo "starting $(basename "$program") $* (heap: $heap_note)" >&2
"$QUARBLE_WINE" "$program" "$@" </dev/null >"$work/program.out" 2>&1 &
started=$!

# The Windows process: the Wine process that maps the .exe.
pid=""
for _ in $(seq 1 200); do
  for p in $(quarble_process_tree "$started"); do
    if grep -qF " $program" "/proc/$p/maps" 2>/dev/null; then pid=$p; break; fi
  done
  [ -n "$pid" ] && break
  kill -0 "$started" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$pid" ]; then
  if kill -0 "$started" 2>/dev/null; then
    echo "perf-wine.sh: no process of the program maps $program after 20 s" >&2
  else
    status=0
    wait "$started" || status=$?
    started=""
    echo "perf-wine.sh: the program ended with status $status before it mapped $program" >&2
  fi
  cat "$work/program.out" >&2
  exit 1
fi
echo "Windows process $pid; warm-up ${warmup} s" >&2
for _ in $(seq 1 $((warmup * 5))); do
  kill -0 "$pid" 2>/dev/null || { echo "perf-wine.sh: the program ended during the warm-up" >&2; exit 1; }
  sleep 0.2
done

cp "/proc/$pid/maps" "$work/maps-start.txt"
tasks=("/proc/$pid/task"/*)
threads=${#tasks[@]}
if [ -n "$main_only" ]; then target=(-t "$pid"); else target=(-p "$pid"); fi
case "$call_graph" in
  fp) chains=(-g) ;;
  dwarf) chains=(--call-graph dwarf) ;;
  none) chains=() ;;
esac
echo "sampling ${seconds} s: perf record -e cpu-clock -F $frequency ${chains[*]} ${target[*]}" >&2
quarble_run_child perf record -q -e cpu-clock -F "$frequency" "${chains[@]}" "${target[@]}" \
  -o "$work/perf.data" -- sleep "$seconds" 2>"$work/perf-record.err" ||
  { cat "$work/perf-record.err" >&2; echo "perf-wine.sh: perf record failed" >&2; exit 1; }
alive=yes
cp "/proc/$pid/maps" "$work/maps-end.txt" 2>/dev/null || alive=no
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
stop_program

perf script -i "$work/perf.data" --no-inline -F comm,tid,period,ip,sym,symoff,dso \
  >"$work/perf-script.txt" 2>"$work/perf-script.err" ||
  { cat "$work/perf-script.err" >&2; echo "perf-wine.sh: perf script failed" >&2; exit 1; }

maps=(--maps "$work/maps-start.txt")
[ -f "$work/maps-end.txt" ] && maps+=(--maps "$work/maps-end.txt")
resolve() {
  "$(dirname "$0")/perf-pe-symbols.py" "${maps[@]}" --tables "$work/tables" --exe "$program" \
    --top "$top" --inclusive "$@" "$work/perf-script.txt"
}

{
  echo "# perf-wine.sh $(date -u '+%Y-%m-%d %H:%M:%S UTC') on $(hostname), $(nproc) cores"
  echo "# program: $program $*"
  echo "#   built $(date -u -r "$program" '+%Y-%m-%d %H:%M:%S UTC'), $QUARBLE_ARCH," \
       "source $(git -C "$QUARBLE_ROOT" describe --always --dirty 2>/dev/null || echo unknown)"
  echo "# heap: $heap_note"
  echo "# $("$QUARBLE_WINE" --version 2>/dev/null || echo wine), $(perf --version)," \
       "renderer: ${GALLIUM_DRIVER:-llvmpipe (default)} on Xvfb $DISPLAY"
  echo "# perf record -e cpu-clock -F $frequency ${chains[*]} ${target[*]}: ${seconds} s after" \
       "${warmup} s of warm-up; the process had $threads threads"
  echo "# load average before: $load_before, after sampling: $load_after;" \
       "program still running at the end: $alive"
  echo
  resolve
  if [ -z "$main_only" ]; then
    echo
    echo "## main thread only ($pid)"
    resolve --tid "$pid" | sed '1,2d'
  fi
} >"$work/report.txt"
cat "$work/report.txt"
[ -z "$out" ] || cp "$work/report.txt" "$out"
if [ -n "$keep" ]; then
  mkdir -p "$keep"
  cp -r "$work"/. "$keep"/
  echo "kept in $keep" >&2
fi
