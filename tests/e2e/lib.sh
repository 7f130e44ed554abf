# shellcheck shell=bash
# End-to-end helpers: start the real program (under Wine, or the native one)
# on the test display, drive it with real keystrokes, and look at it only
# from outside. Needs DISPLAY, WINEPREFIX and QUARBLE_WINE (set up by
# scripts/test.sh) for the Windows program, and Q_EXE and Q_POKE (paths to
# the program and its poke: quarble.exe and poke.exe, or quarble and poke).

Q_PID=""
Q_WIN=""
Q_OUT=""
Q_TMP=$(mktemp -d)

q_fail() {
  echo "FAIL: $*" >&2
  exit 1
}

q_cleanup() {
  if [ -n "$Q_PID" ] && kill -0 "$Q_PID" 2>/dev/null; then
    kill "$Q_PID" 2>/dev/null
    # A stopped program takes the signal only once it goes on.
    kill -CONT "$Q_PID" 2>/dev/null
    wait "$Q_PID" 2>/dev/null
  fi
  rm -rf "$Q_TMP"
}
trap q_cleanup EXIT

# q_poll SECONDS COMMAND...: true once COMMAND succeeds within the limit.
q_poll() {
  local limit=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -ge $limit ] && return 1
    sleep 0.1
  done
}

# Natively the window names its process, and only this program's will do
# (--all: every condition, where xdotool would otherwise take any one).
# Under Wine the class alone: the loader started need not be the process
# that owns the window.
q_find_window() {
  local only=()
  if q_native; then only=(--all --pid "$Q_PID"); fi
  Q_WIN=$(xdotool search --onlyvisible ${only[@]+"${only[@]}"} --classname "$(q_class)" 2>/dev/null | head -n 1)
  [ -n "$Q_WIN" ]
}

# Whether the program under test is the native one.
q_native() {
  case "$Q_EXE" in *.exe) return 1 ;; *) return 0 ;; esac
}

q_class() {
  if q_native; then echo '^quarble$'; else echo '^quarble\.exe$'; fi
}

# Run in the background: exec makes the program (or Wine's loader) the
# background job itself, so that $! is the process to find and to stop,
# not a shell around it.
q_launch() {
  if q_native; then exec "$Q_EXE" "$@"; else exec "$QUARBLE_WINE" "$Q_EXE" "$@"; fi
}

q_start() {
  Q_OUT="$Q_TMP/stdout"
  q_launch "$@" </dev/null >"$Q_OUT" 2>/dev/null &
  Q_PID=$!
  q_poll 30 q_find_window || q_fail "the window did not appear"
  q_poll 10 q_caption_is_set || q_fail "the window has no caption"
}

q_caption() {
  xprop -id "$Q_WIN" _NET_WM_NAME 2>/dev/null |
    sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'
}

q_caption_is_set() {
  [ -n "$(q_caption)" ]
}

q_caption_matches() {
  q_caption | grep -Eq "$1"
}

q_focus() {
  xdotool windowactivate --sync "$Q_WIN" >/dev/null 2>&1 || xdotool windowfocus --sync "$Q_WIN" 2>/dev/null
}

# q_type TEXT: typed as a user would, one character after another.
q_type() {
  q_focus
  xdotool type --delay 40 -- "$1"
}

# q_key KEYSYM...: named keys (Escape, space, alt+f, Return).
q_key() {
  q_focus
  xdotool key --delay 60 "$@"
}

q_running() {
  kill -0 "$Q_PID" 2>/dev/null
}

# q_wait_exit: waits for the program to end; its exit code goes into Q_RC.
# (Not in a command substitution: only this shell can wait for its child.)
q_wait_exit() {
  # shellcheck disable=SC2034  # read by the cases that source this
  Q_RC="still running"
  q_poll 20 q_not_running || return 0
  wait "$Q_PID"
  # shellcheck disable=SC2034  # read by the cases that source this
  Q_RC=$?
  Q_PID=""
}

q_not_running() {
  ! q_running
}

q_poke() {
  if q_native; then
    "$Q_POKE" "$@" </dev/null 2>/dev/null
  else
    "$QUARBLE_WINE" "$Q_POKE" "$@" </dev/null 2>/dev/null | tr -d '\r'
  fi
}

# q_shot FILE: a screenshot of the window as it is on screen.
q_shot() {
  import -window "$Q_WIN" "$1" 2>/dev/null
}

# q_client_box FILE: the client area inside a screenshot, "x y width height".
# The X window holds the menu bar above the client area.
q_client_box() {
  local clientW clientH imageW imageH
  read -r _ _ _ _ clientW clientH _ <<<"$(q_poke place)"
  read -r imageW imageH <<<"$(identify -format '%w %h' "$1")"
  echo "$(((imageW - clientW) / 2)) $((imageH - clientH)) $clientW $clientH"
}

# q_count FILE COLOUR X Y W H: pixels of exactly COLOUR (e.g. white, #4D99CC).
q_count() {
  convert "$1" -crop "$5x$6+$3+$4" +repage -alpha off -fill '#010203' +opaque "$2" \
    -fill white -opaque "$2" -fill black -opaque '#010203' -format '%[fx:round(mean*w*h)]' info:
}

# q_colour FILE X Y: the colour of one pixel as "r,g,b".
q_colour() {
  convert "$1" -crop "1x1+$2+$3" +repage -depth 8 -format '%[fx:round(255*r)],%[fx:round(255*g)],%[fx:round(255*b)]' info:
}

# q_rss: resident memory of the program's process in KiB.
q_rss() {
  awk '/^VmRSS:/ {print $2}' "/proc/$(q_program_pid)/status"
}

# q_program_pid: the Unix process that runs quarble.exe. The Wine loader
# started by q_start normally becomes it (the exe is mapped into it); should
# Wine ever hand it to another process, that is the one of this display that
# maps the same exe.
q_program_pid() {
  local exe p
  exe=$(readlink -f "$Q_EXE")
  if grep -qF -- "$exe" "/proc/$Q_PID/maps" 2>/dev/null; then
    echo "$Q_PID"
    return 0
  fi
  for p in $(pgrep -f -- "$(basename "$Q_EXE")" 2>/dev/null); do
    grep -qF -- "$exe" "/proc/$p/maps" 2>/dev/null || continue
    tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "DISPLAY=$DISPLAY" || continue
    echo "$p"
    return 0
  done
  echo "q_program_pid: no process maps $exe" >&2
  return 1
}

# q_memory [FIELD]: the program's resident memory split by owner (see
# scripts/dev/smaps-split.py), or one field of it in KiB ("windows": the
# Windows side, the program's own heaps and data). Under Wine the Windows
# side is what the process itself reports committed (the poke's regions),
# which holds for a 32-bit process too, where address alone cannot tell it
# from the GL's memory.
q_memory() {
  local pid regions=()
  pid=$(q_program_pid) || return 1
  if ! q_native; then
    # Bounded: Wine asks the program's process itself, which may be stuck.
    timeout 20 "$QUARBLE_WINE" "$Q_POKE" regions </dev/null 2>/dev/null | tr -d '\r' >"$Q_TMP/regions"
    [ -s "$Q_TMP/regions" ] || {
      echo "rss $(q_rss) KiB, vmsize $(awk '/^VmSize:/ {print $2}' "/proc/$pid/status") KiB" \
           "(not split: the program's committed regions could not be read)" >&2
      return 1
    }
    regions=(--windows-regions "$Q_TMP/regions")
  fi
  /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/../../scripts/dev/smaps-split.py" \
    ${1:+--field "$1"} ${regions[@]+"${regions[@]}"} "$pid"
}
