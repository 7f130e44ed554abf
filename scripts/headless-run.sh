#!/usr/bin/env bash
# headless-run.sh EXE [switches]: runs the program (quarble.exe under Wine,
# or the native quarble) on the current (private) display as a user would
# watch it: waits for its window, and when a benchmark was asked for (-b or
# -B), for the figures the program writes on its standard output at the
# run's end (its captions only show the progress); prints the caption and
# the program's result lines, saves a screenshot, ends it with Esc and
# prints its exit code. Exits 0 only when the program ended with 0 and the asked-for
# benchmark reached its result. Needs DISPLAY, WINEPREFIX and QUARBLE_WINE
# set (env.sh). QUARBLE_SHOT names the screenshot file (default:
# screenshots/ beside EXE); QUARBLE_BENCH_LIMIT caps the wait in seconds;
# QUARBLE_RESULT_LINES names a file that gets the program's own standard
# output, as it wrote it. The program's standard error (and Wine's) is kept,
# and its last lines are printed when the run fails.
set -uo pipefail
# shellcheck source=env.sh
source "$(dirname "$0")/env.sh"
quarble_answer_help "$0" "${1:-}"
exe=$1
shift
shots="${QUARBLE_SHOTS:-$(dirname "$exe")/screenshots}"
mkdir -p "$shots"
out=$(mktemp)
err=$(mktemp)
pid=""

# The program goes with this script, however it ends.
finish() {
  local rc=$?
  trap - EXIT INT TERM HUP
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  rm -f "$out" "$err"
  exit "$rc"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# failed WHY...: says why the run failed, with what the program (or Wine)
# wrote to standard error.
failed() {
  local why
  echo "$*" >&2
  why=$(quarble_wine_failure "$err")
  [ -n "$why" ] && echo "$why" >&2
  quarble_tail_errors "$err"
}

# start_program: the program in the background, its pid in pid.
start_program() {
  case "$exe" in
    *.exe) "$QUARBLE_WINE" "$exe" "$@" </dev/null >"$out" 2>"$err" & ;;
    *) "$exe" "$@" </dev/null >"$out" 2>"$err" & ;;
  esac
  pid=$!
}

case "$exe" in
  *.exe) quarble_heap_warning; class='^quarble\.exe$' ;;
  *) class='^quarble$' ;;
esac
start_program "$@"
# Natively only this program's window, should the display be shared (--all:
# every condition, where xdotool would otherwise take any one). Under Wine
# the class alone: the loader started need not own the window.
only=()
case "$exe" in *.exe) ;; *) only=(--all --pid "$pid") ;; esac

# frames_time N: seconds that N frames take at the median frame time the
# program wrote for its last phase ("# frames | ... | median: 12.345 ms"),
# at least half a second and at most ten.
frames_time() {
  tr -d '\r' <"$out" | awk -v n="$1" '
    /^# frames \|/ { if (match($0, /\| median: [0-9.]+ ms/)) ms = substr($0, RSTART + 10, RLENGTH - 13) + 0 }
    END {
      t = n * ms / 1000
      if (t < 0.5) t = 0.5
      if (t > 10) t = 10
      printf "%.2f\n", t
    }'
}

# The program's own word on its benchmark, from its standard output: "done"
# once it wrote a figure (a line that starts with one; a run writes its
# figures together, at its end), "cut" when it wrote that the run was cut
# short, nothing while it runs.
benchmark_state() {
  tr -d '\r' <"$out" | awk '/^# cut short \|/ { cut = 1 } /^[0-9]/ { done = 1 }
    END { if (done) print "done"; else if (cut) print "cut" }'
}

