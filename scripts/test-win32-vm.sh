#!/usr/bin/env bash
# test-win32-vm.sh: runs the 32-bit program where this kernel cannot: in an
# emulated i686 machine (qemu-system-i386, Debian 12 i386, 32-bit Wine,
# Mesa's llvmpipe on Xvfb). Three stages, each in a fresh boot of the guest:
#   image   - the guest's disk from Debian's packages, with its Wine prefix;
#             kept in a cache keyed by its recipe (scripts/vm/), so it is
#             made again only when that changes
#   tests   - each GoogleTest program of build/win32 once, with all its tests
#   program - quarble.exe -q -b --validate: the picture check, its window,
#             the scene in a screenshot, the header and result lines on
#             standard output, Esc ending it with 0
# Builds build/win32 with its tests first. Exit status: 0 all passed, 1 a
# test or check failed, 3 this machine lacks what it takes (said what),
# 4 a stage ran out of time (named). Results stay in build/win32/vm/.
#
# Limits in seconds (the emulator runs the guest many times slower than the
# host, so these are generous): QUARBLE_VM_LIMIT for the whole (3000),
# QUARBLE_VM_IMAGE_LIMIT (1500), QUARBLE_VM_TESTS_LIMIT (1800),
# QUARBLE_VM_PROGRAM_LIMIT (1200). The cache: QUARBLE_VM_CACHE (default
# ${XDG_CACHE_HOME:-~/.cache}/quarble/win32-vm). QUARBLE_VM_STAGES picks
# stages (default "tests program"); QUARBLE_VM_RESULTS the results' folder.
set -euo pipefail
# shellcheck source=env.sh
source "$(dirname "$0")/env.sh"
quarble_answer_help "$0" "${1:-}"
vm="$QUARBLE_ROOT/scripts/vm"
cache="${QUARBLE_VM_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quarble/win32-vm}"
results="${QUARBLE_VM_RESULTS:-$QUARBLE_BUILD/win32/vm}"
overall_end=$((SECONDS + ${QUARBLE_VM_LIMIT:-3000}))

missing=()
for tool in qemu-system-i386 mmdebstrap mkfs.ext4 depmod modinfo cpio gzip convert python3; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "win32 guest: cannot run here, missing: ${missing[*]} (scripts/setup.sh installs them)" >&2
  exit 3
fi

job=""
qemu_pid=""
builder=""
# shellcheck disable=SC2317  # run by quarble_finish through QUARBLE_EXIT_HOOK
cleanup() {
  if [ -n "$qemu_pid" ]; then
    kill "$qemu_pid" 2>/dev/null || true
    wait "$qemu_pid" 2>/dev/null || true
    qemu_pid=""
  fi
  if [ -n "$builder" ]; then
    local tree
    mapfile -t tree < <(quarble_process_tree "$builder")
    kill "${tree[@]}" 2>/dev/null || true
    wait "$builder" 2>/dev/null || true
    builder=""
  fi
  [ -n "$job" ] && rm -rf "$job"
  return 0
}
QUARBLE_EXIT_HOOK=cleanup
quarble_trap_exit

# stage_limit NAME DEFAULT: the stage's own limit, cut to what the whole has left.
stage_limit() {
  local own=$2 left=$((overall_end - SECONDS))
  [ "$left" -lt "$own" ] && own=$left
  if [ "$own" -le 0 ]; then
    echo "win32 guest: stage $1 not started: the overall limit (QUARBLE_VM_LIMIT) is used up" >&2
    exit 4
  fi
  echo "$own"
}

