#!/usr/bin/env bash
# repeatability.sh SET [ROUNDS]: whether a score repeats on this machine, in
# fresh processes, each started only once the machine is quiet (1-minute
# load average below QUARBLE_QUIET_LOAD, default 0.5; waits at most
# QUARBLE_QUIET_WAIT seconds, default 600, and says so when it gave up).
# Runs alternate between the configurations of a set, round after round, so
# that a drift in the machine falls on all alike. Saved runs go to
# QUARBLE_REPEAT_OUT (default build/repeatability/SET.jsonl); at the end the
# summary of each group of conditions, with its spread and reliability.
#
#   targets  the long benchmark as a user types it (-B), natively and under
#            Wine, and the bare loop beside them (default 5 rounds; targets:
#            spread at most 3 % natively and 5 % under Wine, or within 1.2
#            times the bare loop's)
#   floor    the bare loop natively, full size: what the machine itself
#            varies (default 5 rounds)
#   causes   the short benchmark in the small window natively, with the
#            heap pinned and default, and llvmpipe with 2, 1 and 0
#            rasterizer threads; and the long benchmark twice in one
#            process, the second with every shader compiled (default 3 rounds)
#   drivers  the short benchmark in the small window natively with llvmpipe
#            and softpipe (default 3 rounds)
#   builds   the short benchmark in the small window from the same sources
#            three ways: natively, the 64-bit build under 64-bit Wine and the
#            32-bit build under 32-bit Wine (where this kernel runs 32-bit
#            code), each beside its bare loop, and each again with no
#            rasterizer thread (default 3 rounds)
#   gls      every GL here, its picture checked first (--validate): the long
#            benchmark natively with llvmpipe (rasterizer threads as they
#            come, one, none) and softpipe, off-screen, the 64-bit build
#            under 64-bit Wine with llvmpipe and softpipe, the 32-bit build
#            under 32-bit Wine where this kernel runs it, and the bare loop
#            beside them (default 3 rounds)
set -euo pipefail
# shellcheck source=../env.sh
source "$(dirname "$0")/../env.sh"
quarble_answer_help "$0" "${1:-}"

set_name=${1:-}
case "$set_name" in
  targets | floor) rounds=${2:-5} ;;
  causes | drivers | builds | gls) rounds=${2:-3} ;;
  *) echo "usage: repeatability.sh targets|floor|causes|drivers|builds|gls [ROUNDS]" >&2; exit 2 ;;
esac
[[ "$rounds" =~ ^[1-9][0-9]?$ ]] || { echo "ROUNDS: 1 to 99" >&2; exit 2; }
out=${QUARBLE_REPEAT_OUT:-$QUARBLE_BUILD/repeatability}
mkdir -p "$out"
saved="$out/$set_name.jsonl"
run="$QUARBLE_ROOT/scripts/run.sh"

# one LABEL [ENV=VALUE...] -- RUN-ARGS...: one fresh run, saved with LABEL.
one() {
  local label=$1 env_args=()
  shift
  while [ "$1" != -- ]; do env_args+=("$1"); shift; done
  shift
  echo "$label: run.sh $*" >&2
  env -u DISPLAY ${env_args[@]+"${env_args[@]}"} "$run" --runs 1 --save "$saved" \
    --label "$label" --quiet "$@" | grep -E '^  (caption|cpu time|display server)' >&2 || true
}

# bare: the bare drawing loop natively, with the heap pinned, on a private
# display, in the full-size window the long benchmark draws in, saved as a
# run of its own (the same three phases' workloads).
bare() {
  echo "bare loop" >&2
  (
    quarble_trap_exit
    quarble_private_display 2>/dev/null
    quarble_wait_quiet
    start=$(date -u +%Y-%m-%dT%H:%M:%SZ)
    before=$(quarble_load_now)
    text=$(MALLOC_TRIM_THRESHOLD_=1073741824 MALLOC_TOP_PAD_=67108864 \
           "$QUARBLE_BUILD/linux/bare_loop/quarble_bare" -full </dev/null 2>/dev/null)
    # The bare loop's figures as the program's result lines, for the record.
    printf '%s\n' "$text" | awk '
      $1 == "client" { client = $2 "x" $3 }
      $1 == "renderer" { sub(/^renderer /, ""); renderer = $0 }
      $1 == "display_list" { d = $9 } $1 == "vertex_arrays" { v = $9 } $1 == "sphere_map" { s = $9 }
      END {
        printf "# renderer: %s | client: %s | build: linux bare loop | heap: pinned\n", renderer, client
        printf "%s Display List (TriStrips)\n%s Vertex Array (Triangles)\n", d, v
        printf "%s SphereMap DL (TriStrips) 4 Lights\n", s
      }' | "$QUARBLE_ROOT/scripts/results.py" record --label "bare loop" --start "$start" \
        --load-before "$before" --load-after "$(quarble_load_now)" >>"$saved"
  )
}

