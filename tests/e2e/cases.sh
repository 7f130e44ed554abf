#!/usr/bin/env bash
# cases.sh QUARBLE_EXE POKE_EXE CASE: one end-to-end case, driven as a user
# would: keystrokes, the menu by keyboard, and what the screen shows.
set -uo pipefail
Q_EXE=$1
Q_POKE=$2
case_name=$3
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

TITLE="Dravik's Quarble Application"
FOG="77,153,204"

expect_exit_zero() {
  q_wait_exit
  [ "$Q_RC" = 0 ] || q_fail "exit code $Q_RC, expected 0"
}

quit_with_escape() {
  q_key Escape
  expect_exit_zero
}

shot() {
  q_shot "$Q_TMP/$1.png" || q_fail "no screenshot"
  echo "$Q_TMP/$1.png"
}

# client_region FILE PART: a part of the client area as "x y w h".
client_region() {
  local x y w h
  read -r x y w h <<<"$(q_client_box "$1")"
  case "$2" in
    all) echo "$x $y $w $h" ;;
    top-left) echo "$x $y $((w / 2)) $((h * 2 / 5))" ;;
    bottom-left) echo "$x $((y + h * 17 / 20)) $((w / 2)) $((h * 3 / 20))" ;;
  esac
}

white_in() {
  local file
  file=$(shot region)
  # shellcheck disable=SC2046
  q_count "$file" white $(client_region "$file" "$1")
}

has_white_in() { [ "$(white_in "$1")" -gt 20 ]; }
no_white_in() { [ "$(white_in "$1")" -eq 0 ]; }

corner_colour() {
  local file x y w h
  file=$(shot corner)
  read -r x y w h <<<"$(client_region "$file" all)"
  q_colour "$file" $((x + 2)) $((y + h - 3))
}

fog_in_corner() { [ "$(corner_colour)" = "$FOG" ] || [ "$(corner_colour)" = "76,153,204" ]; }

same_picture() {
  [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]
}

# --------------------------------------------------------------- cases

case_start_caption() {
  q_start
  [ "$(q_caption)" = "$TITLE" ] || q_fail "caption '$(q_caption)'"
  quit_with_escape
}

case_small_window() {
  q_start -q
  local clientW clientH
  read -r _ _ _ _ clientW clientH _ <<<"$(q_poke place)"
  [ "$clientW" = 256 ] || q_fail "small client width $clientW"
  q_type Q
  q_poll 5 place_is "50 50 400 300" || q_fail "after Q: $(q_poke place)"
  q_type q
  q_poll 5 client_width_is 256 || q_fail "after q: $(q_poke place)"
  quit_with_escape
}

place_is() { q_poke place | grep -q "^$1 "; }
client_width_is() { [ "$(q_poke place | cut -d' ' -f5)" = "$1" ]; }

case_fog() {
  q_start -q
  [ "$(corner_colour)" = "0,0,0" ] || q_fail "background $(corner_colour) before F"
  q_type F
  q_poll 5 fog_in_corner || q_fail "background $(corner_colour) after F"
  quit_with_escape
}

# With every fragment rejected only the overlay text can reach the screen.
case_alpha_test_never() {
  q_start -q
  q_type 9
  q_poll 5 has_white_in top-left || q_fail "no status lines after 9"
  local file x y w h
  file=$(shot never)
  read -r x y w h <<<"$(client_region "$file" all)"
  local black white
  black=$(q_count "$file" black "$x" "$y" "$w" "$h")
  white=$(q_count "$file" white "$x" "$y" "$w" "$h")
  [ $((black + white)) = $((w * h)) ] || q_fail "scene pixels on screen: $((w * h - black - white))"
  quit_with_escape
}

case_freeze() {
  q_start -q
  local a b
  a=$(shot a1); sleep 0.5; b=$(shot a2)
  same_picture "$a" "$b" && q_fail "the scene does not move"
  q_type a
  sleep 0.5
  a=$(shot f1); sleep 0.7; b=$(shot f2)
  same_picture "$a" "$b" || q_fail "the scene moves after a"
  q_type a
  sleep 0.3
  a=$(shot r1); sleep 0.5; b=$(shot r2)
  same_picture "$a" "$b" && q_fail "the scene stays still after the second a"
  quit_with_escape
}