# boot STAGE LIMIT IMAGE JOBDIR SNAPSHOT: one run of the guest with JOBDIR
# shared as its job; killed when it outlives LIMIT seconds.
boot() {
  local stage=$1 limit=$2 image=$3 dir=$4 snapshot=$5 start=$SECONDS
  # timeout as well: the guest must not outlive a script that is killed
  # outright.
  timeout -k 5 "$((limit + 10))" qemu-system-i386 -accel tcg,thread=multi -cpu max,-smap \
    -smp 2 -m 2048 -display none -no-reboot -nic none -monitor none \
    -kernel "$image/vmlinuz" -initrd "$image/initrd.img" \
    -append "console=ttyS0 root=/dev/vda rw quiet panic=-1" \
    -drive "file=$image/root.img,format=raw,if=virtio,snapshot=$snapshot" \
    -virtfs "local,path=$dir,mount_tag=job,security_model=none,id=job" \
    -serial "file:$dir/console.log" </dev/null >"$dir/qemu.log" 2>&1 &
  qemu_pid=$!
  while kill -0 "$qemu_pid" 2>/dev/null; do
    if [ $((SECONDS - start)) -ge "$limit" ]; then
      kill "$qemu_pid" 2>/dev/null || true
      wait "$qemu_pid" 2>/dev/null || true
      qemu_pid=""
      echo "win32 guest: stage $stage ran out of its $limit s; the guest was stopped" >&2
      tail -n 5 "$dir/guest.log" 2>/dev/null | sed 's/^/  guest: /' >&2
      return 4
    fi
    sleep 1
  done
  wait "$qemu_pid" || true
  qemu_pid=""
  echo "win32 guest: stage $stage: $((SECONDS - start)) s" >&2
  if [ ! -f "$dir/job.rc" ]; then
    echo "win32 guest: stage $stage: the guest ended without finishing its job" >&2
    tail -n 15 "$dir/console.log" 2>/dev/null | sed 's/^/  console: /' >&2
    return 1
  fi
}

# new_job: an empty share for the next boot.
new_job() {
  [ -n "$job" ] && rm -rf "$job"
  job=$(mktemp -d "${TMPDIR:-/tmp}/quarble-vm.XXXXXX")
  cp "$vm/guest-common.sh" "$job/"
}

# The image, keyed by its recipe: the scripts that make it and the prefix.
key=$(cat "$vm/image.sh" "$vm/initrd-init" "$vm/guest-init" "$vm/guest-prefix.sh" \
        "$vm/guest-common.sh" | sha256sum | cut -c1-16)
image="$cache/$key"
mkdir -p "$cache"
exec 9>"$cache/lock"
if ! flock -w "$(stage_limit image "${QUARBLE_VM_IMAGE_LIMIT:-1500}")" 9; then
  echo "win32 guest: stage image: another run holds $cache/lock" >&2
  exit 4
