# Sourced by the scripts: where the builds live, which Wine runs them, and a
# private X display when none is given.

QUARBLE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
QUARBLE_BUILD="${QUARBLE_BUILD:-$QUARBLE_ROOT/build}"
# Scripts started from these (the tests run some) use the same builds.
export QUARBLE_BUILD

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
  QUARBLE_RUN_BUILD="$QUARBLE_BUILD/$QUARBLE_ARCH"
  # Scripts started from this one (the tests run some) take the same path.
  export QUARBLE_ARCH QUARBLE_WINE
  export WINEPREFIX="$QUARBLE_BUILD/wineprefix-$QUARBLE_ARCH"
  # Quiet, but for the one line that says why 32-bit Wine could not start.
  export WINEDEBUG=-all,err+virtual
  export WINEDLLOVERRIDES="mscoree=;mshtml="
}

# Raises the C library's heap trimming for the programs a script starts, as
# the native program does for itself at start (Wine's Unix side cannot), so
# that a score repeats; the run header then says "heap: pinned". A caller
# that chose (QUARBLE_HEAP=default, or a heap variable of its own) is left
# as it is. 32-bit Wine is left at the defaults: its figures did not move
# with any heap setting, and a top pad can stop it from starting at all
# (quarble_heap_warning).
quarble_pin_heap() {
  local v
  [ "${QUARBLE_HEAP:-}" = default ] && return 0
  [ "${QUARBLE_ARCH:-}" = win32 ] && return 0
  for v in MALLOC_TRIM_THRESHOLD_ MALLOC_TOP_PAD_ MALLOC_MMAP_THRESHOLD_ MALLOC_MMAP_MAX_ \
           MALLOC_ARENA_MAX MALLOC_ARENA_TEST MALLOC_PERTURB_ MALLOC_CHECK_ GLIBC_TUNABLES; do
    [ -n "${!v+x}" ] && return 0
  done
  export MALLOC_TRIM_THRESHOLD_=1073741824 MALLOC_TOP_PAD_=67108864
}

# 32-bit Wine maps its shared user data at a fixed address a little above
# the brk heap, which starts up to 32 MiB above the loader at random: a top
# pad that lets the first allocation reach that address stops Wine before
# the program starts ("failed to map the shared user data"). Room seen: 15
# to 47 MiB, so a pad of 15 MiB or more fails some of the time.
QUARBLE_WIN32_TOP_PAD_LIMIT=15728640

# The caller's top pad in bytes (MALLOC_TOP_PAD_, or glibc.malloc.top_pad in
# GLIBC_TUNABLES), or nothing.
quarble_top_pad() {
  local pad=${MALLOC_TOP_PAD_:-}
  if [ -n "${GLIBC_TUNABLES:-}" ]; then
    local tunable
    tunable=$(tr ':' '\n' <<<"$GLIBC_TUNABLES" | sed -n 's/^glibc\.malloc\.top_pad=//p' | tail -n 1)
    [ -n "$tunable" ] && pad=$tunable
  fi
  # glibc reads the leading digits; a value it cannot read is no pad.
  [[ "$pad" =~ ^[0-9]+ ]] && echo "$((10#${BASH_REMATCH[0]:0:12}))"
  return 0
}