# Lit spheres have white highlights: with every scene fragment rejected
# ('9'), white on screen can only be the overlay's text.
start_with_empty_scene() {
  q_start -q
  q_type 9
  q_poll 3 has_white_in top-left || q_fail "no status lines after 9"
  q_poll 8 no_white_in all || q_fail "the status lines stay"
}

case_status_lines() {
  start_with_empty_scene
  local shown=$SECONDS
  q_type '?'
  q_poll 3 has_white_in top-left || q_fail "no status lines after ?"
  q_poll 8 no_white_in top-left || q_fail "the status lines stay"
  [ $((SECONDS - shown)) -ge 1 ] || q_fail "the status lines went at once"
  quit_with_escape
}

case_frame_rate() {
  start_with_empty_scene
  q_type ' '
  q_poll 8 has_white_in bottom-left || q_fail "no frame-rate line after space"
  quit_with_escape
}

NUMBER='[0-9][0-9.e+]*'
RUN_HEADER='# renderer: .+ \| vendor: .+ \| version: .+ \| client: [0-9]+x[0-9]+ \| spheres: [0-9]+ \| build: [a-z0-9]+ \| quarble: [0-9]+\.[0-9]+\.[0-9]+ \| commit: ([0-9a-f]{7,}|unknown) \| build type: [A-Za-z]+ \| heap: (pinned|default|custom: .+|windows) \| swap interval: .+'

# One-sphere mode ('1') keeps the benchmark's frames quick on this machine.
case_short_benchmark() {
  q_start -b
  q_type 1
  q_poll 300 q_caption_matches "^$NUMBER Quarble Marks \\(M Tri/Sec\\)\$" ||
    q_fail "caption '$(q_caption)'"
  grep -Eq "^$NUMBER Quarble Marks \\(M Tri/Sec\\)\$" "$Q_OUT" || q_fail "no result on stdout"
  quit_with_escape
}

case_long_benchmark() {
  q_start -B
  q_type 1
  q_poll 400 q_caption_matches "^$NUMBER SphereMap DL \\(TriStrips\\) 4 Lights\$" ||
    q_fail "caption '$(q_caption)'"
  local lines
  lines=$(tr -d '\r' <"$Q_OUT")
  printf '%s\n' "$lines" | sed -n 1p | grep -Eqx "$RUN_HEADER" || q_fail "stdout: $lines"
  printf '%s\n' "$lines" | sed -n 2p | grep -qx "Quarble Marks (M Tri/Sec)" || q_fail "stdout: $lines"
  printf '%s\n' "$lines" | sed -n 3p | grep -Eqx "$NUMBER Display List \\(TriStrips\\)" || q_fail "stdout: $lines"
  printf '%s\n' "$lines" | sed -n 4p | grep -Eqx "$NUMBER Vertex Array \\(Triangles\\)" || q_fail "stdout: $lines"
  printf '%s\n' "$lines" | sed -n 5p | grep -Eqx "$NUMBER SphereMap DL \\(TriStrips\\) 4 Lights" || q_fail "stdout: $lines"
  quit_with_escape
}

# The frame record as the reader of saved runs keeps it, and its clocks held
# against time taken here: a long run cut short by 'b' (said in a line), and
# the short run that follows to its result, timed from 'b' to its caption.
case_record_contract() {
  local t_b t_end
  q_start -q -B
  q_poll 60 q_caption_matches '^DL TriStrips \.\.\.$' || q_fail "caption '$(q_caption)'"
  t_b=$(date +%s.%N)
  q_type b
  q_poll 300 q_caption_matches "^$NUMBER Quarble Marks \\(M Tri/Sec\\)\$" ||
    q_fail "caption '$(q_caption)'"
  t_end=$(date +%s.%N)
  quit_with_escape
  /usr/bin/python3 "$(dirname "$0")/record_contract.py" "$Q_OUT" "$t_b" "$t_end" "$(nproc)" ||
    q_fail "the record: $(cat "$Q_OUT")"
}

