# Sourced by the scripts: where the builds live, which Wine runs them, and a
# private X display when none is given.

QUARBLE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
QUARBLE_BUILD="${QUARBLE_BUILD:-$QUARBLE_ROOT/build}"

# The program is a 32-bit Windows program. A host whose kernel runs no 32-bit
# code cannot run 32-bit Wine; there the same sources are built for 64-bit
# Windows and run under 64-bit Wine instead.
quarble_pick_arch() {
  if [ -x /usr/lib/wine/wine ] && /usr/lib/wine/wine --version >/dev/null 2>&1; then
    QUARBLE_ARCH=win32
    QUARBLE_WINE=/usr/lib/wine/wine
    export WINEARCH=win32
  else
    QUARBLE_ARCH=win64
    QUARBLE_WINE=/usr/lib/wine/wine64
    export WINEARCH=win64
    export WINELOADER=$QUARBLE_WINE
  fi
  QUARBLE_RUN_BUILD="$QUARBLE_BUILD/$QUARBLE_ARCH"
  export QUARBLE_WINE
  export WINEPREFIX="$QUARBLE_BUILD/wineprefix-$QUARBLE_ARCH"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree=;mshtml="
}

quarble_toolchain() {
  case "$1" in
    win32) echo "$QUARBLE_ROOT/cmake/i686-w64-mingw32.cmake" ;;
    win64) echo "$QUARBLE_ROOT/cmake/x86_64-w64-mingw32.cmake" ;;
  esac
}

# quarble_build ARCH TESTS(ON/OFF)
quarble_build() {
  local dir="$QUARBLE_BUILD/$1"
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$QUARBLE_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$(quarble_toolchain "$1")" -DQUARBLE_TESTS="$2" >/dev/null
  else
    cmake "$dir" -DQUARBLE_TESTS="$2" >/dev/null
  fi
  cmake --build "$dir" -j "$(nproc)" -- --no-print-directory | sed '/^\[/d'
}

# Starts a private Xvfb unless told to use the display already set.
quarble_private_display() {
  local n
  for n in $(seq 91 130); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
      Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
      QUARBLE_XVFB_PID=$!
      export DISPLAY=":$n"
      local i
      for i in $(seq 1 100); do
        [ -e "/tmp/.X11-unix/X$n" ] && return 0
        sleep 0.05
      done
    fi
  done
  echo "could not start Xvfb" >&2
  return 1
}

# Keeps one wineserver alive for the session, so each program starts fast.
quarble_start_wine() {
  mkdir -p "$QUARBLE_BUILD"
  if [ ! -d "$WINEPREFIX" ]; then
    echo "creating the Wine prefix (once, about 10 s)" >&2
    "$QUARBLE_WINE" wineboot -i </dev/null >/dev/null 2>&1 || true
  fi
  "$(dirname "$QUARBLE_WINE")/wineserver${QUARBLE_ARCH#win}" -p >/dev/null 2>&1 || true
}

quarble_stop_wine() {
  "$(dirname "$QUARBLE_WINE")/wineserver${QUARBLE_ARCH#win}" -k >/dev/null 2>&1 || true
  if [ -n "${QUARBLE_XVFB_PID:-}" ]; then
    kill "$QUARBLE_XVFB_PID" 2>/dev/null || true
    wait "$QUARBLE_XVFB_PID" 2>/dev/null || true
  fi
}
