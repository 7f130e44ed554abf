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

# Whether this kernel runs 32-bit code: yes, no, or unknown. Asked of the
# smallest 32-bit x86 program there is, written here (an ELF header, one
# segment, and exit(0) by the 32-bit system call), so that the answer needs
# nothing installed: a kernel without 32-bit support refuses its format. A
# folder that allows no programs leaves it unknown.
quarble_kernel_runs_32bit() {
  local dir rc=0 said
  dir=$(mktemp -d) || { echo unknown; return 0; }
  printf '%b' '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00' \
    '\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00' \
    '\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00' \
    '\x00\x00\x00\x00' \
    '\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08' \
    '\x5d\x00\x00\x00\x5d\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00' \
    '\xb8\x01\x00\x00\x00\x31\xdb\xcd\x80' >"$dir/exit32"
  chmod +x "$dir/exit32"
  said=$("$dir/exit32" 2>&1) || rc=$?
  rm -rf "$dir"
  if [ "$rc" -eq 0 ]; then
    echo yes
  elif [[ "$said" == *"format error"* ]]; then
    echo no
  else
    echo unknown
  fi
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