# The frame logs of a short run, read back as their viewers read them and
# held against the frame record on standard output; and a folder they cannot
# go into, refused with one line before any window opens.
case_frame_log() {
  q_start -q -b --frame-log "$Q_TMP/run log"
  q_type 1
  q_poll 300 q_caption_matches "^$NUMBER Quarble Marks \\(M Tri/Sec\\)\$" ||
    q_fail "caption '$(q_caption)'"
  quit_with_escape
  /usr/bin/python3 "$(dirname "$0")/../scripts/frame_log_reader.py" check "$Q_OUT" \
    "Quarble Marks (M Tri/Sec)" || q_fail "the logs: $(tr -d '\r' <"$Q_OUT" | grep '^# frame log')"
  local rc=0 why
  (q_launch -q -b --frame-log /nonexistent/log) </dev/null >"$Q_TMP/stdout2" 2>"$Q_TMP/stderr" || rc=$?
  [ "$rc" = 2 ] || q_fail "an unwritable frame log: exit code $rc"
  why=$(tr -d '\r' <"$Q_TMP/stderr" | grep -v '^[0-9a-f]*:\(fixme\|err\|warn\):' || true)
  [[ "$why" == "quarble: cannot write the frame log /nonexistent/log-1-quarble-marks-m-tri-sec.csv: "* ]] ||
    q_fail "stderr: $why"
  [ "$(printf '%s\n' "$why" | wc -l)" = 1 ] || q_fail "stderr: $why"
}

# Space abandons a run: the caption keeps "Counting ...", and the status
# lines (which a running benchmark suppresses) answer '?' again.
ask_status_lines() {
  q_type '?'
  sleep 0.2
  has_white_in top-left
}

case_abandon_benchmark() {
  start_with_empty_scene
  q_type b
  q_poll 5 q_caption_matches '^Counting \.\.\.$' || q_fail "caption '$(q_caption)'"
  q_type '?'
  sleep 0.5
  no_white_in top-left || q_fail "status lines during a benchmark"
  q_type ' '
  # The benchmark is left at the next frame: a '?' typed before it is still
  # one typed during the benchmark, so it is typed again until one shows.
  q_poll 3 ask_status_lines || q_fail "no status lines after space"
  [ "$(q_caption)" = "Counting ..." ] || q_fail "caption '$(q_caption)'"
  quit_with_escape
}

case_exit_from_menu() {
  q_start
  q_key alt+f
  sleep 0.3
  q_key e
  expect_exit_zero
}

# As a window manager would ask it: Alt+F4 under Wine, WM_DELETE_WINDOW natively.
case_close_window() {
  q_start
  if q_native; then q_poke close; else q_key alt+F4; fi
  expect_exit_zero
}

# Natively F1 and F2 print what the Window menu shows on Windows.
case_f1_f2() {
  q_start -q
  q_key F1
  q_poll 5 grep -q '^Esc.Exit$' "$Q_OUT" || q_fail "no instructions: $(cat "$Q_OUT")"
  q_key F2
  q_poll 5 grep -q '^Extensions:  ' "$Q_OUT" || q_fail "no renderer information: $(cat "$Q_OUT")"
  grep -q '^Renderer:  .' "$Q_OUT" || q_fail "no renderer: $(cat "$Q_OUT")"
  [ "$(grep -c . "$Q_OUT")" -eq 27 ] || q_fail "$(cat "$Q_OUT")"
  quit_with_escape
}

# A display that goes away ends the program with a message, never a hang.
case_lost_display() {
  local n
  for n in $(seq 140 160); do [ -e "/tmp/.X11-unix/X$n" ] || break; done
  Xvfb ":$n" -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
  local server=$!
  q_poll 5 test -e "/tmp/.X11-unix/X$n" || q_fail "no second display"
  DISPLAY=":$n" "$Q_EXE" -q </dev/null >/dev/null 2>"$Q_TMP/stderr" &
  Q_PID=$!
  sleep 2
  q_running || q_fail "ended before the display went: $(cat "$Q_TMP/stderr")"
  kill "$server"
  wait "$server"
  q_wait_exit
  [ "$Q_RC" != "still running" ] || q_fail "still running without its display"
  [ "$Q_RC" != 0 ] || q_fail "exit code 0 without its display"
  [ "$(grep -c . "$Q_TMP/stderr")" -eq 1 ] || q_fail "stderr: $(cat "$Q_TMP/stderr")"
  grep -q 'connection to the X display was lost' "$Q_TMP/stderr" || q_fail "$(cat "$Q_TMP/stderr")"
}

