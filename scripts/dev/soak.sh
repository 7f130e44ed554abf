#!/usr/bin/env bash
# soak.sh [--driver llvmpipe|softpipe] [SECONDS]: random keys and short
# benchmarks against the running program for ten minutes (or SECONDS),
# restarting it if it ever dies. Reports crashes, benchmarks finished (from
# the result lines on the program's standard output) and, at the start,
# every minute and at the end, resident memory split by owner
# (scripts/dev/smaps-split.py): the Windows side (the program's own heaps and
# data), the Unix brk heap, other Unix anonymous memory and its executable
# part, files. --driver softpipe runs Mesa's other software rasterizer,
# which generates no code, to compare with the default llvmpipe.
#
# What the figures show (docs/soak.md): the Windows side, the program's
# own memory, stays flat. With llvmpipe the GL's memory grows by well over
# a hundred MiB, fast at first and slower later (under 64-bit Wine in the
# Unix brk heap, under 32-bit Wine in mmap'd memory, the brk heap having
# little room there); with softpipe by under 20 MiB. glibc's own account of
# that heap (malloc_info) finds it nearly all in use and in the main arena,
# the drawing thread's: memory the driver keeps, not freed blocks glibc
# holds on to, nor the rasterizer threads' arenas. The generated code
# itself stays at a few MiB.
# SOAK_SEED=N repeats a run's keys; SOAK_KEYS=TEXT draws them from TEXT's
# characters only (to narrow a fault down to some keys; never 'a', which
# would stop the animation). A program that stops answering its window or
# using CPU time is a hang: the soak fails and says so, with the seed.
set -euo pipefail
# shellcheck source=../env.sh
source "$(dirname "$0")/../env.sh"

usage() {
  [ $# -gt 0 ] && echo "soak.sh: $*" >&2
  echo "usage: $0 [--driver llvmpipe|softpipe] [SECONDS]" >&2
  exit 2
}

driver=llvmpipe
duration=""
while [ $# -gt 0 ]; do
  case "$1" in
    --driver) [ $# -ge 2 ] || usage "--driver needs a value"; driver=$2; shift 2 ;;
    --driver=*) driver=${1#--driver=}; shift ;;
    -h | --help) echo "usage: $0 [--driver llvmpipe|softpipe] [SECONDS]"; exit 0 ;;
    -*) usage "unknown option $1" ;;
    *)
      [[ "$1" =~ ^[1-9][0-9]{0,5}$ ]] || usage "SECONDS must be a positive whole number, not '$1'"
      [ -z "$duration" ] || usage "one duration only"
      duration=$1; shift ;;
  esac
done
duration=${duration:-600}
case "$driver" in
  llvmpipe) export GALLIUM_DRIVER=llvmpipe ;;
  softpipe) export GALLIUM_DRIVER=softpipe DRAW_USE_LLVM=0 ;;
  *) usage "unknown driver '$driver'" ;;
esac
# The keys and benchmarks follow bash's RANDOM: SOAK_SEED=N repeats a run's
# sequence, so that drivers and heap settings can be compared on the same
# keys. (A subshell reseeds RANDOM: the keys are drawn in this shell.)
seed=${SOAK_SEED:-$((RANDOM * 32768 + RANDOM))}
[[ "$seed" =~ ^[0-9]+$ ]] || usage "SOAK_SEED must be a whole number"
RANDOM=$seed

"$QUARBLE_ROOT/scripts/setup.sh"
quarble_pick_arch
# With its tests: the soak reads the program through the tests' poke.
quarble_build "$QUARBLE_ARCH" ON

Q_EXE="$QUARBLE_RUN_BUILD/quarble.exe"
Q_POKE="$QUARBLE_RUN_BUILD/tests/e2e_poke.exe"
# shellcheck source=../../tests/e2e/lib.sh
source "$QUARBLE_ROOT/tests/e2e/lib.sh"
# After lib.sh, whose own EXIT trap this replaces: ending the program, the
# Wine server and the display on every way out, Ctrl-C included.
quarble_trap_exit
QUARBLE_EXIT_HOOK=q_cleanup
quarble_private_display
quarble_start_wine

