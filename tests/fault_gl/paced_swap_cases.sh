#!/usr/bin/env bash
# paced_swap_cases.sh PROGRAM LAYER: the program's short benchmark on a
# display that paces swaps at 60 Hz (the layer's QUARBLE_GL_SWAP), on the
# null GL (GALLIUM_NOOP=1), whose frames take well under a millisecond
# here, so that a frame of a refresh period can only be the pacing's.
# PROGRAM is the X11 program (the layer preloaded) or quarble.exe (under
# Wine: the layer as the opengl32.dll beside a copy of the program).
# - paced: the program asks for interval 0 and escapes the pacing;
# - paced, --vsync: the driver's interval 1 is kept, every frame lasts a
#   refresh period and the score is 60 frames a second's;
# - ignores-interval: the GL keeps interval 1 whatever is asked, and the
#   header says it was refused.
# Needs DISPLAY (and for the Windows program the Wine that test.sh sets up).
set -euo pipefail
program=$1
layer=$2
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

if [[ "$program" == *.exe ]]; then
  mkdir "$work/exe"
  cp "$program" "$work/exe/quarble.exe"
  cp "$layer" "$work/exe/opengl32.dll"
fi

# run MODE SWITCHES...: the benchmark's standard output in $work/out, once
# its frame record is written; the program is then stopped.
run() {
  local mode=$1
  shift
  : >"$work/raw"
  case "$program" in
    *.exe)
      (cd "$work/exe" && QUARBLE_GL_SWAP=$mode GALLIUM_NOOP=1 \
        WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-};opengl32=n,b" \
        exec "${QUARBLE_WINE:-wine}" ./quarble.exe -q -b "$@") </dev/null >"$work/raw" 2>"$work/err" &
      ;;
    *)
      (QUARBLE_GL_SWAP=$mode GALLIUM_NOOP=1 LD_PRELOAD="$layer" exec "$program" -q -b "$@") \
        </dev/null >"$work/raw" 2>"$work/err" &
      ;;
  esac
  pid=$!
  local limit=$((SECONDS + 120))
  until tr -d '\r' <"$work/raw" >"$work/out" && grep -q '^# frames | phase: ' "$work/out"; do
    kill -0 "$pid" 2>/dev/null || fail "$mode $*: ended: $(cat "$work/out" "$work/err")"
    [ $SECONDS -lt $limit ] || fail "$mode $*: no frame record in 120 s: $(cat "$work/out")"
    sleep 0.2
  done
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
}

# between VALUE LOW HIGH: VALUE is a number from LOW to HIGH.
between() {
  [[ "$1" =~ ^[0-9]+$ ]] && [ "$1" -ge "$2" ] && [ "$1" -le "$3" ]
}

# The median frame, in microseconds, and the score in hundredths.
median_us() {
  sed -n 's/^# frames | .* | median: \([0-9]*\)\.\([0-9]*\) ms | .*/\1\2/p' "$work/out" |
    sed 's/^0*//'
}
score_centi() {
  sed -n 's/^\([0-9]*\)\.\([0-9]\{2\}\) Quarble Marks (M Tri\/Sec)$/\1\2/p' "$work/out" |
    sed 's/^0*//'
}

# A refresh period is 16,667 us; 60 frames a second of 121,024 triangles
# score 7.26 M Tri/Sec.
expect_paced() {
  local what=$1 median score
  median=$(median_us)
  score=$(score_centi)
  between "$median" 16500 16850 ||
    fail "$what: median frame ${median:-none} us, not a refresh period: $(cat "$work/out")"
  between "$score" 718 734 ||
    fail "$what: score ${score:-none} hundredths, not 60 frames a second's: $(cat "$work/out")"
  grep -q "^# frame notes | phase: .* | paced by the display: frames of 16\.6[0-9]* ms, a 60 Hz refresh's period" \
    "$work/out" || fail "$what: the record names no pacing: $(grep '^# frame' "$work/out" | grep -v 'times us')"
}

# The unpaced null GL's frames take microseconds: the phase is timed in
# rounds until it has lasted 2 s, and its figure is every frame over that
# time. Held here against the record's own totals (within 1 %, the figure's
# three digits included) and against this script's clock: the phase's fine
# time lies inside the run as timed from outside, and lasts at least 1.6 s.
expect_whole_phase() {
  local what=$1 outside_ms=$2 verdict
  verdict=$(awk -v outside="$outside_ms" '
    /^[0-9.e+]+ Quarble Marks \(M Tri\/Sec\)$/ { figure = $1 }
    /^# frame notes \| .* \| timed in [0-9]+ rounds of / {
      if (match($0, /: [0-9]+ frames in [0-9.]+ ms on the fine clock/)) {
        split(substr($0, RSTART + 2, RLENGTH - 2), w, " "); frames = w[1]; ms = w[4]
      }
    }
    END {
      if (!figure || !frames) { print "no figure or no rounds"; exit }
      rate = frames / (ms / 1000) * 121024 / 1e6
      if (figure < rate * 0.99 || figure > rate * 1.01) print "figure " figure ", frames over time " rate
      else if (ms < 1600) print "phase of " ms " ms"
      else if (ms > outside) print "phase of " ms " ms in a run of " outside " ms"
      else print "ok"
    }' "$work/out")
  [ "$verdict" = ok ] || fail "$what: $verdict: $(grep -v 'times us' "$work/out")"
}

started=$(date +%s%N)
run paced
outside_ms=$(( ($(date +%s%N) - started) / 1000000 ))
head -n 1 "$work/out" | grep -q ' | swap interval: 0$' || fail "paced: header: $(head -n 1 "$work/out")"
expect_whole_phase "paced, interval 0" "$outside_ms"
median=$(median_us)
between "$median" 0 8000 ||
  fail "paced, interval 0: median frame ${median:-none} us, held by the display: $(cat "$work/out")"
! grep -q ' | paced by the display: ' "$work/out" || fail "paced, interval 0: named as paced"

run paced --vsync
head -n 1 "$work/out" | grep -q " | swap interval: 1, the driver's (--vsync): " ||
  fail "--vsync: header: $(head -n 1 "$work/out")"
expect_paced "--vsync"

run ignores-interval
head -n 1 "$work/out" | grep -q ' | swap interval: 1, 0 refused: ' ||
  fail "ignores-interval: header: $(head -n 1 "$work/out")"
expect_paced "ignores-interval"
echo "paced swaps: escaped by default, kept with --vsync, a refusal named"
