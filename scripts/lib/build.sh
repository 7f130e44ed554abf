# shellcheck shell=bash
# The build folders: configured once, built again whenever a script runs.

# quarble_build_dir DIR TESTS(ON/OFF) [--target NAME] [CMAKE_OPTION...]:
# configures DIR the first time with the options given, switches its tests
# on or off when it was configured otherwise, and builds it (all of it, or
# only NAME). The options only count the first time: a folder keeps its
# toolchain and build type. QUARBLE_JOBS sets the parallel jobs (default: one
# a core).
quarble_build_dir() {
  local dir=$1 tests=$2 only=()
  shift 2
  if [ "${1:-}" = --target ]; then
    only=(--target "$2")
    shift 2
  fi
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$QUARBLE_ROOT" -B "$dir" -DQUARBLE_TESTS="$tests" "$@" >/dev/null
  elif ! grep -qx "QUARBLE_TESTS:BOOL=$tests" "$dir/CMakeCache.txt"; then
    cmake "$dir" -DQUARBLE_TESTS="$tests" >/dev/null
  fi
  # Make's folder lines are noise here; other generators (CMAKE_GENERATOR=Ninja)
  # take no such option.
  local tool_options=()
  grep -qx 'CMAKE_GENERATOR:INTERNAL=Unix Makefiles' "$dir/CMakeCache.txt" &&
    tool_options=(-- --no-print-directory)
  cmake --build "$dir" -j "${QUARBLE_JOBS:-$(nproc)}" ${only[@]+"${only[@]}"} \
    ${tool_options[@]+"${tool_options[@]}"} | sed '/^\[/d'
}

# quarble_tests_of DIR: the test setting DIR was configured with (OFF for a
# folder not yet configured), so that a run never undoes a test build.
quarble_tests_of() {
  local tests
  tests=$(sed -n 's/^QUARBLE_TESTS:BOOL=//p' "$1/CMakeCache.txt" 2>/dev/null || true)
  echo "${tests:-OFF}"
}

# quarble_build ARCH TESTS(ON/OFF) [--target NAME]: a Windows build, cross
# compiled, in build/ARCH.
quarble_build() {
  quarble_build_dir "$QUARBLE_BUILD/$1" "$2" "${@:3}" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$(quarble_toolchain "$1")"
}

# quarble_build_native TESTS(ON/OFF/keep): the native X11 program, with the
# host compiler, in build/linux; "keep" keeps the folder's test setting.
quarble_build_native() {
  local dir="$QUARBLE_BUILD/linux" tests=$1
  [ "$tests" = keep ] && tests=$(quarble_tests_of "$dir")
  quarble_build_dir "$dir" "$tests" -DCMAKE_BUILD_TYPE=Release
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
  CC=clang CXX=clang++ quarble_build_dir "$dir" ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUARBLE_SANITIZE=ON -DQUARBLE_FUZZ=ON
}

# Builds the program that runs here (and always the 32-bit product), keeping
# each build folder's test setting.
quarble_build_program() {
  local arch archs=(win32)
  [ "$QUARBLE_ARCH" = win64 ] && archs+=(win64)
  for arch in "${archs[@]}"; do
    quarble_build "$arch" "$(quarble_tests_of "$QUARBLE_BUILD/$arch")"
  done
}

# quarble_sanitize_env: the settings the sanitized build runs with. Any
# report of the sanitizers fails the program that makes it; leaks inside the
# system's GL and X libraries are not ours.
quarble_sanitize_env() {
  # A small quarantine and no filling of new blocks: the GL driver's large
  # per-frame blocks would otherwise cost the fuzz replays most of their time.
  export ASAN_OPTIONS=halt_on_error=1:exitcode=23:detect_leaks=1:allocator_may_return_null=1
  ASAN_OPTIONS+=:quarantine_size_mb=16:max_malloc_fill_size=0
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  export LSAN_OPTIONS="suppressions=$QUARBLE_ROOT/tests/sanitize/lsan.supp:print_suppressions=0"
}