# The window destroyed by another client: one line of the program's own and
# status 1, not Xlib's report of the failed request.
case_destroyed_window() {
  "$Q_EXE" -q </dev/null >/dev/null 2>"$Q_TMP/stderr" &
  Q_PID=$!
  q_poll 30 q_find_window || q_fail "the window did not appear: $(cat "$Q_TMP/stderr")"
  xdotool windowclose "$Q_WIN" || q_fail "xdotool could not destroy the window"
  q_wait_exit
  [ "$Q_RC" = 1 ] || q_fail "exit code $Q_RC"
  [ "$(cat "$Q_TMP/stderr")" = "quarble: the window was destroyed by another program" ] ||
    q_fail "stderr: $(cat "$Q_TMP/stderr")"
}

# Output that cannot be written is a failure, said in one line: the
# benchmark's results into a full device or a closed descriptor, and the
# answers to --help and --version into a full device.
case_lost_output() {
  local target why rc
  for target in full closed; do
    case "$target" in
      full) "$Q_EXE" -q -b </dev/null >/dev/full 2>"$Q_TMP/stderr" & why="No space left on device" ;;
      closed) "$Q_EXE" -q -b </dev/null >&- 2>"$Q_TMP/stderr" & why="Bad file descriptor" ;;
    esac
    Q_PID=$!
    q_poll 30 q_find_window || q_fail "$target: the window did not appear: $(cat "$Q_TMP/stderr")"
    q_poll 300 q_caption_matches "^$NUMBER Quarble Marks \\(M Tri/Sec\\)\$" ||
      q_fail "$target: caption '$(q_caption)'"
    q_key Escape
    q_wait_exit
    [ "$Q_RC" = 1 ] || q_fail "$target: exit code $Q_RC"
    [ "$(cat "$Q_TMP/stderr")" = "quarble: lines for standard output could not be written: $why" ] ||
      q_fail "$target: stderr: $(cat "$Q_TMP/stderr")"
  done
  for target in --help --version; do
    rc=0
    env -u DISPLAY "$Q_EXE" "$target" </dev/null >/dev/full 2>"$Q_TMP/stderr" || rc=$?
    [ "$rc" = 1 ] || q_fail "$target: exit code $rc"
    [ "$(cat "$Q_TMP/stderr")" = "quarble: cannot write to standard output: No space left on device" ] ||
      q_fail "$target: stderr: $(cat "$Q_TMP/stderr")"
  done
}

# Without a display at all: a message and exit status 1.
# With no display there is no window: status 1 and a line that says so, for
# the check too (a 0 would read as every scene matched).
case_no_display() {
  local rc switches why
  for switches in -q --validate; do
    rc=0
    # shellcheck disable=SC2086
    (unset DISPLAY; q_launch $switches) </dev/null >/dev/null 2>"$Q_TMP/stderr" || rc=$?
    [ "$rc" -eq 1 ] || q_fail "$switches: exit code $rc"
    why=$(tr -d '\r' <"$Q_TMP/stderr")
    grep -q 'cannot open the X display\|the main window could not be created' <<<"$why" ||
      q_fail "$switches: $why"
  done
}

# An X server without GLX: one line that says so, and status 1.
case_no_glx() {
  local n
  for n in $(seq 140 160); do [ -e "/tmp/.X11-unix/X$n" ] || break; done
  Xvfb ":$n" -screen 0 640x480x24 -nolisten tcp -extension GLX >/dev/null 2>&1 &
  local server=$! rc=0
  if q_poll 5 test -e "/tmp/.X11-unix/X$n"; then
    DISPLAY=":$n" timeout 30 "$Q_EXE" -q </dev/null >/dev/null 2>"$Q_TMP/stderr" || rc=$?
  else
    rc="no display"
  fi
  kill "$server"
  wait "$server"
  [ "$rc" = 1 ] || q_fail "exit code $rc: $(cat "$Q_TMP/stderr")"
  [ "$(grep -c . "$Q_TMP/stderr")" -eq 1 ] || q_fail "stderr: $(cat "$Q_TMP/stderr")"
  grep -qx "quarble: the X display :$n has no GLX extension, which OpenGL on X needs" \
    "$Q_TMP/stderr" || q_fail "$(cat "$Q_TMP/stderr")"
}

