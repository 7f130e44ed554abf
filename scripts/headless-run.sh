#!/usr/bin/env bash
# headless-run.sh EXE [switches]: runs the program on the current (private)
# display as a user would watch it: waits for its window, and for the final
# caption of a benchmark when one was asked for; prints the caption and the
# program's result lines, saves a screenshot, ends it with Esc and prints
# its exit code. Exits 0 only when the program ended with 0 and the asked-for
# benchmark reached its result. Needs DISPLAY, WINEPREFIX and QUARBLE_WINE
# set (env.sh). QUARBLE_SHOT names the screenshot file (default:
# screenshots/ beside EXE); QUARBLE_BENCH_LIMIT caps the wait in seconds.
set -uo pipefail
exe=$1
shift
shots="${QUARBLE_SHOTS:-$(dirname "$exe")/screenshots}"
mkdir -p "$shots"
out=$(mktemp)
pid=""

# The program goes with this script, however it ends.
finish() {
  local rc=$?
  trap - EXIT INT TERM HUP
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  rm -f "$out"
  exit "$rc"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

"$QUARBLE_WINE" "$exe" "$@" </dev/null >"$out" 2>/dev/null &
pid=$!

caption_of() { xprop -id "$1" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'; }

window=""
for _ in $(seq 1 600); do
  window=$(xdotool search --onlyvisible --classname '^quarble\.exe$' 2>/dev/null | head -n 1)
  [ -n "$window" ] && [ -n "$(caption_of "$window")" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "the program's window did not appear" >&2
  wait "$pid"; echo "exit code: $?"
  pid=""
  exit 1
fi

final=""
case " $* " in
  *" -B "*) final='SphereMap DL \(TriStrips\) 4 Lights$' ;;
  *" -b "*) final='Quarble Marks \(M Tri/Sec\)$' ;;
esac
caption=$(caption_of "$window")
finished=1
if [ -n "$final" ]; then
  echo "benchmark running; waiting for its result (minutes here)" >&2
  limit=$((SECONDS + ${QUARBLE_BENCH_LIMIT:-900}))
  until printf '%s' "$caption" | grep -Eq "$final"; do
    if [ $SECONDS -ge $limit ] || ! kill -0 "$pid" 2>/dev/null; then
      echo "no benchmark result; last caption: $caption" >&2
      finished=0
      break
    fi
    sleep 0.5
    caption=$(caption_of "$window")
  done
else
  sleep 2
fi

echo "caption: $caption"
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
pid=""
echo "exit code: $rc"
[ "$rc" -eq 0 ] && [ "$finished" -eq 1 ]