# bare_of ARCH [ENV=VALUE...]: the bare loop of one build (linux, win64,
# win32) in the small window, its heap as the run command sets it, saved as
# a run of its own labelled "bare loop (ARCH)".
bare_of() {
  local arch=$1
  shift
  echo "bare loop ($arch${*:+, $*})" >&2
  (
    quarble_trap_exit
    quarble_private_display 2>/dev/null
    local program=("$QUARBLE_BUILD/linux/bare_loop/quarble_bare") heap=pinned
    if [ "$arch" != linux ]; then
      quarble_use_arch "$arch"
      quarble_start_wine
      quarble_pin_heap
      program=("$QUARBLE_WINE" "$QUARBLE_RUN_BUILD/bare_loop/quarble_bare.exe")
      [ -n "${MALLOC_TOP_PAD_:-}" ] || heap=default
    else
      export MALLOC_TRIM_THRESHOLD_=1073741824 MALLOC_TOP_PAD_=67108864
    fi
    quarble_wait_quiet
    start=$(date -u +%Y-%m-%dT%H:%M:%SZ)
    before=$(quarble_load_now)
    text=$(env "$@" "${program[@]}" </dev/null 2>/dev/null | tr -d '\r')
    printf '%s\n' "$text" | awk -v build="$arch" -v heap="$heap" '
      $1 == "client" { client = $2 "x" $3 }
      $1 == "renderer" { sub(/^renderer /, ""); renderer = $0 }
      $1 == "display_list" { d = $9 } $1 == "vertex_arrays" { v = $9 } $1 == "sphere_map" { s = $9 }
      END {
        printf "# renderer: %s | client: %s | build: %s bare loop | heap: %s\n", renderer, client, build, heap
        printf "%s Display List (TriStrips)\n%s Vertex Array (Triangles)\n", d, v
        printf "%s SphereMap DL (TriStrips) 4 Lights\n", s
      }' | "$QUARBLE_ROOT/scripts/results.py" record --label "bare loop ($arch${*:+, $*})" --start "$start" \
        --load-before "$before" --load-after "$(quarble_load_now)" >>"$saved"
  )
}

# twice: the long benchmark natively, then again in the same process
# (B pressed after the first result): the second finds every shader of the
# three phases compiled, so a gap between the two is what the second's
# settling cannot hide at the start of a phase.
twice() {
  echo "the long benchmark twice in one process" >&2
  (
    quarble_trap_exit
    quarble_private_display 2>/dev/null
    quarble_wait_quiet
    local text window="" block start before waited rc=0
    text=$(mktemp)
    # shellcheck disable=SC2016  # expanded when the hook runs, at the exit
    QUARBLE_EXIT_HOOK='rm -f "$text" "$text".[12] "$text".err'
    start=$(date -u +%Y-%m-%dT%H:%M:%SZ)
    before=$(quarble_load_now)
    "$QUARBLE_BUILD/linux/quarble" -q -B --validate </dev/null >"$text" 2>"$text.err" &
    QUARBLE_CHILD=$!
    for block in 1 2; do
      waited=0
      until [ "$(grep -c 'SphereMap DL' "$text")" -ge "$block" ]; do
        if ! kill -0 "$QUARBLE_CHILD" 2>/dev/null || [ "$waited" -ge 1200 ]; then break 2; fi
        sleep 0.5
        waited=$((waited + 1))
      done
      window=$(xdotool search --classname '^quarble$' 2>/dev/null | head -n 1) || true
      if [ "$block" -eq 1 ] && [ -n "$window" ]; then
        xdotool key --window "$window" B 2>/dev/null || true
      fi
    done
    [ -z "$window" ] || xdotool key --window "$window" Escape 2>/dev/null || true
    kill -0 "$QUARBLE_CHILD" 2>/dev/null && sleep 5
    kill "$QUARBLE_CHILD" 2>/dev/null || true
    wait "$QUARBLE_CHILD" || rc=$?
    QUARBLE_CHILD=""
    if [ "$rc" -ne 0 ]; then
      echo "  the program ended with exit status $rc: $(tail -n 3 "$text.err")" >&2
    fi
    awk -v base="$text" '/^# renderer: / { n++ } n { print > (base "." n) }' "$text"
    for block in 1 2; do
      [ -s "$text.$block" ] || { echo "  no result $block" >&2; continue; }
      "$QUARBLE_ROOT/scripts/results.py" record <"$text.$block" --label "in one process, run $block" \
          --switches "-q -B --validate" --start "$start" --load-before "$before" \
          --load-after "$(quarble_load_now)" >>"$saved"
    done
  )
}

