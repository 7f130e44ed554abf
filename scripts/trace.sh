#!/usr/bin/env bash
# trace.sh [--frames N] [--out DIR]
# trace.sh --check DIR [--driver llvmpipe|softpipe]
# Records the workload as apitrace traces, for a GL driver's CI to replay:
# one trace for each scene the long benchmark times, N frames each (default
# 3), of the off-screen program (quarble-offscreen: EGL, no X server) with
# the keys that set the scene up as the phase does:
#   quarble-dl-tristrips.trace       display lists, one light (the first
#                                    phase, and the short benchmark's scene)
#   quarble-va-triangles.trace       vertex arrays ("v")
#   quarble-spheremap-4lights.trace  display lists, four lights, the checker
#                                    by sphere mapping ("LLLtt")
# Recorded on Mesa's llvmpipe, each trace is replayed with eglretrace, as
# Mesa's trace replayer replays it, on llvmpipe, where its last frame must
# be the program's own last frame pixel for pixel, and on softpipe. Each
# last frame's checksum (the MD5 of its picture's pixels, as Mesa's
# replayer makes it) goes to traces.yml beside the traces, in the layout of
# Mesa's traces files, for the devices gl-vmware-llvmpipe and
# gl-vmware-softpipe. Prints each trace's size and checksums.
# DIR: --out, else QUARBLE_TRACE_OUT, else build/trace; every file in it
# appears whole or not at all.
# --check DIR: replays each trace DIR/traces.yml names on the driver
# (default llvmpipe) and compares its last frame's checksum with the file's:
# status 0 when all match, 1 when one differs or does not replay.
# Status 2: bad arguments. Installs apitrace where it is missing (setup.sh).
set -euo pipefail
# shellcheck source=env.sh
source "$(dirname "$0")/env.sh"
quarble_answer_help "$0" "${1:-}"

usage_error() {
  echo "trace.sh: $*" >&2
  quarble_usage "$0" | sed -n '1,2p' >&2
  exit 2
}

frames=3
out=""
check=""
driver=llvmpipe
driver_given=""
while [ $# -gt 0 ]; do
  case "$1" in
    --frames)
      [ $# -ge 2 ] || usage_error "--frames needs a value"
      [[ "$2" =~ ^[1-9][0-9]?$ ]] || usage_error "--frames takes a whole number from 1 to 99"
      frames=$2
      shift 2 ;;
    --out)
      [ -n "${2:-}" ] || usage_error "--out needs a folder"
      out=$2
      shift 2 ;;
    --check)
      [ -n "${2:-}" ] || usage_error "--check needs the folder of the traces"
      check=$2
      shift 2 ;;
    --driver)
      [ $# -ge 2 ] || usage_error "--driver needs a value"
      case "$2" in
        llvmpipe | softpipe) driver=$2 ;;
        *) usage_error "--driver takes llvmpipe or softpipe" ;;
      esac
      driver_given=1
      shift 2 ;;
    *) usage_error "unknown argument '$1'" ;;
  esac
done
if [ -n "$check" ]; then
  [ -z "$out" ] || usage_error "--check and --out do not go together"
else
  [ -z "$driver_given" ] || usage_error "--driver goes with --check"
fi

helper="$QUARBLE_ROOT/scripts/trace-expectations.py"
# Mesa's names for its software GLs in its traces files: llvmpipe's is
# gl-vmware-llvmpipe; softpipe, which Mesa's CI replays no traces on, gets
# the same form.
device_of() {
  echo "gl-vmware-$1"
}

# on_driver NAME: the command prefix, in gl_env, that runs a program on
# Mesa's software GL, the driver NAME, whatever GPU the machine has, on EGL's
# surfaceless platform (waffle's name for it is eglretrace's), with no
# display. (A prefix rather than a function: the child started with it must
# be a program of its own, so that an interrupted run ends it.)
on_driver() {
  gl_env=(env -u DISPLAY -u WAYLAND_DISPLAY LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER="$1"
          EGL_PLATFORM=surfaceless WAFFLE_PLATFORM=surfaceless_egl)
}

# last_frame_call TRACE: the call that ends the trace's last frame, found as
# Mesa's replayer finds it; nothing when the trace marks no frames.
last_frame_call() {
  apitrace dump --calls=frame "$1" | awk '$1 ~ /^[0-9]+$/ { call = $1 } END { if (call != "") print call }'
}

frame_count() {
  apitrace dump --calls=frame "$1" | awk '$1 ~ /^[0-9]+$/ { n++ } END { print n + 0 }'
}

