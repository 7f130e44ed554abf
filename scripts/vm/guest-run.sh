#!/bin/bash
# guest-run.sh tests|program: the host's job in the guest. The programs are
# copied into the guest's own /tmp first: started from the 9p share, a
# 32-bit program died at its first instruction.
#   tests   - each GoogleTest program once, with all its tests, two at a
#             time; XML reports and logs to /job/out.
#   program - quarble.exe -q -b --validate: the picture check, its window, the benchmark's caption, the
#             screen, Esc, the exit code and standard output to /job/out.
set -uo pipefail
# shellcheck source=guest-common.sh
source /job/guest-common.sh
stage=$1
limit=$(cat /job/limit)   # seconds for one program
out=/job/out
mkdir -p "$out" /tmp/q/tests
cp /job/bin/quarble.exe /tmp/q/
echo "stage $stage: guest up at $(now) s"
start_display || exit 1
"$wineserver" -p
echo "first Wine start from $(now) s"
"$wine" cmd /c exit 0 </dev/null >/dev/null 2>&1   # the first start warms the server
echo "... to $(now) s"

run_tests() {
  cp /job/bin/tests/*.exe /tmp/q/tests/
  # The real program's runs wait for minutes in this emulator.
  export QUARBLE_WAIT_SCALE=8
  local names=() name
  # Longest first, so the two lanes end close together.
  for name in test_interactive test_render test_geometry test_shell test_vertex_array_range; do
    [ -f "/tmp/q/tests/$name.exe" ] && names+=("$name")
  done
  for name in /tmp/q/tests/*.exe; do
    name=$(basename "$name" .exe)
    case " ${names[*]} " in *" $name "*) ;; *) [ "$name" = e2e_poke ] || names+=("$name") ;; esac
  done
  run_one() {
    local name=$1 start rc=0
    start=$(now)
    (cd /tmp/q/tests && timeout -k 10 "$limit" "$wine" "$name.exe" \
        --gtest_output="xml:$name.xml" </dev/null >"/tmp/q/$name.log" 2>&1) || rc=$?
    cp "/tmp/q/$name.log" "$out/"
    [ -f "/tmp/q/tests/$name.xml" ] && cp "/tmp/q/tests/$name.xml" "$out/"
    echo "$name $rc $start $(now)" >>"$out/programs"
  }
  # Two lanes, one per processor; each takes the next program when free.
  # (A plain wait would wait for the display as well.)
  local lane1 lane2
  lane() {
    local i
    while i=$(claim); [ -n "$i" ]; do run_one "${names[$i]}"; done
  }
  claim() {
    # The next program's index, taken under a lock shared by the lanes.
    (flock 8
     local i
     i=$(cat /tmp/q/next 2>/dev/null || echo 0)
     [ "$i" -lt "${#names[@]}" ] || exit 0
     echo $((i + 1)) >/tmp/q/next
     echo "$i") 8>/tmp/q/lock
  }
  lane & lane1=$!
  lane & lane2=$!
  wait "$lane1" "$lane2"
}

run_program() {
  local start pid win="" caption="" rc
  start=$(now)
  (cd /tmp/q && exec "$wine" quarble.exe -q -b --validate) </dev/null >/tmp/q/stdout 2>/tmp/q/stderr &
  pid=$!
  local deadline=$((SECONDS + limit))
  while [ $SECONDS -lt $deadline ] && kill -0 "$pid" 2>/dev/null; do
    win=$(xdotool search --onlyvisible --classname '^quarble\.exe$' 2>/dev/null | head -n 1)
    [ -n "$win" ] && break
    sleep 0.5
  done
  echo "window ${win:-none} $(now)" >"$out/program.events"
  if [ -n "$win" ]; then
    while [ $SECONDS -lt $deadline ] && kill -0 "$pid" 2>/dev/null; do
      caption=$(xdotool getwindowname "$win" 2>/dev/null)
      printf '%s\n' "$caption" | grep -Eq 'Quarble Marks \(M Tri/Sec\)$' && break
      sleep 1
    done
    echo "caption $(now) $caption" >>"$out/program.events"
    # The screen as it stands, and where the window is on it.
    cp /tmp/fb/Xvfb_screen0 "$out/screen.xwd"
    xdotool getwindowgeometry --shell "$win" >"$out/program.geometry" 2>/dev/null
    xdotool windowfocus --sync "$win" 2>/dev/null
    xdotool key --window "$win" Escape 2>/dev/null
    local i
    for i in $(seq 1 120); do kill -0 "$pid" 2>/dev/null || break; sleep 0.5; done
    kill -0 "$pid" 2>/dev/null && xdotool key Escape 2>/dev/null
    for i in $(seq 1 120); do kill -0 "$pid" 2>/dev/null || break; sleep 0.5; done
  fi
  if kill -0 "$pid" 2>/dev/null; then
    echo "still running: stopped" >>"$out/program.events"
    kill "$pid"
  fi
  rc=0
  wait "$pid" || rc=$?
  echo "exit $rc $(now)" >>"$out/program.events"
  echo "start $start" >>"$out/program.events"
  cp /tmp/q/stdout "$out/program.stdout"
  cp /tmp/q/stderr "$out/program.stderr"
}

case "$stage" in
  tests) run_tests ;;
  program) run_program ;;
esac
"$wineserver" -k
echo "stage $stage: done at $(now) s"