# quarble_heap_warning: says, before the program starts, when 32-bit Wine
# may not start with the heap the caller set; the setting itself is left.
quarble_heap_warning() {
  [ "${QUARBLE_ARCH:-}" = win32 ] || return 0
  local pad
  pad=$(quarble_top_pad)
  [ -n "$pad" ] && [ "$pad" -ge "$QUARBLE_WIN32_TOP_PAD_LIMIT" ] || return 0
  echo "warning: a heap top pad of $pad bytes (MALLOC_TOP_PAD_ or GLIBC_TUNABLES) can stop 32-bit" \
       "Wine from starting: it needs less than $QUARBLE_WIN32_TOP_PAD_LIMIT (15 MiB); left as set" >&2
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

# quarble_tail_errors FILE [WHAT]: the last lines of a program's standard
# error (or of WHAT), for a run that failed.
quarble_tail_errors() {
  [ -s "$1" ] || return 0
  echo "its last lines of ${2:-standard error}:" >&2
  tr -d '\r' <"$1" | tail -n 15 | sed 's/^/  | /' >&2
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
  elif ! grep -qx "QUARBLE_TESTS:BOOL=$2" "$dir/CMakeCache.txt"; then
    cmake "$dir" -DQUARBLE_TESTS="$2" >/dev/null
  fi
  cmake --build "$dir" -j "$(nproc)" -- --no-print-directory | sed '/^\[/d'
}

# quarble_build_native [TESTS(ON/OFF)]: the native X11 program, with the host
# compiler, in build/linux; without TESTS the folder keeps its setting.
quarble_build_native() {
  local dir="$QUARBLE_BUILD/linux" tests=${1:-}
  [ -n "$tests" ] || tests=$(sed -n 's/^QUARBLE_TESTS:BOOL=//p' "$dir/CMakeCache.txt" 2>/dev/null || true)
  tests=${tests:-OFF}
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$QUARBLE_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DQUARBLE_TESTS="$tests" >/dev/null
  elif ! grep -qx "QUARBLE_TESTS:BOOL=$tests" "$dir/CMakeCache.txt"; then
    cmake "$dir" -DQUARBLE_TESTS="$tests" >/dev/null
  fi
  cmake --build "$dir" -j "$(nproc)" -- --no-print-directory | sed '/^\[/d'
}

# quarble_build_sanitize: the native programs and tests under AddressSanitizer
# and UndefinedBehaviorSanitizer, in build/linux-sanitize (the sanitizer
# stage of scripts/test.sh), built with Clang so that the fuzz targets and
# their corpus replays come with them.
quarble_build_sanitize() {
  local dir="$QUARBLE_BUILD/linux-sanitize"
  # A folder left by an older GCC build cannot change its compiler in place.
  if [ -f "$dir/CMakeCache.txt" ] && ! grep -q '^QUARBLE_FUZZ:BOOL=ON' "$dir/CMakeCache.txt"; then
    rm -rf "$dir"
  fi
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S "$QUARBLE_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DQUARBLE_SANITIZE=ON -DQUARBLE_FUZZ=ON -DQUARBLE_TESTS=ON >/dev/null
  fi
  cmake --build "$dir" -j "$(nproc)" -- --no-print-directory | sed '/^\[/d'
}

# quarble_sanitize_env: any report of the sanitizers fails the program that
# makes it; leaks inside the system's GL and X libraries are not ours.
quarble_sanitize_env() {
  # A small quarantine and no filling of new blocks: the GL driver's large
  # per-frame blocks would otherwise cost the fuzz replays most of their time.
  export ASAN_OPTIONS=halt_on_error=1:exitcode=23:detect_leaks=1:allocator_may_return_null=1
  ASAN_OPTIONS+=:quarantine_size_mb=16:max_malloc_fill_size=0
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  export LSAN_OPTIONS="suppressions=$QUARBLE_ROOT/tests/sanitize/lsan.supp:print_suppressions=0"
}

# Builds the program that runs here (and always the 32-bit product), keeping
# each build folder's test setting, so that a run never undoes a test build.
quarble_build_program() {
  local arch tests
  for arch in win32 $([ "$QUARBLE_ARCH" = win64 ] && echo win64); do
    tests=$(sed -n 's/^QUARBLE_TESTS:BOOL=//p' "$QUARBLE_BUILD/$arch/CMakeCache.txt" 2>/dev/null || true)
    quarble_build "$arch" "${tests:-OFF}"
  done
}

# Stops, however the script ends (normally, on an error, Ctrl-C, SIGTERM or
# SIGHUP), what it started: QUARBLE_EXIT_HOOK first (a command of the
# script's own, such as ending the program it runs), then its Wine server and
# its private display. Call it before starting any of them.
quarble_trap_exit() {
  trap quarble_finish EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  trap 'exit 129' HUP
}

quarble_finish() {
  local rc=$?
  trap - EXIT INT TERM HUP
  if [ -n "${QUARBLE_CHILD:-}" ]; then
    # The child's whole process group at once: a test runner told alone
    # would start its next test.
    kill -- "-$QUARBLE_CHILD" 2>/dev/null || true
    wait "$QUARBLE_CHILD" 2>/dev/null || true
  fi
  if [ -n "${QUARBLE_EXIT_HOOK:-}" ]; then eval "$QUARBLE_EXIT_HOOK" || true; fi
  quarble_stop_wine
  exit "$rc"
}

# quarble_cpu_seconds PID: user and system seconds of the process and its
# threads so far, or nothing when it is gone.
quarble_cpu_seconds() {
  awk -v hz="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); split($0, f, " ");
    printf "%.2f\n", (f[12] + f[13]) / hz }' "/proc/$1/stat" 2>/dev/null || true
}

