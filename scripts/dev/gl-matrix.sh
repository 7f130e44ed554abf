#!/usr/bin/env bash
# gl-matrix.sh [ROUNDS]: the long benchmark (-B, as a user types it, its
# picture checked first: the null GL's differs, as it must) of every
# program here on every GL here, on a display that paces its swaps at 60 Hz
# and on one that does not, in fresh processes; then where a null-GL frame's
# instructions go. Not a test: a figure of this machine, for the docs.
#
#   programs  the X11 program, the off-screen program, the 64-bit Windows
#             build under 64-bit Wine and, where this kernel runs 32-bit
#             code, the 32-bit one under 32-bit Wine
#   GLs       Mesa's llvmpipe and softpipe, and its null driver
#             (GALLIUM_NOOP=1 GALLIUM_THREAD=0: the GL's own code, nothing
#             drawn; without its threaded context, whose upload buffers
#             the null driver never frees)
#   pacing    unpaced (the program as it is), paced (the test GL layer,
#             QUARBLE_GL_SWAP=paced: each swap waits for a 60 Hz boundary
#             until the program sets interval 0) and, on the null GL, paced
#             with --vsync (the driver's interval kept). The off-screen
#             program never swaps: it runs unpaced only.
#
# ROUNDS (default 3) rounds, each every cell once, in turned order every
# other round, so that a drift in the machine falls on all alike; each run
# starts once the machine is quiet (1-minute load average below
# QUARBLE_QUIET_LOAD, default 0.5, waiting at most QUARBLE_QUIET_WAIT
# seconds). The runs go to QUARBLE_MATRIX_OUT (default build/gl-matrix)
# /runs.jsonl, started afresh; then the table (gl-matrix-table.py): each
# cell's median score, spread and phase durations.
#
# Then, with valgrind (Debian's valgrind; said and skipped without it), the
# X11 program's long benchmark on the null GL under callgrind, dumped at
# each timed phase's start and end: each phase's instructions a frame, the
# program's own functions against the GL's (gl-matrix-table.py --callgrind).
# QUARBLE_MATRIX_CALLGRIND=0 skips it. QUARBLE_MATRIX_PROGRAMS and
# QUARBLE_MATRIX_GLS narrow the matrix to some of its programs and GLs
# (names as above, x11 offscreen win64 win32, llvmpipe softpipe null).
set -euo pipefail
# shellcheck source=../env.sh
source "$(dirname "$0")/../env.sh"
quarble_answer_help "$0" "${1:-}"

rounds=${1:-3}
[[ "$rounds" =~ ^[1-9][0-9]?$ ]] || { echo "ROUNDS: 1 to 99" >&2; exit 2; }
out=${QUARBLE_MATRIX_OUT:-$QUARBLE_BUILD/gl-matrix}
mkdir -p "$out"
saved="$out/runs.jsonl"
table="$QUARBLE_ROOT/scripts/dev/gl-matrix-table.py"
results="$QUARBLE_ROOT/scripts/results.py"

"$QUARBLE_ROOT/scripts/setup.sh" native windows
quarble_pick_arch
echo "building (with the tests: the GL layer is one of them)" >&2
quarble_build_native ON >/dev/null
programs=(x11 offscreen win64)
quarble_build win64 ON >/dev/null
if quarble_runs_win32; then
  quarble_build win32 ON >/dev/null
  programs+=(win32)
fi
gls=(llvmpipe softpipe null)
# only NAME LIST WORDS...: the WORDS the caller's LIST (if any) names, in order.
only() {
  local name=$1 list=$2 word kept=()
  shift 2
  [ -n "$list" ] || { echo "$@"; return; }
  for word in $list; do
    case " $* " in
      *" $word "*) kept+=("$word") ;;
      *) echo "$name: no '$word' here (only: $*)" >&2; exit 2 ;;
    esac
  done
  echo "${kept[@]}"
}
chosen=$(only QUARBLE_MATRIX_PROGRAMS "${QUARBLE_MATRIX_PROGRAMS:-}" "${programs[@]}")
read -r -a programs <<<"$chosen"
chosen=$(only QUARBLE_MATRIX_GLS "${QUARBLE_MATRIX_GLS:-}" "${gls[@]}")
read -r -a gls <<<"$chosen"
: >"$saved"
echo "$(date -u '+%Y-%m-%d %H:%M UTC'): ${programs[*]} × ${gls[*]}, $rounds rounds, saved to $saved" >&2

