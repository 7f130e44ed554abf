#!/usr/bin/env bash
# run_cases.sh CASE: the run command as a user meets it on a machine without
# a display: arguments it refuses, repeated runs with their summary and saved
# figures, and that it leaves no display, program or Wine server of its own
# behind, however it ends. Needs what scripts/test.sh sets up (a Wine server
# for the build's prefix, which must survive every case).
set -euo pipefail
case_name=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
run="$root/scripts/run.sh"
tmp=$(mktemp -d)
child=""
cleanup() {
  [ -n "$child" ] && kill "$child" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# shellcheck source=../../scripts/env.sh
source "$root/scripts/env.sh"
quarble_pick_arch

# The test run's Wine server, which run.sh did not start and must leave be.
server_pids() {
  quarble_wineserver_pid
}

# Processes that were started for display :N, by their environment or name.
leftovers_of() {
  local n=$1 p
  for p in $(pgrep -f . 2>/dev/null); do
    [ "$p" = $$ ] && continue
    if { tr '\0' '\n' <"/proc/$p/environ"; } 2>/dev/null | grep -qx "DISPLAY=:$n"; then
      echo "$p $({ tr '\0' ' ' <"/proc/$p/cmdline"; } 2>/dev/null)"
    fi
  done
  pgrep -a -f "^Xvfb :$n( |$)" 2>/dev/null || true
}

# expect_clean LOG SERVERS: the private display named in LOG is gone, with
# its socket and everything started for it; the Wine servers are as before.
expect_clean() {
  local n
  n=$(sed -n 's/^private display :\([0-9]*\)$/\1/p' "$1" | head -n 1)
  [ -n "$n" ] || fail "no private display was named: $(cat "$1")"
  for _ in $(seq 1 50); do
    [ -z "$(leftovers_of "$n")" ] && [ ! -e "/tmp/.X11-unix/X$n" ] && break
    sleep 0.1
  done
  local left
  left=$(leftovers_of "$n")
  [ -z "$left" ] || fail "still running for :$n: $left"
  [ ! -e "/tmp/.X11-unix/X$n" ] || fail "the socket of :$n is still there"
  [ "$(server_pids)" = "$2" ] || fail "Wine servers before: $2, after: $(server_pids)"
}

headless() {
  env -u DISPLAY "$run" "$@"
}

case_refuses_bad_arguments() {
  local args rc
  while IFS='|' read -r args message; do
    rc=0
    # shellcheck disable=SC2086
    headless $args >"$tmp/out" 2>"$tmp/err" || rc=$?
    [ "$rc" -eq 2 ] || fail "'$args': exit $rc"
    grep -q -- "$message" "$tmp/err" || fail "'$args': $(cat "$tmp/err")"
    if grep -q 'private display\|building' "$tmp/err"; then fail "'$args' started something"; fi
  done <<TABLE
--runs 0|--runs takes a whole number
--runs -3|--runs takes a whole number
--runs three|--runs takes a whole number
--runs 2x|--runs takes a whole number
--runs|--runs needs a value
--runs 2 --save /nonexistent-folder/r.jsonl|cannot write to '/nonexistent-folder/r.jsonl'
--runs 2 --save $tmp|cannot write to '$tmp'
-b --runs|--runs needs a value
--bogus|unknown option '--bogus'
-q -x|unknown option '-x'
-b --driver nosuch|--driver nosuch cannot run here
TABLE
  # Usage, wherever the option stands, starts nothing.
  for args in "--help" "-b -h" "--runs 2 --help"; do
    rc=0
    # shellcheck disable=SC2086
    headless $args >"$tmp/out" 2>"$tmp/err" || rc=$?
    [ "$rc" -eq 0 ] || fail "'$args': exit $rc"
    grep -q '^usage: run.sh ' "$tmp/out" || fail "'$args': no usage: $(cat "$tmp/out")"
    [ ! -s "$tmp/err" ] || fail "'$args' said: $(cat "$tmp/err")"
  done
}

# Three short benchmarks in the small window: each run's figures, the
# summary, and one saved line per run. --quiet on a machine that is never
# quiet enough (no load is below 0) gives up waiting and still runs each.
case_repeated_runs() {
  local servers rc=0
  servers=$(server_pids)
  MALLOC_TOP_PAD_=65536 QUARBLE_QUIET_LOAD=0 QUARBLE_QUIET_WAIT=0 \
    headless --runs 3 --save "$tmp/r.jsonl" --label small --quiet -q -b \
    >"$tmp/out" 2>"$tmp/err" || rc=$?
  cat "$tmp/out"
  [ "$rc" -eq 0 ] || fail "exit $rc: $(cat "$tmp/err")"
  [ "$(grep -c '^  the machine did not become quiet in 0 s (load average [0-9.]*)$' "$tmp/err")" -eq 3 ] ||
    fail "no wait before each run: $(cat "$tmp/err")"
  [ "$(grep -c '^  caption: [0-9.e+]* Quarble Marks (M Tri/Sec)$' "$tmp/out")" -eq 3 ] ||
    fail "not three runs with a result"
  grep -q '^3 of 3 runs finished, saved to ' "$tmp/out" || fail "no count"
  grep -Eq '^Quarble Marks \(M Tri/Sec\) +3 +[0-9.e+]+ +[0-9.e+]+ +[0-9.e+]+ +[0-9]+ %$' "$tmp/out" ||
    fail "no summary line"
  [ "$(wc -l <"$tmp/r.jsonl")" -eq 3 ] || fail "saved: $(cat "$tmp/r.jsonl")"
  /usr/bin/python3 - "$tmp/r.jsonl" <<'PY' || fail "saved runs: $(cat "$tmp/r.jsonl")"
import json, sys
for line in open(sys.argv[1]):
    run = json.loads(line)
    # The picture is checked before a score unless told otherwise.
    assert run["label"] == "small" and run["switches"] == "-q -b --validate", run
    assert run["picture"] == "ok", run
    assert run["renderer"] and run["vendor"] and run["version"], run
    assert run["build"] in ("win32", "win64") and run["spheres"] == 20, run
    assert run["client"].split("x")[0] == "256", run
    assert list(run["figures"]) == ["Quarble Marks (M Tri/Sec)"], run
    assert run["figures"]["Quarble Marks (M Tri/Sec)"] > 0, run
    assert run["env"].get("MALLOC_TOP_PAD_") == "65536", run
    # A heap setting of the caller's own is kept, not pinned over.
    assert run["heap"] == "custom: MALLOC_TOP_PAD_=65536", run
    assert run["wine"].startswith("wine-"), run
PY
  expect_clean "$tmp/err" "$servers"
}

# A run that never reaches its result is reported, not saved, and fails.
case_run_without_result() {
  local servers rc=0
  servers=$(server_pids)
  QUARBLE_BENCH_LIMIT=1 headless --runs 2 --save "$tmp/r.jsonl" -q -b >"$tmp/out" 2>"$tmp/err" || rc=$?
  [ "$rc" -eq 1 ] || fail "exit $rc"
  [ "$(grep -c '^run [12] of 2: failed (no result); not counted$' "$tmp/out")" -eq 2 ] ||
    fail "$(cat "$tmp/out")"
  grep -q '^0 of 2 runs finished' "$tmp/out" || fail "$(cat "$tmp/out")"
  [ ! -s "$tmp/r.jsonl" ] || fail "saved: $(cat "$tmp/r.jsonl")"
  expect_clean "$tmp/err" "$servers"
}

# A program that cannot start: the run says so, with what it wrote to
# standard error, and fails. Where 32-bit Wine runs the program, a heap top
# pad that it cannot start with is named before the start and when it fails,
# and left as the caller set it.
case_failing_start() {
  local exe rc expected
  printf 'not a program\n' >"$tmp/broken.exe"
  printf '#!/bin/sh\necho "cannot open display :99" >&2\nexit 3\n' >"$tmp/broken"
  chmod +x "$tmp/broken"
  while IFS='|' read -r exe expected; do
    rc=0
    "$root/scripts/headless-run.sh" "$exe" -q -b >"$tmp/out" 2>"$tmp/err" || rc=$?
    [ "$rc" -ne 0 ] || fail "$exe: exit 0"
    grep -q "^the program's window did not appear: it ended with exit code [1-9]" "$tmp/err" ||
      fail "$exe: $(cat "$tmp/err")"
    grep -q "^  | .*$expected" "$tmp/err" || fail "$exe: no standard error shown: $(cat "$tmp/err")"
  done <<TABLE
$tmp/broken|cannot open display :99
$tmp/broken.exe|
TABLE
  # Wine stopped by its shared user data (the heap's random start under a
  # raised top pad): the start is made again, said, and the run goes on.
  # A stand-in for Wine fails that way once, then hands over to Wine.
  cat >"$tmp/wine" <<WINE
#!/bin/sh
if [ ! -e "$tmp/tried" ]; then
  touch "$tmp/tried"
  echo "err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018" >&2
  exit 1
fi
exec "$QUARBLE_WINE" "\$@"
WINE
  chmod +x "$tmp/wine"
  rc=0
  QUARBLE_WINE="$tmp/wine" "$root/scripts/headless-run.sh" "$QUARBLE_RUN_BUILD/quarble.exe" -q \
    >"$tmp/out" 2>"$tmp/err" || rc=$?
  [ "$rc" -eq 0 ] || fail "a start that Wine could not make, made again: exit $rc: $(cat "$tmp/err")"
  grep -q "starting the program again (2 of 3)" "$tmp/err" || fail "the second start not said: $(cat "$tmp/err")"
  { grep -q '^caption: ' "$tmp/out" && grep -q '^exit code: 0' "$tmp/out"; } || fail "$(cat "$tmp/out")"
  [ "$QUARBLE_ARCH" = win32 ] || return 0
  rc=0
  MALLOC_TOP_PAD_=67108864 headless -q -b >"$tmp/out" 2>"$tmp/err" || rc=$?
  [ "$rc" -eq 1 ] || fail "a top pad of 64 MiB: exit $rc: $(cat "$tmp/err")"
  grep -q "^warning: a heap top pad of 67108864 bytes .* can stop 32-bit Wine from starting" "$tmp/err" ||
    fail "no warning before the start: $(cat "$tmp/err")"
  grep -q "^32-bit Wine could not start: .*67108864" "$tmp/err" ||
    fail "no reason when it failed: $(cat "$tmp/err")"
}

# SIGTERM in the middle of a benchmark, as a service manager would stop it.
case_stopped_mid_run() {
  local servers rc=0
  servers=$(server_pids)
  # Started directly, so that the signal goes to the run command itself.
  env -u DISPLAY "$run" -q -b >"$tmp/out" 2>"$tmp/err" &
  child=$!
  for _ in $(seq 1 600); do
    grep -q '^benchmark running' "$tmp/err" && break
    kill -0 "$child" 2>/dev/null || fail "ended early: $(cat "$tmp/err")"
    sleep 0.1
  done
  grep -q '^benchmark running' "$tmp/err" || fail "the benchmark did not start"
  kill -TERM "$child"
  wait "$child" || rc=$?
  child=""
  [ "$rc" -eq 143 ] || fail "exit $rc after SIGTERM"
  expect_clean "$tmp/err" "$servers"
}

# The native program the same way, with the run command's options after the
# program's switches: two results, each run's conditions, the heap the
# program pinned for itself, the picture checked before each run, and
# nothing left behind.
case_native_run() {
  local servers rc=0
  servers=$(server_pids)
  headless -q --native -b --runs 2 --save "$tmp/r.jsonl" >"$tmp/out" 2>"$tmp/err" || rc=$?
  cat "$tmp/out"
  [ "$rc" -eq 0 ] || fail "exit $rc: $(cat "$tmp/err")"
  [ "$(grep -c '^  caption: [0-9.e+]* Quarble Marks (M Tri/Sec)$' "$tmp/out")" -eq 2 ] ||
    fail "not two results"
  grep -q '^  [0-9]* s: Counting \.\.\.$' "$tmp/err" || fail "no progress: $(cat "$tmp/err")"
  /usr/bin/python3 - "$tmp/r.jsonl" <<'PY' || fail "saved runs: $(cat "$tmp/r.jsonl")"
import json, sys
runs = [json.loads(line) for line in open(sys.argv[1])]
assert len(runs) == 2, runs
for run in runs:
    assert run["build"] == "linux" and run["client"] == "256x256", run
    assert run["heap"] == "pinned" and run["wine"] == "none", run
    assert run["switches"] == "-q -b --validate" and run["picture"] == "ok", run
    assert run["cpu_time"] > 0 and run["load_before"] >= 0 and run["load_after"] >= 0, run
    assert run["start"] <= run["end"] and run["cores"] >= 1, run
PY
  expect_clean "$tmp/err" "$servers"
}

# Runs one after another on a GL as fast as a graphics card (Mesa's null
# driver), where the frames keep the display server busy: each run's Esc
# must end that run alone, and every run must reach its result.
case_fast_runs() {
  local rc=0
  GALLIUM_NOOP=1 GALLIUM_THREAD=0 headless --native --runs 3 -B >"$tmp/out" 2>"$tmp/err" || rc=$?
  [ "$rc" -eq 0 ] || fail "exit $rc: $(grep -v 'frame times' "$tmp/out")"
  [ "$(grep -c '^  caption: [0-9.e+]* SphereMap DL (TriStrips) 4 Lights$' "$tmp/out")" -eq 3 ] ||
    fail "not three results: $(grep -v 'frame times' "$tmp/out")"
  grep -q '^3 of 3 runs finished' "$tmp/out" || fail "$(grep -v 'frame times' "$tmp/out")"
}

# The off-screen program: no display at all (none started, none needed),
# program options after --, two results saved with their conditions (the
# picture check left out, as asked), a picture of each run's last frame,
# and no program left running.
case_offscreen_run() {
  local rc=0
  mkdir "$tmp/logs"
  QUARBLE_SHOTS="$tmp/shots" headless --offscreen --runs 2 --save "$tmp/r.jsonl" --no-validate -b \
    --frame-log "$tmp/logs/short.csv" -- --keys --------- >"$tmp/out" 2>"$tmp/err" || rc=$?
  cat "$tmp/out"
  [ "$rc" -eq 0 ] || fail "exit $rc: $(cat "$tmp/err")"
  [ "$(grep -c '^    [0-9.e+]* Quarble Marks (M Tri/Sec)$' "$tmp/out")" -eq 2 ] || fail "not two results"
  [ "$(grep -c '^  picture: .*\.png$' "$tmp/out")" -eq 2 ] || fail "not two pictures"
  [ "$(find "$tmp/shots" -name '*.png' -size +1k | wc -l)" -ge 1 ] || fail "no picture in $tmp/shots"
  if grep -q 'private display' "$tmp/err"; then fail "started a display: $(cat "$tmp/err")"; fi
  /usr/bin/python3 - "$tmp/r.jsonl" <<'PY' || fail "saved runs: $(cat "$tmp/r.jsonl")"
import json, sys
runs = [json.loads(line) for line in open(sys.argv[1])]
assert len(runs) == 2, runs
for run in runs:
    assert run["build"] == "linux-offscreen" and run["client"] == "952x722", run
    assert run["spheres"] == 12 and run["heap"] == "pinned" and run["wine"] == "none", run
    assert run["cpu_time"] > 0 and run["switches"] == "-b --keys ---------", run
    assert run["picture"] == "not checked", run
PY
  # Each run's frame logs under a name of its own, read as their viewers read them.
  /usr/bin/python3 - "$root/tests/scripts" "$tmp/logs" <<'PY' || fail "frame logs: $(ls "$tmp/logs")"
import os, sys
sys.path.insert(0, sys.argv[1])
import frame_log_reader as reader
names = sorted(os.listdir(sys.argv[2]))
assert names == [f"short-run{i}-1-quarble-marks-m-tri-sec{kind}.csv"
                 for i in (1, 2) for kind in ("-presentmon", "")], names
for name in names:
    read = reader.read_presentmon if "presentmon" in name else reader.read_mangohud
    assert len(read(os.path.join(sys.argv[2], name))) == 500, name
PY
  [ -z "$(pgrep -f "$QUARBLE_BUILD/linux/quarble-offscreen" 2>/dev/null)" ] || fail "a program is still running"
}

"case_$case_name"
echo "passed: $case_name"