"$QUARBLE_ROOT/scripts/setup.sh"
quarble_pick_arch
quarble_build_native keep >/dev/null
quarble_build_program >/dev/null
if [ "$set_name" = builds ] || [ "$set_name" = gls ]; then
  quarble_build win64 "$(sed -n 's/^QUARBLE_TESTS:BOOL=//p' "$QUARBLE_BUILD/win64/CMakeCache.txt" 2>/dev/null || echo OFF)" >/dev/null
  builds=(linux win64)
  quarble_runs_win32 && builds+=(win32)
fi
echo "$(date -u '+%Y-%m-%d %H:%M UTC'): $set_name, $rounds rounds, saved to $saved" >&2

for round in $(seq 1 "$rounds"); do
  echo "round $round of $rounds" >&2
  case "$set_name" in
    targets)
      if [ $((round % 2)) -eq 1 ]; then
        one native -- --native -B; one wine -- -B; bare
      else
        bare; one wine -- -B; one native -- --native -B
      fi ;;
    floor) bare ;;
    causes)
      one "heap pinned, 2 threads" -- --native -q -b
      one "heap default" QUARBLE_HEAP=default -- --native -q -b
      one "1 thread" LP_NUM_THREADS=1 -- --native -q -b
      one "no rasterizer thread" LP_NUM_THREADS=0 -- --native -q -b
      twice ;;
    drivers)
      one llvmpipe -- --native --driver llvmpipe -q -b
      one "llvmpipe, 1 thread" LP_NUM_THREADS=1 -- --native --driver llvmpipe -q -b
      one softpipe -- --native --driver softpipe -q -b ;;
    builds)
      for arch in "${builds[@]}"; do
        if [ "$arch" = linux ]; then
          one "native" -- --native -q -b
          one "native, no rasterizer thread" LP_NUM_THREADS=0 -- --native -q -b
        else
          one "$arch Wine" QUARBLE_ARCH="$arch" -- -q -b
          one "$arch Wine, no rasterizer thread" QUARBLE_ARCH="$arch" LP_NUM_THREADS=0 -- -q -b
        fi
        bare_of "$arch"
      done ;;
    gls)
      one "llvmpipe" -- --native --driver llvmpipe --validate -B
      one "llvmpipe, 1 thread" LP_NUM_THREADS=1 -- --native --driver llvmpipe --validate -B
      one "llvmpipe, no rasterizer thread" LP_NUM_THREADS=0 -- --native --driver llvmpipe --validate -B
      one "softpipe" -- --native --driver softpipe --validate -B
      one "off-screen llvmpipe" -- --offscreen --driver llvmpipe --validate -B
      one "win64 Wine llvmpipe" QUARBLE_ARCH=win64 -- --driver llvmpipe --validate -B
      one "win64 Wine softpipe" QUARBLE_ARCH=win64 -- --driver softpipe --validate -B
      if quarble_runs_win32; then
        one "win32 Wine llvmpipe" QUARBLE_ARCH=win32 -- --driver llvmpipe --validate -B
      fi
      bare ;;
  esac
done

echo
"$QUARBLE_ROOT/scripts/results.py" summary "$saved"