# quarble_load_now: the 1-minute load average.
quarble_load_now() {
  cut -d ' ' -f 1 /proc/loadavg
}

# quarble_wait_quiet: waits until the 1-minute load average is below
# QUARBLE_QUIET_LOAD (default 0.5), at most QUARBLE_QUIET_WAIT seconds
# (default 600), and says how long it waited, or that it gave up.
quarble_wait_quiet() {
  local quiet=${QUARBLE_QUIET_LOAD:-0.5} limit=${QUARBLE_QUIET_WAIT:-600} waited=0 load
  while load=$(quarble_load_now); awk -v l="$load" -v q="$quiet" 'BEGIN { exit !(l >= q) }'; do
    if [ "$waited" -ge "$limit" ]; then
      echo "  the machine did not become quiet in $limit s (load average $load)" >&2
      return 0
    fi
    sleep 5
    waited=$((waited + 5))
  done
  echo "  load average $load after $waited s of waiting" >&2
}

# quarble_process_tree PID: PID and all its descendants.
quarble_process_tree() {
  local p
  echo "$1"
  for p in $(pgrep -P "$1" 2>/dev/null); do quarble_process_tree "$p"; done
}

# quarble_run_child COMMAND...: runs COMMAND as a child that ends with this
# script, in a process group of its own that quarble_finish ends as one.
# (A signal reaches a script that waits for a foreground command only once
# that command has ended; one that waits with `wait` gets it at once.)
quarble_run_child() {
  setsid "$@" &
  QUARBLE_CHILD=$!
  local rc=0
  wait "$QUARBLE_CHILD" || rc=$?
  QUARBLE_CHILD=""
  return "$rc"
}

# Starts a private Xvfb unless told to use the display already set. The
# server picks a free display number itself and says which (-displayfd),
# so two scripts starting at once never race for the same one.
quarble_private_display() {
  local said n i
  said=$(mktemp)
  # -noreset: without it the server starts over, refusing connections
  # meanwhile, whenever its last client goes.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$said" >/dev/null 2>&1 &
  QUARBLE_XVFB_PID=$!
  for i in $(seq 1 200); do
    n=$(head -n 1 "$said")
    [ -n "$n" ] && break
    kill -0 "$QUARBLE_XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  rm -f "$said"
  if [ -z "$n" ]; then
    echo "could not start Xvfb" >&2
    return 1
  fi
  export DISPLAY=":$n"
  echo "private display $DISPLAY" >&2
}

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
      rm -rf "$WINEPREFIX"
      return 1
    fi
  fi
  "$(quarble_wineserver)" -p >/dev/null 2>&1 || true
}

quarble_stop_wine() {
  local server prefix i
  while read -r server prefix; do
    [ -n "$server" ] || continue
    WINEPREFIX=$prefix "$server" -k >/dev/null 2>&1 || true
    # -k returns at once; the display may go only after Wine's processes.
    for i in $(seq 1 50); do quarble_wineserver_running "$prefix" || break; sleep 0.1; done
  done <<<"${QUARBLE_WINE_STARTED:-}"
  QUARBLE_WINE_STARTED=""
  if [ -n "${QUARBLE_XVFB_PID:-}" ]; then
    kill "$QUARBLE_XVFB_PID" 2>/dev/null || true
    wait "$QUARBLE_XVFB_PID" 2>/dev/null || true
    QUARBLE_XVFB_PID=""
  fi
}