# --help and --version answer on standard output and end with 0 before
# anything opens (no display is even looked for), whatever else the command
# line holds; the first of the two wins.
case_informational_switches() {
  local version pattern args expect rc
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$(dirname "$Q_EXE")/CMakeCache.txt")
  [ -n "$version" ] || q_fail "no project version in the build's cache"
  pattern="quarble ${version//./\\.} \\(commit ([0-9a-f]{7,}|unknown), [A-Za-z]+ build\\)"
  while IFS='|' read -r args expect; do
    rc=0
    # shellcheck disable=SC2086
    env -u DISPLAY "$Q_EXE" $args </dev/null >"$Q_TMP/out" 2>"$Q_TMP/err" || rc=$?
    [ "$rc" -eq 0 ] || q_fail "'$args': exit $rc: $(cat "$Q_TMP/err")"
    [ ! -s "$Q_TMP/err" ] || q_fail "'$args': stderr: $(cat "$Q_TMP/err")"
    case "$expect" in
      help)
        { sed -n 1p "$Q_TMP/out" | grep -qx 'usage: quarble \[-b\] \[-B\] \[-q\] \[--validate\] \[--vsync\] \[--frame-log NAME\]' &&
          grep -q -- '^  --version ' "$Q_TMP/out" && grep -q -- '^  -B ' "$Q_TMP/out"; } ||
          q_fail "'$args': $(cat "$Q_TMP/out")" ;;
      version)
        { [ "$(grep -c . "$Q_TMP/out")" -eq 1 ] && grep -Eqx "$pattern" "$Q_TMP/out"; } ||
          q_fail "'$args': $(cat "$Q_TMP/out")" ;;
    esac
  done <<TABLE
--help|help
--version|version
-B --version -q|version
-x --help|help
--help --version|help
--version -b --help|version
TABLE
}

# Words the program does not know: it starts all the same, with the
# switches it does know, and names what it ignored in one line.
case_ignored_words() {
  Q_OUT="$Q_TMP/stdout"
  # A word with a newline and a terminal's escape in it is shown escaped, on the one line.
  "$Q_EXE" hello -q "-x -bq" "$(printf 'a\nb\033[2J')" </dev/null >"$Q_OUT" 2>"$Q_TMP/stderr" &
  Q_PID=$!
  q_poll 30 q_find_window || q_fail "the window did not appear: $(cat "$Q_TMP/stderr")"
  q_poll 10 q_caption_is_set || q_fail "the window has no caption"
  local clientW
  clientW=$(q_poke place | cut -d' ' -f5)
  [ "$clientW" = 256 ] || q_fail "client width $clientW: -q was not taken"
  [ "$(grep -c . "$Q_TMP/stderr")" -eq 1 ] || q_fail "stderr: $(cat "$Q_TMP/stderr")"
  grep -qxF 'quarble: ignored: hello -x -bq a\x0Ab\x1B[2J (switches: -b, -B, -q, --validate, --vsync, --frame-log; see --help)' "$Q_TMP/stderr" ||
    q_fail "stderr: $(cat "$Q_TMP/stderr")"
  quit_with_escape
}

# The picture check as a user runs it, in the default and the small window:
# a line "ok" for each expected picture the sources hold, the verdict last,
# status 0, and no picture of a differing scene left behind.
case_validate() {
  local expected rc switches
  expected=$(find "$(dirname "$0")/../../res/check" -name '*.png' | wc -l)
  for switches in "--validate" "-q --validate"; do
    rc=0
    # shellcheck disable=SC2086
    (cd "$Q_TMP" && q_launch $switches) </dev/null 2>"$Q_TMP/err" | tr -d '\r' >"$Q_TMP/out" ||
      rc=$?
    [ "$rc" = 0 ] || q_fail "'$switches': exit $rc: $(cat "$Q_TMP/out" "$Q_TMP/err")"
    [ "$(grep -c '^ok ' "$Q_TMP/out")" = "$expected" ] || q_fail "'$switches': $(cat "$Q_TMP/out")"
    [ "$(tail -n 1 "$Q_TMP/out")" = "picture check: ok | $expected of $expected scenes match" ] ||
      q_fail "'$switches': verdict: $(tail -n 1 "$Q_TMP/out")"
    ! ls "$Q_TMP"/quarble-check-* >/dev/null 2>&1 || q_fail "'$switches': pictures of differences"
  done
}

window_titled() {
  xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1
}