# gl_env GL: the environment that makes Mesa run GL.
gl_env() {
  case "$1" in
    llvmpipe | softpipe) echo "GALLIUM_DRIVER=$1" ;;
    null) echo GALLIUM_NOOP=1 GALLIUM_THREAD=0 ;;
  esac
}

# pacings PROGRAM GL: the pacings a cell of PROGRAM and GL is run with.
pacings() {
  if [ "$1" = offscreen ]; then
    echo unpaced
  elif [ "$2" = null ]; then
    echo unpaced paced vsync
  else
    echo unpaced paced
  fi
}

# runner PROGRAM PACING WORK: the script that runs PROGRAM headless, then
# the program (set up in WORK for the layer where PACING needs it).
runner() {
  local program=$1 pacing=$2 work=$3
  case "$program" in
    offscreen)
      echo "$QUARBLE_ROOT/scripts/offscreen-run.sh"
      echo "$QUARBLE_BUILD/linux/quarble-offscreen" ;;
    x11)
      echo "$QUARBLE_ROOT/scripts/headless-run.sh"
      if [ "$pacing" = unpaced ]; then
        echo "$QUARBLE_BUILD/linux/quarble"
      else
        # The layer goes into the program alone, not into the script's tools.
        mkdir -p "$work/x11"
        printf '#!/bin/sh\nLD_PRELOAD=%s exec %s "$@"\n' \
          "$QUARBLE_BUILD/linux/tests/fault_gl/libquarble_fault_gl.so" \
          "$QUARBLE_BUILD/linux/quarble" >"$work/x11/quarble"
        chmod +x "$work/x11/quarble"
        echo "$work/x11/quarble"
      fi ;;
    win32 | win64)
      echo "$QUARBLE_ROOT/scripts/headless-run.sh"
      if [ "$pacing" = unpaced ]; then
        echo "$QUARBLE_BUILD/$program/quarble.exe"
      else
        # Windows loads an opengl32.dll beside the program before its own.
        mkdir -p "$work/$program"
        cp "$QUARBLE_BUILD/$program/quarble.exe" "$work/$program/quarble.exe"
        cp "$QUARBLE_BUILD/$program/tests/fault_gl/opengl32.dll" "$work/$program/opengl32.dll"
        echo "$work/$program/quarble.exe"
      fi ;;
  esac
}

# cell PROGRAM GL PACING WORK: one fresh run of the long benchmark, saved.
cell() {
  local program=$1 gl=$2 pacing=$3 work=$4 label="$1 $2 $3" rc=0 start before wine=""
  local env_args switches=(-B --validate) run
  read -r -a env_args <<<"$(gl_env "$gl")"
  [ "$pacing" = unpaced ] || env_args+=(QUARBLE_GL_SWAP=paced)
  [ "$pacing" = vsync ] && switches+=(--vsync)
  case "$program" in
    win32 | win64)
      wine=$("$QUARBLE_WINE" --version 2>/dev/null || echo unknown)
      [ "$pacing" = unpaced ] || env_args+=("WINEDLLOVERRIDES=$WINEDLLOVERRIDES;opengl32=n,b") ;;
  esac
  mapfile -t run < <(runner "$program" "$pacing" "$work")
  quarble_wait_quiet
  before=$(quarble_load_now)
  start=$(date -u +%Y-%m-%dT%H:%M:%SZ)
  echo "$label (load average $before)" >&2
  : >"$work/result.txt"
  # In the work folder: a picture check that differs (the null GL's) leaves
  # its pictures in the working folder.
  (cd "$work" && env "${env_args[@]}" QUARBLE_RESULT_LINES="$work/result.txt" \
    QUARBLE_SHOTS="$work/shots" QUARBLE_BENCH_LIMIT=1800 "${run[@]}" "${switches[@]}") \
    >"$work/run.txt" 2>&1 || rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "  failed (exit status $rc): $(grep -v "frame times us" "$work/run.txt" | tail -n 12)" >&2
    return 0
  fi
  env "${env_args[@]}" "$results" record --label="$label" --switches="${switches[*]}" \
    --wine="$wine" --start="$start" --load-before="$before" --load-after="$(quarble_load_now)" \
    --cpu-time="$(sed -n 's/^cpu time: \(.*\) s$/\1/p' "$work/run.txt")" \
    <"$work/result.txt" >>"$saved" || echo "  no result to save" >&2
  grep -E '^[0-9.e+]+ (Display|Vertex|SphereMap)' "$work/result.txt" | tr -d '\r' | sed 's/^/  /' >&2 || true
}