keys=${SOAK_KEYS:-'+-bB RVTWKGuqQ19AcCdDfFiIkKlLmMnNsStTUvVwWxXyY*!?'}
high=(é ü ß ñ ø å æ ç)
[ -n "${SOAK_KEYS:-}" ] && high=()
# Never 'a': a program that draws nothing must be a hang, never a choice.
keys=${keys//a/}
[ -n "$keys" ] || usage "SOAK_KEYS has no key the soak can press"
# random_keys N: N random keys into $typed.
random_keys() {
  local i
  typed=""
  for ((i = 0; i < $1; i++)); do
    if [ ${#high[@]} -gt 0 ] && [ $((RANDOM % 10)) = 0 ]; then typed+=${high[$((RANDOM % ${#high[@]}))]}
    else typed+=${keys:$((RANDOM % ${#keys})):1}; fi
  done
}

NUMBER='[0-9][0-9.e+]*'
# Result lines of finished runs: a short benchmark's, or a long one's last.
results_in_output() {
  tr -d '\r' <"$Q_OUT" 2>/dev/null |
    grep -Ec "^$NUMBER (Quarble Marks \\(M Tri/Sec\\)|SphereMap DL \\(TriStrips\\) 4 Lights)\$" || true
}

memory() {
  q_memory "" 2>&1 || true
}

# Prints the memory line once a minute; called between steps and while a
# benchmark runs, which can take minutes with softpipe.
sample_when_due() {
  if [ $SECONDS -ge $next_sample ]; then
    echo "after $((SECONDS - end_time + duration)) s: $(memory)"
    next_sample=$((next_sample + 60))
  fi
}

# hang_check: fails the soak when the program has stopped: its window
# takes no message within two seconds, or it used (almost) no CPU time in
# two seconds, which a program that draws frame after frame always does.
hang_check() {
  q_running || return 0
  local pid before after why=""
  pid=$(q_program_pid 2>/dev/null) || return 0
  before=$(quarble_cpu_seconds "$pid")
  q_poke answers || why="its window answers no message"
  sleep 2
  after=$(quarble_cpu_seconds "$pid")
  if [ -z "$why" ] && [ -n "$before" ] && [ -n "$after" ] &&
     awk -v a="$before" -v b="$after" 'BEGIN { exit !(b - a < 0.1) }'; then
    why="it used $(awk -v a="$before" -v b="$after" 'BEGIN { printf "%.2f", b - a }') s of CPU time in 2 s"
  fi
  [ -z "$why" ] && return 0
  echo "hang: the program stopped drawing or answering ($why); caption '$(q_caption)'; seed $seed"
  echo "at the hang: $(memory)"
  hangs=1
  return 1
}

# Ends the wait for a benchmark too when the program has hung (then hangs=1).
new_result() {
  sample_when_due
  q_running || return 0
  if [ $SECONDS -ge $next_hang_check ]; then
    next_hang_check=$((SECONDS + 15))
    hang_check || return 0
  fi
  [ "$(results_in_output)" -gt "$1" ]
}

settings=$(env | grep -E '^(GALLIUM_DRIVER|DRAW_USE_LLVM|LP_[A-Z_]+|MALLOC_[A-Z_]+|GLIBC_TUNABLES)=' | sort | tr '\n' ' ')
echo "soak: $duration s, driver $driver, $QUARBLE_ARCH build, seed $seed, keys: ${SOAK_KEYS:-all}, settings: ${settings:-none}"
crashes=0
hangs=0
finished_earlier=0 # results of processes that crashed
q_start -q
sleep 5
start_memory=$(memory)
echo "start: $start_memory"
end_time=$((SECONDS + duration))
next_sample=$((SECONDS + 60))
next_hang_check=$((SECONDS + 15))
while [ $SECONDS -lt $end_time ]; do
  sample_when_due
  if [ $((RANDOM % 4)) = 0 ]; then
    # A short benchmark, left to finish: space first stops any run the
    # random keys started (or dismisses a result) so that 'b' starts afresh.
    before=$(results_in_output)
    q_type ' ' || true
    q_type b || true
    q_poll $((end_time - SECONDS)) new_result "$before" ||
      echo "a short benchmark was still running at the end" >&2
    [ "$hangs" = 0 ] || break
    q_type ' ' || true
  else
    random_keys 200
    q_focus || true
    xdotool type --delay 15 -- "$typed" || true
  fi
  hang_check || break
  if ! q_running; then
    crashes=$((crashes + 1))
    finished_earlier=$((finished_earlier + $(results_in_output)))
    echo "the program ended unexpectedly; restarting" >&2
    q_start -q
  fi
done
if [ "$hangs" = 0 ]; then end_memory=$(memory); else end_memory="(see at the hang)"; fi
benchmarks=$((finished_earlier + $(results_in_output)))
renderer=$(tr -d '\r' <"$Q_OUT" | sed -n 's/^# renderer: \([^|]*\) |.*/\1/p' | tail -n 1)
if [ "$hangs" = 0 ]; then
  q_key Escape || true
  q_wait_exit
fi
echo "soak: ${duration} s, driver $driver${renderer:+ ($renderer)}, seed $seed, crashes: $crashes," \
     "hangs: $hangs, benchmarks finished: $benchmarks"
echo "start: $start_memory"
echo "end:   $end_memory"
if [ "$hangs" != 0 ]; then
  echo "failed: the program hung (seed $seed repeats the keys)"
  exit 1
fi
if [ "$Q_RC" != 0 ]; then
  echo "exit code at the end: $Q_RC"
  exit 1
fi
[ "$crashes" = 0 ] || exit 1