fi
if [ ! -f "$image/ready" ]; then
  echo "win32 guest: making the guest image (once; minutes)" >&2
  start=$SECONDS
  limit=$(stage_limit image "${QUARBLE_VM_IMAGE_LIMIT:-1500}")
  rm -rf "$image.new"
  mkdir -p "$image.new"
  timeout -k 10 "$limit" "$vm/image.sh" "$image.new" >"$image.new/build.log" 2>&1 &
  builder=$!
  rc=0
  wait "$builder" || rc=$?
  builder=""
  if [ "$rc" -ne 0 ]; then
    [ "$rc" -eq 124 ] && echo "win32 guest: stage image ran out of its $limit s" >&2
    echo "win32 guest: stage image: making the root filesystem failed (status $rc):" >&2
    tail -n 15 "$image.new/build.log" | sed 's/^/  /' >&2
    [ "$rc" -eq 124 ] && exit 4
    exit 1
  fi
  echo "win32 guest: stage image: root filesystem in $((SECONDS - start)) s" >&2
  new_job
  cp "$vm/guest-prefix.sh" "$job/job.sh"
  limit=$(stage_limit prefix $((limit - (SECONDS - start))))
  boot prefix "$limit" "$image.new" "$job" off
  if [ "$(cat "$job/job.rc")" != 0 ]; then
    echo "win32 guest: stage image: making the Wine prefix failed:" >&2
    tail -n 15 "$job/guest.log" | sed 's/^/  /' >&2
    exit 1
  fi
  echo "$((SECONDS - start))" >"$image.new/seconds"
  touch "$image.new/ready"
  # Older recipes' images go: each is a few GiB.
  for old in "$cache"/*/; do
    [ "${old%/}" = "$image.new" ] || rm -rf "$old"
  done
  mv "$image.new" "$image"
  echo "win32 guest: stage image: $((SECONDS - start)) s in all" >&2
else
  echo "win32 guest: stage image: cached ($image)" >&2
fi
exec 9>&-

echo "win32 guest: building the 32-bit program and its tests" >&2
quarble_build win32 ON
rm -rf "$results"
mkdir -p "$results"

# share_build: the programs the guest runs.
share_build() {
  mkdir -p "$job/bin/tests" "$job/out"
  cp "$QUARBLE_BUILD/win32/quarble.exe" "$job/bin/"
  cp "$QUARBLE_BUILD/win32/tests/"test_*.exe "$job/bin/tests/"
  cp "$vm/guest-run.sh" "$job/"
}

# run_stage STAGE LIMIT: one boot for the stage, its results copied to
# $results. The emulator has crashed the guest's kernel now and then (a
# panic in its memory allocator, different places each time): such a run
# is made once more, and says so.
run_stage() {
  local stage=$1 limit try rc
  for try in 1 2; do
    new_job
    share_build
    limit=$(stage_limit "$stage" "$2") || return 4
    # One program may take most of the stage, not all: its report must come back.
    echo $((limit * 9 / 10 - 60)) >"$job/limit"
    echo "exec bash /job/guest-run.sh $stage" >"$job/job.sh"
    rc=0
    boot "$stage" "$limit" "$image" "$job" on || rc=$?
    rm -rf "${results:?}/$stage"
    cp -r "$job/out" "$results/$stage" 2>/dev/null || true
    cp "$job/guest.log" "$results/$stage.log" 2>/dev/null || true
    cp "$job/console.log" "$results/$stage-console.log" 2>/dev/null || true
    if [ "$rc" -eq 1 ] && [ "$try" -eq 1 ] && grep -q 'Kernel panic' "$job/console.log"; then
      echo "win32 guest: stage $stage: the guest's kernel crashed (emulator); running the stage again" >&2
      continue
    fi
    return "$rc"
  done
}

status=0
stages=${QUARBLE_VM_STAGES:-tests program}

if [[ " $stages " == *" tests "* ]]; then
  rc=0
  run_stage tests "${QUARBLE_VM_TESTS_LIMIT:-1800}" || rc=$?
  if [ "$rc" -ne 0 ]; then
    status=$rc
  else
    python3 "$vm/report.py" tests "$results/tests" || status=1
  fi
fi

if [[ " $stages " == *" program "* ]] && [ "$status" -ne 4 ]; then
  rc=0
  run_stage program "${QUARBLE_VM_PROGRAM_LIMIT:-1200}" || rc=$?
  if [ "$rc" -ne 0 ]; then
    status=$rc
  else
    out="$results/program"
    if [ -f "$out/screen.xwd" ] && [ -f "$out/program.geometry" ]; then
      # The window's part of the screen.
      x=$(sed -n 's/^X=\([0-9]*\)$/\1/p' "$out/program.geometry")
      y=$(sed -n 's/^Y=\([0-9]*\)$/\1/p' "$out/program.geometry")
      width=$(sed -n 's/^WIDTH=\([0-9]*\)$/\1/p' "$out/program.geometry")
      height=$(sed -n 's/^HEIGHT=\([0-9]*\)$/\1/p' "$out/program.geometry")
      convert "xwd:$out/screen.xwd" -crop "${width}x${height}+${x}+${y}" +repage \
        "$out/screenshot.png" 2>/dev/null || true
      rm -f "$out/screen.xwd"
      if [ -f "$out/screenshot.png" ]; then
        convert "$out/screenshot.png" -format '%k\n' info: >"$out/screenshot.colours" 2>/dev/null || true
      fi
    fi
    python3 "$vm/report.py" program "$out" || status=1
  fi
fi

if [ "$status" -eq 0 ]; then
  echo "win32 guest: all passed (results in $results)" >&2
fi
exit "$status"