case_menu_windows() {
  q_start
  q_key alt+w Return
  q_poll 5 window_titled 'Since you asked\.\.\.' || q_fail "no instructions box"
  xdotool key Return
  q_poll 5 not_window_titled 'Since you asked\.\.\.' || q_fail "the box stays"
  q_key alt+w Down Return
  q_poll 5 window_titled 'Since you asked\.\.\.' || q_fail "no renderer box"
  xdotool key Return
  q_poll 5 not_window_titled 'Since you asked\.\.\.' || q_fail "the box stays"
  q_key alt+w a
  q_poll 5 window_titled 'About Quarble App' || q_fail "no about box"
  xdotool key Escape
  q_poll 5 not_window_titled 'About Quarble App' || q_fail "the about box stays"
  quit_with_escape
}

not_window_titled() { ! window_titled "$1"; }

# storm_text N: N random keys from the storm's alphabet, never Esc or 'a'.
storm_text() {
  local keys='+-bB RVTWKGuq' high=(é ü ß ñ ø å æ ç) text="" _
  for _ in $(seq 1 "$1"); do
    if [ $((RANDOM % 8)) = 0 ]; then
      text+=${high[$((RANDOM % ${#high[@]}))]}
    else
      text+=${keys:$((RANDOM % ${#keys})):1}
    fi
  done
  printf '%s' "$text"
}

storm() {
  q_focus
  xdotool type --delay 12 -- "$1"
  q_running || q_fail "the program ended during the storm"
}

# Thousands of random keys: the program keeps rendering and answering, and
# its own memory does not grow. Its own memory is the Windows side of the
# process (anonymous memory below the Unix libraries, scripts/dev/smaps-split.py);
# the GL driver's heap and generated code live on the Unix side and grow with
# the state combinations a storm reaches, so resident memory as a whole is
# shown but not judged. A few warm-up rounds first let the program make what
# it makes once (texture, vertex arrays, the benchmark's first run).
case_key_storm() {
  q_start -q
  for _ in 1 2 3; do
    storm "$(storm_text 300)"
  done
  local before mid after rss_before rss_mid rss_after
  before=$(q_memory windows) || q_fail "cannot read the program's memory"
  rss_before=$(q_rss)
  for _ in $(seq 1 "${STORM_ROUNDS:-10}"); do
    storm "$(storm_text 300)"
  done
  sleep 1
  mid=$(q_memory windows) || q_fail "cannot read the program's memory"
  rss_mid=$(q_rss)
  local pairs=""
  for _ in $(seq 1 100); do pairs+="+-"; done
  storm "$pairs"
  sleep 1
  after=$(q_memory windows) || q_fail "cannot read the program's memory"
  rss_after=$(q_rss)
  echo "program's own memory (Windows side): before $before KiB, after the storm $mid KiB, after +/- $after KiB"
  echo "resident memory (for information): before $rss_before KiB, after the storm $rss_mid KiB, after +/- $rss_after KiB"
  echo "now: $(q_memory)"
  local allowance=256
  [ $((mid - before)) -le "$allowance" ] || q_fail "the program's memory grew by $((mid - before)) KiB over the storm"
  [ $((after - mid)) -le "$allowance" ] || q_fail "the program's memory grew by $((after - mid)) KiB over +/-"
  expect_answering_and_rendering
  quit_with_escape
}

expect_answering_and_rendering() {
  [ -n "$(q_poke caption)" ] || q_fail "the program does not answer"
  local a b
  q_type ' '
  a=$(shot s1); sleep 0.5; b=$(shot s2)
  same_picture "$a" "$b" && q_fail "the program stopped rendering"
}

# The native program under the same storm. Its own memory shares one heap
# with the driver's here, so the tests of the portable code count its
# allocations instead; this case holds it to answering and rendering.
case_key_flood() {
  q_start -q
  local pairs=""
  for _ in $(seq 1 "${STORM_ROUNDS:-10}"); do
    storm "$(storm_text 300)"
  done
  for _ in $(seq 1 100); do pairs+="+-"; done
  storm "$pairs"
  expect_answering_and_rendering
  quit_with_escape
}

# Single buffering: every frame goes to the front buffer, and must still
# reach the window, frame after frame, without the GL's unsent work piling
# up in the process (which took a 32-bit process to its whole address space
# within seconds, and froze the picture).
case_single_buffer() {
  q_start -q
  sleep 1
  q_type D
  sleep 1
  local before after a b
  before=$(q_rss)
  sleep 4
  after=$(q_rss)
  echo "resident memory single-buffered: $before KiB, 4 s later $after KiB"
  [ $((after - before)) -le 32768 ] || q_fail "memory grew by $((after - before)) KiB in 4 s of single-buffered frames"
  a=$(shot d1); sleep 0.5; b=$(shot d2)
  same_picture "$a" "$b" && q_fail "the window stopped changing after D"
  q_type d
  a=$(shot e1); sleep 0.5; b=$(shot e2)
  same_picture "$a" "$b" && q_fail "the window stopped changing after d"
  quit_with_escape
}

case_resize_and_minimize() {
  q_start -q
  q_poke client 300 0
  sleep 1
  q_running || q_fail "ended at zero height"
  q_poke minimize
  sleep 0.5
  q_poke restore
  q_poke client 256 256
  sleep 1
  q_running || q_fail "ended after minimize and restore"
  local a b
  a=$(shot z1); sleep 0.5; b=$(shot z2)
  same_picture "$a" "$b" && q_fail "no frames after the resize"
  quit_with_escape
}

# The window unmapped and mapped again from outside, on a display with no
# window manager, after it had the X input focus: under Wine 8.0 it takes
# no more keys. The focus goes with the unmap, and Wine hands the foreground
# to its desktop window then; nothing hands it back at the map, and the X
# focus given again later is not enough (Wine waits for a window manager's
# WM_TAKE_FOCUS), so the keys go to the desktop. Wine's doing, not the
# program's: the smallest window with a GetMessage loop (plain_window.cpp)
# fares the same, whatever it is, and a click into the window gives either
# its keys back (docs/wine-or-native.md#keys-after-the-window-is-unmapped-and-mapped).
REMAP_VERDICT=""
escape_after_remap() {
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$Q_WIN" ] ||
    q_fail "$1: the window does not have the X focus before the unmap"
  xdotool windowunmap --sync "$Q_WIN" || q_fail "$1: could not unmap the window"
  sleep 0.3
  xdotool windowmap --sync "$Q_WIN" || q_fail "$1: could not map the window"
  sleep 0.5
  q_key Escape
  if q_poll 5 q_not_running; then REMAP_VERDICT=takes; else REMAP_VERDICT=loses; fi
  echo "$1, unmapped and mapped: $REMAP_VERDICT keys"
  [ "$REMAP_VERDICT" = takes ] && { expect_exit_zero; return 0; }
  # A user's way back: a click into the window, the pointer put back after.
  local x y
  read -r x y <<<"$(xdotool getmouselocation | sed -n 's/^x:\([0-9]*\) y:\([0-9]*\) .*/\1 \2/p')"
  xdotool mousemove --window "$Q_WIN" 100 150 click 1
  [ -n "$y" ] && xdotool mousemove "$x" "$y"
  q_key Escape
  q_wait_exit
  [ "$Q_RC" = 0 ] || q_fail "$1: after a click into the window, Esc: exit code $Q_RC, expected 0"
}

plain_window_found() {
  Q_WIN=$(xdotool search --onlyvisible --classname '^e2e_plain_window\.exe$' 2>/dev/null | head -n 1)
  [ -n "$Q_WIN" ]
}

plain_caption_is() { [ "$(q_caption)" = "$1" ]; }

case_unmapped_and_mapped() {
  local plain
  "$QUARBLE_WINE" "$(dirname "$Q_POKE")/e2e_plain_window.exe" </dev/null >/dev/null 2>&1 &
  Q_PID=$!
  q_poll 30 plain_window_found || q_fail "the plain window did not appear"
  q_type x
  q_poll 5 plain_caption_is "key x" || q_fail "the plain window took no key: '$(q_caption)'"
  escape_after_remap "the plain window"
  plain=$REMAP_VERDICT
  # As reported: the animation stopped ('a'), the program waiting in GetMessage.
  q_start -q
  q_type a
  sleep 0.5
  escape_after_remap "the program"
  [ "$REMAP_VERDICT" = "$plain" ] ||
    q_fail "the plain window $plain keys after the unmap and map, the program $REMAP_VERDICT them"
}

"case_$case_name"
echo "passed: $case_name"
