#!/usr/bin/env bash
# run.sh [options] [-b|-B|-q|--validate|--no-validate|--vsync ...] [-- program arguments]
# Installs what is missing, builds, and runs the program under Wine (the
# Windows program), with --native the native X11 program, or with
# --offscreen the native program that needs no display (EGL, no X server).
# With a display (DISPLAY set) it starts the program with the switches given.
# Without one it runs the long benchmark ("-B" unless other switches are
# given) on a private X display, prints the results, saves a screenshot of
# the result and ends the program with Esc.
set -euo pipefail
# shellcheck source=env.sh
source "$(dirname "$0")/env.sh"

usage() {
  cat <<'EOF'
usage: run.sh [--native | --offscreen] [--runs N] [--save FILE] [--label TEXT] [--driver NAME]
              [--frame-log NAME] [--quiet] [-b|-B|-q|--validate|--no-validate|--vsync ...]
              [-- program arguments]
  --native       the native X11 program instead of the Windows one (Wine)
  --offscreen    the native off-screen program: no X server, frames drawn
                 into a framebuffer object over EGL; always headless, the
                 picture of the last frame saved (program options after --)
  --runs N       N headless runs, each in a fresh process, one after another
                 (on a display of its own even where one is set), then the runs
                 summed up per phase: median, minimum, maximum, spread
  --save FILE    appends each finished run to FILE as one JSON line with its
                 conditions (scripts/results.py and plot-results.py read it)
  --label TEXT   names the configuration in the saved runs
  --driver NAME  the GL that Mesa runs: llvmpipe or softpipe (zink where
                 Vulkan's software driver is installed); the run fails when
                 another one answered
  --frame-log NAME
                 the program's switch: after the benchmark, each phase's frame
                 times as NAME-N-PHASE.csv (MangoHud's layout) and
                 NAME-N-PHASE-presentmon.csv (PresentMon's); with --runs,
                 run K's files begin NAME-runK
  --quiet        before each headless run, once everything is built and
                 started, waits for a quiet machine: a 1-minute load average
                 below QUARBLE_QUIET_LOAD (0.5), at most QUARBLE_QUIET_WAIT
                 seconds (600)
  -h, --help     this text
  -b, -B, -q     the program's switches: short or long benchmark, small window
  --validate     the program's switch: before the run it draws its check
                 scenes and compares each with its expected picture; a saved
                 run keeps the verdict ("picture": ok, differs, not checked).
                 Given by default to every benchmark run (-b, -B, or the
                 headless default), so that a score says whether its
                 picture was right
  --no-validate  a benchmark run without the picture check
  --vsync        the program's switch: keep the driver's swap interval, so
                 that frames wait for the display (without it the program
                 asks for interval 0); not for --offscreen, which never swaps
Options may stand anywhere on the line; anything after -- goes to the program
as it stands. QUARBLE_HEAP=default keeps the C library's default heap
settings (scripts and the native program otherwise raise its trimming).
EOF
}

usage_error() {
  echo "run.sh: $*" >&2
  usage >&2
  exit 2
}

runs=""
save=""
label=""
native=""
offscreen=""
driver=""
quiet=""
no_validate=""
frame_log=""
switches=()
while [ $# -gt 0 ]; do
  case "$1" in
    -h | --help) usage; exit 0 ;;
    --native) native=1; shift ;;
    --offscreen) native=1; offscreen=1; shift ;;
    --quiet) quiet=1; shift ;;
    --runs | --save | --label | --driver | --frame-log)
      [ $# -ge 2 ] || usage_error "$1 needs a value"
      case "$1" in
        --runs) runs=$2 ;;
        --save) save=$2 ;;
        --label) label=$2 ;;
        --driver) driver=$2 ;;
        # Whole, since the program may start in another folder (Wine's).
        --frame-log) frame_log=$(realpath -m -- "$2") ;;
      esac
      shift 2 ;;
    -b | -B | -q | --validate | --vsync) switches+=("$1"); shift ;;
    --no-validate) no_validate=1; shift ;;
    --) shift; switches+=("$@"); break ;;
    *) usage_error "unknown option '$1'" ;;
  esac
done
set -- ${switches[@]+"${switches[@]}"}

# wants_check SWITCHES...: a benchmark is asked for and the picture check is
# not: a score is checked unless told otherwise, since a fast picture that
# is wrong is no score.
wants_check() {
  case " $* " in
    *" --validate "*) return 1 ;;
    *" -b "* | *" -B "*) return 0 ;;
  esac
  return 1
}
[ -n "$no_validate" ] || ! wants_check "$@" || set -- "$@" --validate

