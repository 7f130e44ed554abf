#!/usr/bin/env bash
# trace_cases.sh PROGRAM CASE: the workload's traces as a driver developer
# meets them (scripts/trace.sh), with no display: short traces recorded from
# PROGRAM (quarble-offscreen), replayed to the checksums written beside
# them, and those checksums held against the program's own last frames; and
# an interrupted recording, which leaves nothing running and no half-made
# file behind.
set -euo pipefail
program=$1
case_name=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
trace="$root/scripts/trace.sh"
tmp=$(mktemp -d)
child=""
cleanup() {
  [ -z "$child" ] || kill -- "-$child" 2>/dev/null || kill "$child" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

names=(quarble-dl-tristrips quarble-va-triangles quarble-spheremap-4lights)

# The processes still running that name the folder, by their command line.
leftovers() {
  local p
  for p in $(pgrep -f . 2>/dev/null); do
    [ "$p" = $$ ] && continue
    { tr '\0' ' ' <"/proc/$p/cmdline"; } 2>/dev/null | grep -qF -- "$1" && echo "$p"
  done
  return 0
}

# md5_of_picture PNG [--flip]: the checksum a replay of the program's frame
# must have, made here from the program's own picture: the MD5 of its RGB
# pixels, top row first (upside down with --flip).
md5_of_picture() {
  /usr/bin/python3 - "$@" <<'PY'
import hashlib, sys
from PIL import Image
image = Image.open(sys.argv[1]).convert("RGB")
if sys.argv[2:] == ["--flip"]:
    image = image.transpose(Image.Transpose.FLIP_TOP_BOTTOM)
print(hashlib.md5(image.tobytes()).hexdigest())
PY
}

case_record_and_check() {
  local out="$tmp/traces" rc=0
  env -u DISPLAY "$trace" --frames 2 --out "$out" >"$tmp/out" 2>"$tmp/err" || rc=$?
  cat "$tmp/out"
  [ "$rc" -eq 0 ] || fail "trace.sh exit $rc: $(cat "$tmp/err")"
  local name
  for name in "${names[@]}"; do
    [ -s "$out/$name.trace" ] || fail "no $name.trace in $out"
    grep -Eq "^  $name\.trace +[0-9.]+ MiB \([0-9]+ bytes\), 2 frames$" "$tmp/out" ||
      fail "the size of $name.trace is not stated"
  done
  [ -z "$(find "$out" -name '.*')" ] || fail "left behind: $(find "$out" -name '.*')"
  # The file as Mesa's replayer reads it: three traces, a checksum each for
  # both devices.
  /usr/bin/python3 - "$out/traces.yml" >"$tmp/expected" <<'PY' || fail "traces.yml: $(cat "$out/traces.yml")"
import re, sys, yaml
document = yaml.safe_load(open(sys.argv[1]))
traces = document["traces"]
assert sorted(traces) == sorted(["quarble-dl-tristrips.trace", "quarble-va-triangles.trace",
                                 "quarble-spheremap-4lights.trace"]), traces
for path, devices in traces.items():
    assert sorted(devices) == ["gl-vmware-llvmpipe", "gl-vmware-softpipe"], devices
    for device, entry in devices.items():
        assert re.fullmatch(r"[0-9a-f]{32}", entry["checksum"]), entry
        print(path, device, entry["checksum"])
PY
  # Each llvmpipe checksum is that of the program's own last frame, drawn
  # here without a tracer: upside down, as a replayer reads a framebuffer
  # that the program draws with the origin at the top.
  local keys
  for name in "${names[@]}"; do
    case "$name" in
      quarble-dl-tristrips) keys="" ;;
      quarble-va-triangles) keys=v ;;
      *) keys=LLLtt ;;
    esac
    env -u DISPLAY LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe \
      "$program" --frames 2 --keys "$keys" --png "$tmp/$name.png" >/dev/null 2>&1 ||
      fail "$program --frames 2 --keys '$keys' failed"
    grep -qx "$name.trace gl-vmware-llvmpipe $(md5_of_picture "$tmp/$name.png" --flip)" "$tmp/expected" ||
      fail "$name: the llvmpipe checksum is not that of the program's last frame: $(cat "$tmp/expected")"
  done
  # The two drivers draw the spheres' edges apart: their checksums differ.
  [ "$(awk '$2 == "gl-vmware-softpipe" { print $3 }' "$tmp/expected" | sort -u)" != \
    "$(awk '$2 == "gl-vmware-llvmpipe" { print $3 }' "$tmp/expected" | sort -u)" ] ||
    fail "softpipe's checksums are llvmpipe's: was softpipe replayed at all?"

  # Replayed on llvmpipe, each trace comes to the checksum beside it.
  rc=0
  env -u DISPLAY "$trace" --check "$out" >"$tmp/check" 2>&1 || rc=$?
  cat "$tmp/check"
  [ "$rc" -eq 0 ] || fail "--check exit $rc"
  [ "$(grep -c ', as expected$' "$tmp/check")" -eq 3 ] || fail "not three traces as expected"
  grep -q '^replaying on llvmpipe' "$tmp/check" || fail "the replaying GL is not named llvmpipe"

  # A checksum that is not the frame's fails the check, naming the trace.
  sed -i '/quarble-spheremap-4lights.trace:/,/checksum/ s/checksum: [0-9a-f]*/checksum: 0123456789abcdef0123456789abcdef/' \
    "$out/traces.yml"
  rc=0
  env -u DISPLAY "$trace" --check "$out" >"$tmp/check" 2>&1 || rc=$?
  [ "$rc" -eq 1 ] || fail "--check of a wrong checksum: exit $rc: $(cat "$tmp/check")"
  grep -q '^quarble-spheremap-4lights.trace: [0-9a-f]*, expected 0123456789abcdef0123456789abcdef:' "$tmp/check" ||
    fail "the wrong checksum is not named: $(cat "$tmp/check")"
  [ "$(grep -c ', as expected$' "$tmp/check")" -eq 2 ] || fail "the others do not pass: $(cat "$tmp/check")"
  [ -z "$(leftovers "$out")" ] || fail "still running: $(leftovers "$out")"
}

case_interrupted() {
  local out="$tmp/cut" rc=0
  mkdir -p "$out"
  # Many frames, so that the recording is still under way when Ctrl-C comes.
  # A process group of its own (job control), as a terminal gives a command:
  # without one a script's background command ignores SIGINT, and Ctrl-C
  # goes to the whole group.
  set -m
  env -u DISPLAY "$trace" --frames 60 --out "$out" >"$tmp/out" 2>"$tmp/err" &
  child=$!
  set +m
  for _ in $(seq 1 600); do
    grep -q '^recording quarble-dl-tristrips' "$tmp/err" && break
    sleep 0.1
  done
  grep -q '^recording quarble-dl-tristrips' "$tmp/err" || fail "no recording began: $(cat "$tmp/err")"
  sleep 0.5
  kill -INT -- "-$child"
  wait "$child" || rc=$?
  child=""
  [ "$rc" -eq 130 ] || fail "exit $rc after Ctrl-C: $(cat "$tmp/err")"
  for _ in $(seq 1 50); do
    [ -z "$(leftovers "$out")" ] && break
    sleep 0.1
  done
  [ -z "$(leftovers "$out")" ] || fail "still running: $(leftovers "$out")"
  [ -z "$(ls -A "$out")" ] || fail "left in $out: $(ls -A "$out")"
}

"case_$case_name"
echo "passed: $case_name"