# replay DRIVER TRACE CALL FOLDER: the picture of CALL's frame replayed on
# DRIVER, written into FOLDER, its path in picture. Fails, with the
# replayer's last lines, when the replay fails, reports a GL error or writes
# nothing. (Results go to variables, not to standard output: a program
# started inside $(...) would outlive an interrupted script.)
replay() {
  local name=$1 trace=$2 call=$3 folder=$4 rc=0
  mkdir -p "$folder"
  on_driver "$name"
  quarble_run_child "${gl_env[@]}" timeout 600 eglretrace --headless --snapshot="$call" \
    --snapshot-prefix="$folder/$(basename "$trace")-" "$trace" \
    </dev/null >"$folder/replay.log" 2>&1 || rc=$?
  picture=$(find "$folder" -maxdepth 1 -name "$(basename "$trace")-*.png" | head -n 1)
  if [ "$rc" -ne 0 ] || [ -z "$picture" ]; then
    echo "trace.sh: $(basename "$trace") did not replay on $name (eglretrace status $rc)" >&2
    quarble_tail_errors "$folder/replay.log" "the replayer's output"
    return 1
  fi
  if grep -q 'glGetError' "$folder/replay.log"; then
    echo "trace.sh: $(basename "$trace") replayed on $name with GL errors:" >&2
    grep 'glGetError' "$folder/replay.log" | head -n 5 | sed 's/^/  | /' >&2
    return 1
  fi
}

# gl_of DRIVER TRACE CALL FOLDER: the GL that replays TRACE on DRIVER, its
# renderer and version strings in one line, in found_gl; fails when Mesa
# answered with another driver than the one named.
gl_of() {
  local name=$1 trace=$2 call=$3 folder=$4 rc=0 strings
  mkdir -p "$folder"
  on_driver "$name"
  quarble_run_child "${gl_env[@]}" timeout 600 eglretrace --headless --dump-state="$call" \
    --dump-format=json "$trace" </dev/null >"$folder/state.json" 2>"$folder/state.log" || rc=$?
  if [ "$rc" -ne 0 ] || ! strings=$(/usr/bin/python3 "$helper" renderer "$folder/state.json"); then
    echo "trace.sh: the replayer's GL state could not be read on $name (status $rc)" >&2
    quarble_tail_errors "$folder/state.log" "the replayer's output"
    return 1
  fi
  rm -f "$folder/state.json"
  if [[ "$strings" != "$name"* ]]; then
    echo "trace.sh: GALLIUM_DRIVER=$name, but the replayer's GL is $(head -n 1 <<<"$strings")" >&2
    return 1
  fi
  found_gl="$(sed -n 1p <<<"$strings"), $(sed -n 2p <<<"$strings")"
}

"$QUARBLE_ROOT/scripts/setup.sh" native trace
command -v eglretrace >/dev/null 2>&1 || {
  echo "trace.sh: ${missing_tool:-eglretrace} is not installed (Debian's apitrace)" >&2
  exit 1
}

work=""
quarble_trap_exit
# shellcheck disable=SC2016  # expanded when the hook runs, at the exit
QUARBLE_EXIT_HOOK='[ -z "$work" ] || rm -rf "$work"'