caption_of() { xprop -id "$1" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'; }

# wait_for_window: the program's window, once it has its caption, in window.
wait_for_window() {
  window=""
  for _ in $(seq 1 600); do
    window=$(xdotool search --onlyvisible ${only[@]+"${only[@]}"} --classname "$class" 2>/dev/null | head -n 1)
    [ -n "$window" ] && [ -n "$(caption_of "$window")" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
}

wait_for_window
# A raised heap top pad lets glibc's heap reach, at random, the address Wine
# maps its shared user data at, and Wine stops before the program starts
# (measured under 64-bit Wine with the pinned heap: 16 of 300 starts): such
# a start is made again, up to twice, and said.
for attempt in 2 3; do
  if [ -n "$window" ] || kill -0 "$pid" 2>/dev/null || [ -z "$(quarble_wine_failure "$err")" ]; then
    break
  fi
  wait "$pid" || true
  echo "Wine could not map its shared user data (the heap's random start); starting the program again ($attempt of 3)" >&2
  start_program "$@"
  wait_for_window
done
if [ -z "$window" ]; then
  # Still running without a window to end it by: stop it rather than wait.
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null
    wait "$pid"; rc=$?
    failed "the program's window did not appear in 60 s; stopped it"
  else
    wait "$pid"; rc=$?
    failed "the program's window did not appear: it ended with exit code $rc"
  fi
  # Wine says some reasons (no such program, not a program) there.
  quarble_tail_errors "$out" "standard output"
  echo "exit code: $rc"
  pid=""
  exit 1
fi

benchmark=""
case " $* " in *" -B "* | *" -b "*) benchmark=1 ;; esac
caption=$(caption_of "$window")
finished=1
if [ -n "$benchmark" ]; then
  echo "benchmark running; waiting for its result (minutes here)" >&2
  started=$SECONDS
  limit=$((SECONDS + ${QUARBLE_BENCH_LIMIT:-900}))
  shown="" shown_at=$SECONDS told_at=$SECONDS
  until [ "$(benchmark_state)" = "done" ]; do
    if [ $SECONDS -ge $limit ] || ! kill -0 "$pid" 2>/dev/null || [ "$(benchmark_state)" = cut ]; then
      echo "no benchmark result; last caption: $caption" >&2
      finished=0
      break
    fi
    # Which phase runs, and for how long: a slow GL's hour shows as such.
    if [ "$caption" != "$shown" ]; then
      echo "  $((SECONDS - started)) s: $caption" >&2
      shown=$caption shown_at=$SECONDS told_at=$SECONDS
    elif [ $((SECONDS - told_at)) -ge 30 ]; then
      echo "  $((SECONDS - started)) s: $caption (for $((SECONDS - shown_at)) s)" >&2
      told_at=$SECONDS
    fi
    sleep 0.5
    caption=$(caption_of "$window")
  done
  if [ "$finished" -eq 1 ]; then
    # The result overlay comes with the frame after the figures: a few
    # frames at the pace just measured before the screenshot is taken; the
    # caption then shows the result too.
    sleep "$(frames_time 3)"
    caption=$(caption_of "$window")
    echo "  $((SECONDS - started)) s: $caption" >&2
  fi
else
  sleep 2
fi

echo "caption: $caption"
cpu=$(quarble_cpu_seconds "$pid")
[ -n "$cpu" ] && echo "cpu time: $cpu s"
[ -n "${QUARBLE_RESULT_LINES:-}" ] && cp "$out" "$QUARBLE_RESULT_LINES"
if [ -s "$out" ]; then
  echo "result lines:"
  sed 's/^/  /' "$out"
fi
shot="${QUARBLE_SHOT:-$shots/quarble-$(date +%Y%m%d-%H%M%S).png}"
# import waits for a click when it cannot find the window: never for long.
timeout 30 import -window "$window" "$shot" 2>/dev/null && echo "screenshot: $shot"

xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key --window "$window" Escape 2>/dev/null
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && xdotool key Escape 2>/dev/null
for _ in $(seq 1 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "the program did not end on Esc; stopping it" >&2
  kill "$pid" 2>/dev/null
fi
wait "$pid"
rc=$?
# The Esc's release can miss: a program on a fast GL keeps the server busy,
# and it ends, its window gone, between the press and the release. The key
# then stays down and repeats into the next program's window, which ends
# at once (seen with Mesa's null driver: every later run cut short).
xdotool keyup Escape 2>/dev/null || true
pid=""
echo "exit code: $rc"
if [ "$rc" -ne 0 ] || [ "$finished" -ne 1 ]; then
  failed "the run failed (exit code $rc$([ "$finished" -eq 1 ] || echo ", no benchmark result"))"
  exit 1
fi
