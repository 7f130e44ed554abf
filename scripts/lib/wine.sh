# shellcheck shell=bash
# The Wine server a script runs its Windows programs with, and what Wine
# says when a program never ran.

quarble_wineserver() {
  echo "$(dirname "$QUARBLE_WINE")/wineserver${QUARBLE_ARCH#win}"
}

# The Wine server that serves WINEPREFIX, if one runs: its socket lives in a
# folder named after the prefix's device and inode (server-DEV-INODE, in a
# temporary folder whose name varies), and the server works there.
quarble_wineserver_pid() {
  local prefix=${1:-$WINEPREFIX}
  [ -d "$prefix" ] || return 0
  local dir p
  dir="/server-$(printf '%x-%x' "0x$(stat -c %D "$prefix")" "$(stat -c %i "$prefix")")"
  for p in $(pgrep '^wineserver' 2>/dev/null); do
    case "$(readlink "/proc/$p/cwd" 2>/dev/null)" in */"${dir#/}") echo "$p" ;; esac
  done
  return 0
}

quarble_wineserver_running() {
  [ -n "$(quarble_wineserver_pid "$@")" ]
}

# Keeps one wineserver alive for the session, so each program starts fast.
# One that was already running is someone else's: it is used and left alone.
# Each started one is remembered (server and prefix), to be stopped at the
# end: a script may use both Wines.
quarble_start_wine() {
  mkdir -p "$QUARBLE_BUILD"
  if quarble_wineserver_running; then
    return 0
  fi
  QUARBLE_WINE_STARTED="${QUARBLE_WINE_STARTED:-}$(quarble_wineserver) $WINEPREFIX"$'\n'
  if [ ! -d "$WINEPREFIX" ]; then
    echo "creating the Wine prefix (once, about 10 s)" >&2
    local log="$QUARBLE_BUILD/wineboot-$QUARBLE_ARCH.log"
    # Without a raised heap top pad, which can stop Wine at random
    # (quarble_wine_failure): the prefix is not what is measured.
    env -u MALLOC_TOP_PAD_ "$QUARBLE_WINE" wineboot -i </dev/null >"$log" 2>&1 || true
    # wineboot's server would not stay: let it go, and start one that does.
    "$(quarble_wineserver)" -w >/dev/null 2>&1 || true
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      echo "the Wine prefix was not made${WINEPREFIX:+ ($WINEPREFIX)}" >&2
      local why
      why=$(quarble_wine_failure "$log")
      [ -n "$why" ] && echo "$why" >&2
      quarble_tail_errors "$log"
      rm -rf "${WINEPREFIX:?}"
      return 1
    fi
  fi
  "$(quarble_wineserver)" -p >/dev/null 2>&1 || true
}

# quarble_stop_wine: the Wine servers this script started, each waited for.
quarble_stop_wine() {
  local server prefix _
  while read -r server prefix; do
    [ -n "$server" ] || continue
    WINEPREFIX=$prefix "$server" -k >/dev/null 2>&1 || true
    # -k returns at once; the display may go only after Wine's processes.
    for _ in $(seq 1 50); do quarble_wineserver_running "$prefix" || break; sleep 0.1; done
  done <<<"${QUARBLE_WINE_STARTED:-}"
  QUARBLE_WINE_STARTED=""
}

# quarble_wine_failure FILE: what Wine's standard error in FILE says of why
# the program never ran, in one line, or nothing.
quarble_wine_failure() {
  if grep -q "failed to map the shared user data" "$1" 2>/dev/null; then
    local bits=64 starts="unset, it starts"
    if [ "${QUARBLE_ARCH:-}" = win32 ]; then bits=32 starts="below 15 MiB, or unset, it starts"; fi
    echo "$bits-bit Wine could not start: its shared user data collided with the C library's heap;" \
         "the heap top pad in force is ${MALLOC_TOP_PAD_:-unset} (MALLOC_TOP_PAD_)${GLIBC_TUNABLES:+, GLIBC_TUNABLES=$GLIBC_TUNABLES}:" \
         "$starts"
  fi
  return 0
}
