#!/usr/bin/env bash
# test_generated_files.sh: the build's generated files have one maker each,
# and a generator's output appears whole or not at all.
#  - The configure check refuses a generated source that two targets list
#    (in the top folder or a subfolder) and accepts one owned by a library
#    of its own, on a small project made for it.
#  - The real generators run many times at once on one output: every run
#    succeeds, the output is what one run alone makes, no temporary file is
#    left behind.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

fixture="$root/tests/cmake/one_owner_fixture"
# case, whether the configure must succeed, what its message must name
while read -r name succeeds names; do
  rc=0
  cmake -S "$fixture" -B "$tmp/$name" -DCASE="$name" -DCHECK="$root/cmake/one_owner.cmake" \
    >"$tmp/$name.log" 2>&1 || rc=$?
  if [ "$succeeds" = yes ]; then
    [ "$rc" -eq 0 ] || fail "$name: configure refused one owner: $(cat "$tmp/$name.log")"
  else
    [ "$rc" -ne 0 ] || fail "$name: configure accepted two owners"
    # CMake folds its messages; joined again, the claim names both targets.
    text=$(tr -s ' \n' ' ' <"$tmp/$name.log")
    grep -q "claimed by more than one target" <<<"$text" || fail "$name: $text"
    grep -q "table.c by $names" <<<"$text" || fail "$name: the claim does not name '$names': $text"
  fi
done <<'CASES'
library yes
shared no a and by b
subdir no c and by d
CASES

# The picture table and the font table, eight makers at once, a few rounds.
fonts=/usr/share/fonts/X11/misc/7x13B-ISO8859-1.pcf.gz
generators=("picture_table.py $root/res/check")
[ -f "$fonts" ] && generators+=("font_table.py $fonts")
for generator in "${generators[@]}"; do
  read -r script input <<<"$generator"
  out="$tmp/out/$script.txt"
  mkdir -p "$tmp/out" "$tmp/alone"
  /usr/bin/python3 -B "$root/cmake/$script" "$input" "$tmp/alone/$script.txt" ||
    fail "$script: a single run failed"
  for round in 1 2 3; do
    pids=()
    for _ in 1 2 3 4 5 6 7 8; do
      /usr/bin/python3 -B "$root/cmake/$script" "$input" "$out" 2>>"$tmp/errors" &
      pids+=($!)
    done
    for pid in "${pids[@]}"; do
      wait "$pid" || fail "$script: a run among eight at once failed (round $round): $(cat "$tmp/errors")"
    done
    cmp -s "$out" "$tmp/alone/$script.txt" || fail "$script: eight runs at once made another output"
  done
  leftovers=$(find "$tmp/out" -name "*.tmp")
  [ -z "$leftovers" ] || fail "$script: temporary files left: $leftovers"
  rm -rf "$tmp/out"
done

# Compressed pages: whole, the source's bytes, readable by everyone.
printf 'a page\n' >"$tmp/page.1"
for _ in 1 2 3 4; do bash "$root/cmake/gzip_whole.sh" "$tmp/page.1" "$tmp/page.1.gz" & done
wait
[ "$(gzip -dc "$tmp/page.1.gz")" = "a page" ] || fail "gzip_whole.sh: the page did not come back"
[ "$(stat -c %a "$tmp/page.1.gz")" = 644 ] || fail "gzip_whole.sh: mode $(stat -c %a "$tmp/page.1.gz")"
[ -z "$(find "$tmp" -name '*.tmp')" ] || fail "gzip_whole.sh: temporary files left"
rc=0
bash "$root/cmake/gzip_whole.sh" "$tmp/none" "$tmp/none.gz" 2>/dev/null || rc=$?
[ "$rc" -ne 0 ] || fail "gzip_whole.sh: a missing source passed"
[ ! -e "$tmp/none.gz" ] || fail "gzip_whole.sh: a missing source left an output"
echo "generated files: one owner each, whole outputs"