# program_round PROGRAM ORDER: every cell of PROGRAM once, the GLs in ORDER
# (forward or back), on a display and a Wine server of its own.
program_round() {
  local program=$1 order=$2
  (
    quarble_trap_exit
    local work gl pacing list=("${gls[@]}")
    work=$(mktemp -d)
    # shellcheck disable=SC2016  # expanded when the hook runs, at the exit
    QUARBLE_EXIT_HOOK='rm -rf "$work"'
    if [ "$order" = back ]; then
      local i
      list=()
      for ((i = ${#gls[@]} - 1; i >= 0; i--)); do list+=("${gls[i]}"); done
    fi
    [ "$program" = offscreen ] || quarble_private_display 2>/dev/null
    case "$program" in
      win32 | win64)
        quarble_use_arch "$program"
        quarble_start_wine
        quarble_pin_heap ;;
    esac
    for gl in "${list[@]}"; do
      for pacing in $(pacings "$program" "$gl"); do
        cell "$program" "$gl" "$pacing" "$work"
      done
    done
  )
}

for round in $(seq 1 "$rounds"); do
  echo "round $round of $rounds" >&2
  if [ $((round % 2)) -eq 1 ]; then
    for program in "${programs[@]}"; do program_round "$program" forward; done
  else
    for ((i = ${#programs[@]} - 1; i >= 0; i--)); do program_round "${programs[i]}" back; done
  fi
done

# callgrind_shares: the X11 program's long benchmark on the null GL under
# callgrind, a dump at each timed phase's start (BeginPhaseRecord) and end
# (SetPhaseElapsed), so that the timed frames of each phase are a dump of
# their own, set-up and settling outside them.
callgrind_shares() {
  (
    quarble_trap_exit
    quarble_private_display 2>/dev/null
    local dir="$out/callgrind" wrapper
    rm -rf "$dir"
    mkdir -p "$dir"
    wrapper="$dir/quarble"
    # The names match C++ signatures, hence the stars; each dump names its
    # objects in full (compressed names would refer back to earlier dumps).
    printf '#!/bin/sh\nexec valgrind --tool=callgrind --callgrind-out-file=%s --compress-strings=no \\\n  "--dump-before=BeginPhaseRecord*" "--dump-before=SetPhaseElapsed*" %s "$@"\n' \
      "$dir/callgrind.out" "$QUARBLE_BUILD/linux/quarble" >"$wrapper"
    chmod +x "$wrapper"
    quarble_wait_quiet
    echo "the X11 program on the null GL under callgrind (some minutes)" >&2
    : >"$dir/result.txt"
    GALLIUM_NOOP=1 GALLIUM_THREAD=0 QUARBLE_RESULT_LINES="$dir/result.txt" QUARBLE_SHOTS="$dir" \
      QUARBLE_BENCH_LIMIT=3600 "$QUARBLE_ROOT/scripts/headless-run.sh" "$wrapper" -B \
      >"$dir/run.txt" 2>&1 || { echo "  the run under callgrind failed: $(tail -n 5 "$dir/run.txt")" >&2; return 0; }
    rm -f "$wrapper"
  )
}

echo
"$table" "$saved"
if [ "${QUARBLE_MATRIX_CALLGRIND:-1}" = 0 ]; then
  :
elif ! command -v valgrind >/dev/null; then
  echo "no valgrind here (Debian's valgrind): the program's share of a frame is left out" >&2
else
  callgrind_shares
  echo
  "$table" --callgrind "$out/callgrind"
fi