if [ -n "$runs" ] && ! [[ "$runs" =~ ^[1-9][0-9]{0,3}$ ]]; then
  usage_error "--runs takes a whole number of runs from 1 to 9999, not '$runs'"
fi
# Said now rather than after an hour of runs.
if [ -n "$save" ] && ! { [ ! -d "$save" ] && : >>"$save"; } 2>/dev/null; then
  usage_error "cannot write to '$save'"
fi
[ -n "$save" ] && [ -z "$runs" ] && runs=1
frame_log_switch=()
[ -z "$frame_log" ] || frame_log_switch=(--frame-log "$frame_log")

# driver_missing NAME: why Mesa cannot run NAME here; nothing if it can.
driver_missing() {
  local dri
  dri=$(ls /usr/lib/x86_64-linux-gnu/dri 2>/dev/null || true)
  case "$1" in
    llvmpipe | softpipe)
      grep -qx swrast_dri.so <<<"$dri" || echo "Mesa's software GL (libgl1-mesa-dri) is not installed" ;;
    zink)
      grep -qx zink_dri.so <<<"$dri" || { echo "Mesa's zink is not installed"; return; }
      compgen -G "/usr/share/vulkan/icd.d/lvp_icd.*.json" >/dev/null ||
        echo "Vulkan's software driver (mesa-vulkan-drivers) is not installed" ;;
    *) echo "'$1' is not a GL this script knows (llvmpipe, softpipe, zink)" ;;
  esac
}
refuse_driver() {
  echo "run.sh: --driver $driver cannot run here: $*" >&2
  exit 2
}
case "$driver" in
  "" | llvmpipe | softpipe | zink) ;;
  *) refuse_driver "$(driver_missing "$driver")" ;;
esac

"$QUARBLE_ROOT/scripts/setup.sh" "$([ -n "$native" ] && echo native || echo windows)"
if [ -n "$driver" ]; then
  why=$(driver_missing "$driver")
  [ -z "$why" ] || refuse_driver "$why"
  export GALLIUM_DRIVER=$driver
fi
quarble_pick_arch
# Which program runs, and why that one, before minutes of building.
if [ -n "$offscreen" ]; then
  echo "running the native off-screen program (EGL, no X server)" >&2
elif [ -n "$native" ]; then
  echo "running the native X11 program" >&2
elif [ "$QUARBLE_ARCH" = win32 ]; then
  echo "running the 32-bit Windows program under 32-bit Wine" >&2
elif quarble_runs_win32; then
  echo "QUARBLE_ARCH=win64: running the 64-bit Windows build under 64-bit Wine" >&2
elif [ "$(quarble_kernel_runs_32bit)" = no ]; then
  echo "this kernel runs no 32-bit code: running the 64-bit Windows build under 64-bit Wine" >&2
else
  echo "32-bit Wine does not start here: running the 64-bit Windows build under 64-bit Wine" >&2
fi
echo "building" >&2
if [ -n "$native" ]; then
  quarble_build_native keep
  exe="$QUARBLE_BUILD/linux/quarble"
  [ -z "$offscreen" ] || exe="$QUARBLE_BUILD/linux/quarble-offscreen"
else
  quarble_build_program
  exe="$QUARBLE_RUN_BUILD/quarble.exe"
  # Wine's Unix side cannot raise its own heap trimming as the native
  # program does: its environment does it.
  quarble_pin_heap
fi
headless="$QUARBLE_ROOT/scripts/headless-run.sh"
[ -z "$offscreen" ] || headless="$QUARBLE_ROOT/scripts/offscreen-run.sh"

quarble_trap_exit

if [ -z "$offscreen" ] && [ -n "${DISPLAY:-}" ] && [ -z "$runs" ]; then
  if [ -n "$native" ]; then
    quarble_run_child "$exe" "$@" ${frame_log_switch[@]+"${frame_log_switch[@]}"}
  else
    quarble_start_wine
    quarble_heap_warning
    quarble_run_child "$QUARBLE_WINE" "$exe" "$@" ${frame_log_switch[@]+"${frame_log_switch[@]}"}
  fi
  exit
fi