if [ -n "$check" ]; then
  [ -f "$check/traces.yml" ] || { echo "trace.sh: $check/traces.yml does not exist" >&2; exit 1; }
  work=$(mktemp -d)
  device=$(device_of "$driver")
  mapfile -t expected < <(/usr/bin/python3 "$helper" expected "$check/traces.yml" "$device")
  if [ ${#expected[@]} -eq 0 ]; then
    echo "trace.sh: $check/traces.yml holds no checksum for $device" >&2
    exit 1
  fi
  made_on=$(sed -n "s/^# $device: //p" "$check/traces.yml" | head -n 1)
  status=0
  gl=""
  for line in "${expected[@]}"; do
    trace=${line% *}
    want=${line##* }
    path="$check/$trace"
    name=$(basename "$trace")
    if [ ! -f "$path" ]; then
      echo "$name: missing ($path)"
      status=1
      continue
    fi
    call=$(last_frame_call "$path")
    if [ -z "$call" ]; then
      echo "$name: marks no frame, so it has no last frame to check"
      status=1
      continue
    fi
    if [ -z "$gl" ]; then
      gl_of "$driver" "$path" "$call" "$work/state" || exit 1
      gl=$found_gl
      echo "replaying on $gl"
    fi
    if ! replay "$driver" "$path" "$call" "$work/${name%.trace}"; then
      echo "$name: did not replay"
      status=1
      continue
    fi
    got=$(/usr/bin/python3 "$helper" checksum "$picture")
    if [ "$got" = "$want" ]; then
      echo "$name: $got, as expected"
    else
      echo "$name: $got, expected $want: its last frame differs"
      status=1
    fi
  done
  if [ "$status" -ne 0 ] && [ -n "$made_on" ]; then
    echo "(the expected checksums were made on $made_on; a driver's pictures change" \
         "between Mesa versions, so compare with the same Mesa)"
  fi
  exit "$status"
fi

out=${out:-${QUARBLE_TRACE_OUT:-$QUARBLE_BUILD/trace}}
mkdir -p "$out"
echo "building the off-screen program" >&2
quarble_build_native keep >&2
exe="$QUARBLE_BUILD/linux/quarble-offscreen"
[ -x "$exe" ] || {
  echo "trace.sh: $exe was not built (it needs libegl-dev and libpng-dev)" >&2
  exit 1
}
# The work folder sits in the output folder, so that each finished file is
# put in place by a rename.
work=$(mktemp -d "$out/.trace.XXXXXX")

# Each trace's name and the keys that set its scene up.
traces=(quarble-dl-tristrips quarble-va-triangles quarble-spheremap-4lights)
declare -A keys=([quarble-dl-tristrips]="" [quarble-va-triangles]="v"
                 [quarble-spheremap-4lights]="LLLtt")
drivers=(llvmpipe softpipe)
declare -A gl=()
entries=()
for name in "${traces[@]}"; do
  trace="$work/$name.trace"
  echo "recording $name: $frames frames, keys '${keys[$name]}'" >&2
  rc=0
  on_driver llvmpipe
  quarble_run_child "${gl_env[@]}" apitrace trace --api egl --output "$trace" \
    "$exe" --frames "$frames" --keys "${keys[$name]}" --png "$work/$name-program.png" \
    --time-limit 300 </dev/null >"$work/$name-record.log" 2>&1 || rc=$?
  if [ "$rc" -ne 0 ] || [ ! -s "$trace" ]; then
    echo "trace.sh: recording $name failed (status $rc)" >&2
    quarble_tail_errors "$work/$name-record.log" "the recording's output"
    exit 1
  fi
  marked=$(frame_count "$trace")
  if [ "$marked" -ne "$frames" ]; then
    echo "trace.sh: $name marks $marked frames, not $frames: the program's frame ends" \
         "(glFrameTerminatorGREMEDY) did not reach the trace" >&2
    exit 1
  fi
  call=$(last_frame_call "$trace")
  # The program puts the origin at the top where the GL lets it; a
  # replayer reads the framebuffer bottom row first, so that its picture of
  # such a trace stands upside down against the program's own.
  # (grep -c reads to the end: a grep that stopped early would fail the
  # dump with a broken pipe.)
  flip=()
  apitrace dump --calls=0-999 "$trace" | grep -c 'glClipControl(origin = GL_UPPER_LEFT' >/dev/null &&
    flip=(--flip)
  for d in "${drivers[@]}"; do
    if [ -z "${gl[$d]:-}" ]; then
      gl_of "$d" "$trace" "$call" "$work/state-$d" || exit 1
      gl[$d]=$found_gl
    fi
    replay "$d" "$trace" "$call" "$work/$name-$d" || exit 1
    if [ "$d" = llvmpipe ] &&
       ! why=$(/usr/bin/python3 "$helper" same "$picture" "$work/$name-program.png" ${flip[@]+"${flip[@]}"}); then
      echo "trace.sh: $name does not replay to the program's own last frame on llvmpipe ($why)" >&2
      exit 1
    fi
    entries+=("$name.trace $(device_of "$d") $(/usr/bin/python3 "$helper" checksum "$picture")")
  done
done

version=$("$exe" --version | head -n 1)
comments=(--comment "Quarble's workload, recorded by scripts/trace.sh: $version,"
          --comment "$frames frames a trace, recorded on llvmpipe, $(date -u +%Y-%m-%d)."
          --comment "A checksum is the MD5 of the last frame's picture as eglretrace writes it,"
          --comment "as Mesa's trace replayer makes it; it holds for the Mesa named here."
          --comment "$(device_of llvmpipe): ${gl[llvmpipe]}"
          --comment "$(device_of softpipe): ${gl[softpipe]}")
for name in "${traces[@]}"; do
  mv -f "$work/$name.trace" "$out/$name.trace"
done
printf '%s\n' "${entries[@]}" |
  /usr/bin/python3 "$helper" write "$out/traces.yml" "${comments[@]}"

total=0
echo "traces in $out:"
for name in "${traces[@]}"; do
  size=$(stat -c %s "$out/$name.trace")
  total=$((total + size))
  awk -v n="$name.trace" -v s="$size" -v f="$frames" \
    'BEGIN { printf "  %-33s %8.1f MiB (%d bytes), %d frames\n", n, s / 1048576, s, f }'
done
awk -v s="$total" 'BEGIN { printf "  %-33s %8.1f MiB (%d bytes)\n", "together", s / 1048576, s }'
echo "last frames' checksums (traces.yml):"
for line in "${entries[@]}"; do
  read -r trace device sum <<<"$line"
  printf '  %-33s %-20s %s\n' "$trace" "$device" "$sum"
done
echo "  llvmpipe: ${gl[llvmpipe]}"
echo "  softpipe: ${gl[softpipe]}"
