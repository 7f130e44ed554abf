#!/usr/bin/env bash
# mangohud_clock.sh PROGRAM: the X11 program's short benchmark under
# MangoHud (Debian's mangohud) with its frame log on: the frame record's
# 500 frame times are held against the log's (mangohud_clock.py). MangoHud
# writes its log when its log's duration ends, so the program runs until
# then. Needs DISPLAY; skipped (status 77) where mangohud is not installed.
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pid=""
cleanup() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

command -v mangohud >/dev/null || { echo "mangohud is not installed: skipped"; exit 77; }
# Long enough for the settle and 500 frames of llvmpipe on a small machine.
duration=60
mkdir "$work/log"
MANGOHUD_CONFIG="autostart_log=1,log_duration=$duration,output_folder=$work/log,log_interval=0,no_display" \
  mangohud --dlsym "$program" -q -b </dev/null >"$work/out" 2>"$work/err" &
pid=$!
limit=$((SECONDS + duration + 30))
log=""
until [ -n "$log" ]; do
  kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$work/out" "$work/err")"
  [ $SECONDS -lt $limit ] || fail "no MangoHud log in $((duration + 30)) s: $(ls "$work/log")"
  sleep 0.5
  log=$(find "$work/log" -name '*.csv' ! -name '*_summary.csv' | head -n 1)
done
# The log is written whole once its time is up; a moment for the last lines.
sleep 1
grep -q '^# frames | phase: Quarble Marks' "$work/out" ||
  fail "no frame record within MangoHud's $duration s: $(cat "$work/out")"
/usr/bin/python3 "$here/mangohud_clock.py" "$work/out" "$log"
