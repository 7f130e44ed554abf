#!/usr/bin/env bash
# install.sh [INSTALL_DIR]: installs Quarble for the Phoronix Test Suite. PTS
# runs it from the test's install folder (also HOME) with that folder as the
# argument, and keeps what it prints for `phoronix-test-suite debug-install`.
# Nothing is downloaded: the programs come from the first of
#   QUARBLE_PROGRAMS  a folder holding quarble and quarble-offscreen already
#                     built (a build folder such as build/linux);
#   QUARBLE_DEB       a release package (quarble_*.deb), unpacked here without
#                     root (its libraries must be installed: apt does that
#                     when the package itself is installed);
#   QUARBLE_SOURCE    a Quarble source tree, built here with CMake;
#   the source tree this profile folder sits in (packaging/pts/quarble), when
#                     PTS reaches the folder through a link into the tree;
#   the installed package (/usr/bin/quarble-offscreen).
# Then it writes the run script PTS starts for each run: ./quarble PROGRAM
# BENCHMARK SIZE (the profile's options, in that order).
set -euo pipefail
dest=$(cd "${1:-.}" && pwd)
profile=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)

is_quarble_tree() {
  [ -f "$1/CMakeLists.txt" ] && grep -q '^project(Quarble ' "$1/CMakeLists.txt"
}

# build_tree TREE: the two programs built from TREE in this folder; their folder.
build_tree() {
  echo "building Quarble from $1" >&2
  cmake -S "$1" -B "$dest/build" -DCMAKE_BUILD_TYPE=Release -DQUARBLE_TESTS=OFF >&2
  cmake --build "$dest/build" -j "$(nproc)" --target quarble quarble-offscreen >&2
  echo "$dest/build"
}

if [ -n "${QUARBLE_PROGRAMS:-}" ]; then
  bin=$(cd "$QUARBLE_PROGRAMS" && pwd)
  echo "using the programs in $bin (QUARBLE_PROGRAMS)"
elif [ -n "${QUARBLE_DEB:-}" ]; then
  [ -f "$QUARBLE_DEB" ] || { echo "QUARBLE_DEB: no such file: $QUARBLE_DEB" >&2; exit 1; }
  rm -rf "$dest/deb"
  dpkg-deb -x "$QUARBLE_DEB" "$dest/deb"
  bin="$dest/deb/usr/bin"
  echo "unpacked $QUARBLE_DEB (QUARBLE_DEB)"
elif [ -n "${QUARBLE_SOURCE:-}" ]; then
  is_quarble_tree "$QUARBLE_SOURCE" ||
    { echo "QUARBLE_SOURCE: not a Quarble source tree: $QUARBLE_SOURCE" >&2; exit 1; }
  bin=$(build_tree "$(cd "$QUARBLE_SOURCE" && pwd)")
elif is_quarble_tree "$profile/../../.."; then
  bin=$(build_tree "$(cd "$profile/../../.." && pwd)")
elif [ -x /usr/bin/quarble-offscreen ] && [ -x /usr/bin/quarble ]; then
  bin=/usr/bin
  echo "using the installed package's programs in /usr/bin"
else
  echo "no Quarble to install: set QUARBLE_DEB to a release package, QUARBLE_SOURCE to a" \
       "source tree or QUARBLE_PROGRAMS to a build folder, or install the package" \
       "(sudo apt install ./quarble_*.deb)" >&2
  exit 1
fi
for program in quarble quarble-offscreen; do
  [ -x "$bin/$program" ] || { echo "no $program in $bin" >&2; exit 1; }
done
# A program that cannot start (a library missing) fails the install, not every run.
"$bin/quarble-offscreen" --version

cat >"$dest/quarble" <<'RUN'
#!/usr/bin/env bash
# quarble PROGRAM BENCHMARK SIZE: one run for the Phoronix Test Suite.
#   PROGRAM    offscreen (quarble-offscreen: EGL, no display) or windowed
#              (the X11 program on DISPLAY)
#   BENCHMARK  long (-B, three phases) or short (-b)
#   SIZE       full (952x722) or small (-q, 256x256)
# The program's standard output goes to LOG_FILE, which PTS parses, with one
# line more at its end: every timed frame's time in milliseconds, in the form
# PTS reads for its frame-time graph ("individual frame times (ms): a, b, ...").
# The run's status goes to ~/test-exit-status, where PTS looks for it.
set -euo pipefail
bin=@BIN@
program=${1:-} benchmark=${2:-} size=${3:-}
out=$(mktemp "$HOME/run.XXXXXX")
err=$(mktemp "$HOME/run.XXXXXX")
pid=""
finish() {
  local rc=$?
  trap - EXIT INT TERM
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -f "$out" "$err"
  exit "$rc"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
  echo "quarble: $*" >&2
  echo 1 >"$HOME/test-exit-status"
  exit 1
}

case "$benchmark" in
  long) switches=(-B) ;;
  short) switches=(-b) ;;
  *) fail "the benchmark is long or short, not '$benchmark'" ;;
esac
case "$size" in
  full) ;;
  small) switches+=(-q) ;;
  *) fail "the size is full or small, not '$size'" ;;
esac

status=0
case "$program" in
  offscreen)
    "$bin/quarble-offscreen" "${switches[@]}" </dev/null >"$out" 2>"$err" || status=$?
    ;;
  windowed)
    [ -n "${DISPLAY:-}" ] || fail "the windowed run needs a display (DISPLAY is not set)"
    # The window stays open after its benchmark: the run waits for the figures
    # (a line that starts with one; the program writes its result lines
    # together, at the run's end) or the word that the run was cut short,
    # lets the comment lines that follow them arrive, then ends the program.
    "$bin/quarble" "${switches[@]}" </dev/null >"$out" 2>"$err" &
    pid=$!
    limit=$((SECONDS + 900))
    until grep -q -e '^[0-9]' -e '^# cut short |' "$out"; do
      kill -0 "$pid" 2>/dev/null || break
      [ "$SECONDS" -lt "$limit" ] || break
      sleep 0.5
    done
    last=-1
    while [ "$(wc -c <"$out")" != "$last" ]; do
      last=$(wc -c <"$out")
      sleep 1
    done
    if kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    else
      wait "$pid" || status=$?
    fi
    pid=""
    ;;
  *) fail "the program is offscreen or windowed, not '$program'" ;;
esac

log=${LOG_FILE:-$HOME/quarble.log}
cat "$out" >"$log"
awk -F ' [|] ' '
  /^# frame times us [|]/ {
    n = split($4, us, " ")
    for (i = 1; i <= n; i++) { line = line sep sprintf("%.3f", us[i] / 1000); sep = ", " }
  }
  END { if (line != "") print "individual frame times (ms): " line }' "$out" >>"$log"
# What PTS shows of the run: the result lines, or why there are none.
grep -v '^# frame' "$out" || true
if ! grep -q '^[0-9]' "$out"; then
  cat "$err" >&2
  [ "$status" -ne 0 ] || status=1
fi
echo "$status" >"$HOME/test-exit-status"
RUN
sed -i "s|@BIN@|$(printf '%q' "$bin" | sed 's/[|&\\]/\\&/g')|" "$dest/quarble"
chmod +x "$dest/quarble"
echo "installed: $dest/quarble runs the programs in $bin"
