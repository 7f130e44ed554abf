#!/usr/bin/env bash
# fuzz.sh [TARGET [SECONDS [LIBFUZZER-OPTION...]]]: runs one fuzz target
# (fuzz_command_line, fuzz_offscreen_options or fuzz_keys; all three one
# after another when none is named) for SECONDS (default 60) from its seed
# corpus in tests/fuzz/corpus, under the sanitizers, with the switch words
# as a dictionary where it has one. What it finds new goes to a working
# corpus in build/fuzz-work/TARGET, crashes to build/fuzz-work/TARGET-found/;
# the seed corpus is left alone (fold new inputs into it with libFuzzer's
# -merge=1 when they are worth keeping). The last lines give inputs run,
# inputs a second and the coverage reached.
set -euo pipefail
source "$(dirname "$0")/../env.sh"

quarble_answer_help "$0" "${1:-}"
usage="usage: $0 [fuzz_command_line|fuzz_offscreen_options|fuzz_keys [SECONDS [LIBFUZZER-OPTION...]]]"
case "${1:-}" in
  "" | fuzz_command_line | fuzz_offscreen_options | fuzz_keys) ;;
  *) echo "fuzz.sh: no fuzz target '$1'" >&2; echo "$usage" >&2; exit 2 ;;
esac
targets=("${1:-fuzz_command_line}")
[ $# -eq 0 ] && targets=(fuzz_command_line fuzz_offscreen_options fuzz_keys)
seconds=${2:-60}
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || { echo "fuzz.sh: SECONDS must be a whole number from 1" >&2; exit 2; }
shift $(($# > 2 ? 2 : $#))

quarble_build_sanitize
quarble_sanitize_env
build="$QUARBLE_BUILD/linux-sanitize"
LD_PRELOAD=$(cat "$build/sanitize-preload.txt")
export LD_PRELOAD
status=0
for target in "${targets[@]}"; do
  work="$QUARBLE_BUILD/fuzz-work/$target"
  mkdir -p "$work" "$work-found"
  options=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work-found/")
  dict="$QUARBLE_ROOT/tests/fuzz/$target.dict"
  [ -f "$dict" ] && options+=(-dict="$dict")
  [ "$target" = fuzz_keys ] && options+=(-max_len=64)
  echo "fuzz.sh: $target for $seconds s (its whole output: $work.log)" >&2
  rc=0
  "$build/tests/fuzz/$target" "${options[@]}" "$@" "$work" "$QUARBLE_ROOT/tests/fuzz/corpus/$target" \
    >"$work.log" 2>&1 || rc=$?
  grep -E '^(#[0-9]+[[:space:]]+(INITED|DONE)|stat::(number_of_executed_units|average_exec_per_sec|new_units_added)|==[0-9]+==|SUMMARY|artifact_prefix)' \
    "$work.log" || true
  [ "$rc" = 0 ] || { echo "fuzz.sh: $target found something (exit $rc)" >&2; status=1; }
done
exit "$status"