[ -n "$offscreen" ] || quarble_private_display
[ -n "$native" ] || quarble_start_wine
[ $# -eq 0 ] && set -- -B
[ -n "$no_validate" ] || ! wants_check "$@" || set -- "$@" --validate

# wrong_driver FILE: says so when the GL in FILE's run header is not the one asked for.
wrong_driver() {
  [ -n "$driver" ] || return 1
  local renderer
  renderer=$(sed -n 's/^  # renderer: \([^|]*\) |.*/\1/p' "$1" | head -n 1)
  [ -n "$renderer" ] || return 1
  case "$renderer" in
    *"$driver"*) return 1 ;;
    *) echo "asked for $driver, but the GL that ran was '$renderer'" ;;
  esac
}

# The display server's CPU seconds so far: its share of a run is work the
# frames cost that the program's own CPU time does not show.
display_cpu() { [ -z "${QUARBLE_XVFB_PID:-}" ] || quarble_cpu_seconds "$QUARBLE_XVFB_PID"; }
cores=$(nproc)
# A figure made while other work runs measures that work too.
warn_if_busy() {
  local load=$1
  if awk -v l="$load" -v c="$cores" 'BEGIN { exit !(l > c) }'; then
    echo "warning: load average $load is above the $cores cores: this run's figures are unreliable" >&2
  elif awk -v l="$load" 'BEGIN { exit !(l >= 0.5) }'; then
    echo "note: load average $load; a quiet machine (below 0.5) gives figures that repeat" >&2
  fi
}

# show_run FILE: a run's output without its raw frame times, which only the
# saved run needs (hundreds of numbers a phase).
show_run() {
  local times
  times=$(grep -c '# frame times us |' "$1" || true)
  grep -v '# frame times us |' "$1" || true
  [ "${times:-0}" -eq 0 ] || echo "  ($times lines of frame times left out here; --save keeps them)"
}

work=$(mktemp -d)
# shellcheck disable=SC2016  # expanded when the hook runs, at the exit
QUARBLE_EXIT_HOOK='rm -rf "$work"'
if [ -z "$runs" ]; then
  [ -z "$quiet" ] || quarble_wait_quiet
  warn_if_busy "$(quarble_load_now)"
  rc=0
  quarble_run_child "$headless" "$exe" "$@" ${frame_log_switch[@]+"${frame_log_switch[@]}"} \
    >"$work/run.txt" || rc=$?
  show_run "$work/run.txt"
  if why=$(wrong_driver "$work/run.txt"); then echo "failed: $why"; exit 1; fi
  exit "$rc"
fi

wine_version=""
[ -n "$native" ] || wine_version=$("$QUARBLE_WINE" --version 2>/dev/null || echo unknown)
failed=0
for i in $(seq 1 "$runs"); do
  # Waited for here, after the build and the servers' start, whose own work
  # would otherwise be the load the run starts under.
  [ -z "$quiet" ] || quarble_wait_quiet
  load_before=$(quarble_load_now)
  echo "run $i of $runs: $(basename "$exe") $* (load average $load_before)" >&2
  warn_if_busy "$load_before"
  start=$(date -u +%Y-%m-%dT%H:%M:%SZ)
  display_before=$(display_cpu)
  rc=0
  : >"$work/result.txt"
  [ -z "$frame_log" ] || frame_log_switch=(--frame-log "${frame_log%.csv}-run$i")
  QUARBLE_RESULT_LINES="$work/result.txt" quarble_run_child "$headless" "$exe" "$@" \
    ${frame_log_switch[@]+"${frame_log_switch[@]}"} >"$work/run.txt" || rc=$?
  end=$(date -u +%Y-%m-%dT%H:%M:%SZ)
  load_after=$(quarble_load_now)
  display_time=$(awk -v a="$display_before" -v b="$(display_cpu)" \
    'BEGIN { if (a != "" && b != "") printf "%.2f", b - a }')
  show_run "$work/run.txt" | sed 's/^/  /'
  [ -n "$display_time" ] && echo "  display server cpu time: $display_time s"
  if why=$(wrong_driver "$work/run.txt"); then
    failed=$((failed + 1))
    echo "run $i of $runs: failed ($why); not counted"
  elif [ "$rc" -eq 0 ] && "$QUARBLE_ROOT/scripts/results.py" record --label="$label" \
      --switches="$*" --wine="$wine_version" --start="$start" --end="$end" \
      --load-before="$load_before" --load-after="$load_after" --display-cpu="$display_time" \
      --cpu-time="$(sed -n 's/^cpu time: \(.*\) s$/\1/p' "$work/run.txt")" \
      <"$work/result.txt" >"$work/record.json" 2>/dev/null; then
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
