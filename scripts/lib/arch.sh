# shellcheck shell=bash
# Which Windows build runs here, and the Wine, prefix and build folder that
# run it.

# The program is a 32-bit Windows program, run under 32-bit Wine where this
# kernel runs 32-bit code. A kernel that runs none cannot run 32-bit Wine;
# there the same sources are built for 64-bit Windows and run under 64-bit
# Wine instead. QUARBLE_ARCH=win64 takes that path here too (so that both
# can be tried on one machine); QUARBLE_ARCH=win32 insists on the 32-bit one.
quarble_pick_arch() {
  case "${QUARBLE_ARCH:-}" in
    win64) quarble_use_arch win64 ;;
    win32)
      if ! quarble_runs_win32; then
        echo "QUARBLE_ARCH=win32, but 32-bit Wine cannot run here: $(quarble_why_no_win32)" >&2
        return 1
      fi
      quarble_use_arch win32 ;;
    "")
      if quarble_runs_win32; then
        quarble_use_arch win32
      else
        local why
        why=$(quarble_why_no_win32)
        # Only worth saying when this kernel could run it.
        case "$why" in *install*) echo "note: $why; using the 64-bit build under 64-bit Wine" >&2 ;; esac
        quarble_use_arch win64
      fi ;;
    *)
      echo "QUARBLE_ARCH is '$QUARBLE_ARCH': win32 or win64, or leave it unset" >&2
      return 1 ;;
  esac
}

quarble_runs_win32() {
  [ -x /usr/lib/wine/wine ] && /usr/lib/wine/wine --version >/dev/null 2>&1
}

# Whether this kernel runs 32-bit code, asked of whatever 32-bit program is
# here (32-bit Wine, or the i386 C library's loader): yes, no, or unknown
# when neither is installed.
quarble_kernel_runs_32bit() {
  local probe
  for probe in /usr/lib/wine/wine /lib/ld-linux.so.2; do
    [ -x "$probe" ] || continue
    if "$probe" --version >/dev/null 2>&1; then echo yes; else echo no; fi
    return 0
  done
  echo unknown
}

# Why 32-bit Wine does not run: not installed on a kernel that runs 32-bit
# code (the i386 C library's loader runs), or a kernel that runs none.
quarble_why_no_win32() {
  if [ -x /usr/lib/wine/wine ]; then
    echo "this kernel runs no 32-bit code (/usr/lib/wine/wine --version fails)"
  elif [ -x /lib/ld-linux.so.2 ] && /lib/ld-linux.so.2 --version >/dev/null 2>&1; then
    echo "32-bit Wine is not installed: install wine32:i386 (scripts/setup.sh windows does)"
  else
    echo "32-bit Wine is not installed (wine32:i386), and whether this kernel runs 32-bit code is unknown"
  fi
}

# quarble_use_arch ARCH: the Wine, prefix and build folder that run ARCH.
quarble_use_arch() {
  QUARBLE_ARCH=$1
  if [ "$1" = win32 ]; then
    QUARBLE_WINE=/usr/lib/wine/wine
    unset WINELOADER
  else
    QUARBLE_WINE=/usr/lib/wine/wine64
    export WINELOADER=$QUARBLE_WINE
  fi
  export WINEARCH=$1
  # The folder of the build that runs here, for the scripts that source this.
  # shellcheck disable=SC2034
  QUARBLE_RUN_BUILD="$QUARBLE_BUILD/$QUARBLE_ARCH"
  # Scripts started from this one (the tests run some) take the same path.
  export QUARBLE_ARCH QUARBLE_WINE
  export WINEPREFIX="$QUARBLE_BUILD/wineprefix-$QUARBLE_ARCH"
  # Quiet, but for the one line that says why 32-bit Wine could not start.
  export WINEDEBUG=-all,err+virtual
  export WINEDLLOVERRIDES="mscoree=;mshtml="
}

quarble_toolchain() {
  case "$1" in
    win32) echo "$QUARBLE_ROOT/cmake/i686-w64-mingw32.cmake" ;;
    win64) echo "$QUARBLE_ROOT/cmake/x86_64-w64-mingw32.cmake" ;;
  esac
}
