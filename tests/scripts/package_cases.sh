#!/usr/bin/env bash
# package_cases.sh CASE: the release as a user gets it: the Debian package
# (checked, installed, run and removed), `cmake --install`, the Windows zip
# run under Wine, the commit a build records, the scripts on a system
# without apt, and the README's own build commands on a fresh clone. Needs
# what scripts/test.sh sets up (a private display, and for the zip a Wine
# server for the build's prefix). Status 77: skipped (says why).
set -euo pipefail
case_name=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/env.sh
source "$root/scripts/env.sh"
quarble_pick_arch
tmp=$(mktemp -d)
installed=""

cleanup() {
  local rc=$?
  # A package this case installed goes again, however the case ended.
  if [ -n "$installed" ]; then
    apt-get purge -y -qq -o DPkg::Lock::Timeout=600 quarble >/dev/null 2>&1 || true
  fi
  rm -rf "$tmp"
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

skip() {
  echo "SKIPPED: $*" >&2
  exit 77
}

# The version the build took from CMakeLists.txt (of build/linux, or the
# build folder named).
version() {
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$QUARBLE_BUILD/${1:-linux}/CMakeCache.txt"
}

# expect_result_line EXE SWITCHES...: runs the program on the display as a
# user would watch it, to the short benchmark's result on standard output
# after a run header that names this release.
expect_result_line() {
  local exe=$1 version=$2
  shift 2
  # The heap as the run command sets it: under 64-bit Wine glibc's trimming
  # raised, the same frames several times faster on Mesa's software GL, so
  # that the 500 timed frames take seconds, not minutes.
  ( quarble_pin_heap
    QUARBLE_SHOTS="$tmp/shots" "$root/scripts/headless-run.sh" "$exe" "$@" ) >"$tmp/run.txt" 2>&1 ||
    fail "$exe $*: $(cat "$tmp/run.txt")"
  tr -d '\r' <"$tmp/run.txt" >"$tmp/lines.txt"
  grep -Eq "^  # renderer: .* \| quarble: ${version//./\\.} \| commit: ([0-9a-f]+|unknown) \| build type: Release" \
    "$tmp/lines.txt" || fail "no run header of this release: $(cat "$tmp/run.txt")"
  grep -Eqx '  [0-9][0-9.e+]* Quarble Marks \(M Tri/Sec\)' "$tmp/lines.txt" ||
    fail "no result line: $(cat "$tmp/run.txt")"
  # Checked with nothing but what the package or the zip holds: the
  # expected pictures are the program's own.
  if [[ " $* " == *" --validate "* ]]; then
    grep -Eqx '  # picture checked: ok \| scenes: ([0-9]+) of \1 match' "$tmp/lines.txt" ||
      fail "the picture was not checked ok: $(cat "$tmp/run.txt")"
  fi
}

# expect_manual FILE: man renders it, without a warning from the formatter,
# with its sections.
expect_manual() {
  MANWIDTH=80 man --warnings -l "$1" >"$tmp/man.txt" 2>"$tmp/man.err" || fail "man -l $1: $(cat "$tmp/man.err")"
  [ ! -s "$tmp/man.err" ] || fail "man -l $1: $(cat "$tmp/man.err")"
  local section
  for section in NAME SYNOPSIS OPTIONS KEYS 'EXIT STATUS' ENVIRONMENT FILES; do
    grep -qx "$section" "$tmp/man.txt" || fail "no $section in $1"
  done
  grep -q "quarble $(version)" "$tmp/man.txt" || fail "$1 does not name version $(version)"
  { grep -q -- '--version' "$tmp/man.txt" && grep -q 'MALLOC_TRIM_THRESHOLD_' "$tmp/man.txt"; } ||
    fail "$1 lacks a switch or the environment"
}

# expect_offscreen FOLDER MANUAL: the off-screen program installed in FOLDER
# runs (its --version names this release) and its manual page renders, without
# a warning from the formatter, with its sections and every option of its --help.
expect_offscreen() {
  local program="$1/quarble-offscreen" page=$2
  [ -x "$program" ] || fail "not installed: $program"
  "$program" --version | grep -q "^quarble-offscreen $(version) " || fail "--version: $("$program" --version)"
  MANWIDTH=80 man --warnings -l "$page" >"$tmp/man.txt" 2>"$tmp/man.err" || fail "man -l $page: $(cat "$tmp/man.err")"
  [ ! -s "$tmp/man.err" ] || fail "man -l $page: $(cat "$tmp/man.err")"
  local section option
  for section in NAME SYNOPSIS OPTIONS 'EXIT STATUS' ENVIRONMENT FILES; do
    grep -qx "$section" "$tmp/man.txt" || fail "no $section in $page"
  done
  grep -q "quarble $(version)" "$tmp/man.txt" || fail "$page does not name version $(version)"
  for option in $("$program" --help | sed -n 's/^  \(-[-a-zA-Z]*\).*/\1/p'); do
    grep -q -- "^       $option\( \|$\)" "$tmp/man.txt" || fail "$page lacks $option"
  done
}

# The .deb: lintian finds no error, it installs, its program runs to a
# result, its manual page renders, and it goes again without a trace.
case_deb() {
  [ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
  if dpkg-query -W -f='${Status}' quarble 2>/dev/null | grep -q "ok installed"; then
    skip "a quarble package is already installed; this case installs and removes its own"
  fi
  "$root/scripts/package.sh" deb >"$tmp/package.txt" 2>&1 || fail "package.sh deb: $(cat "$tmp/package.txt")"
  local deb
  deb="$QUARBLE_BUILD/packages/quarble_$(version)_amd64.deb"
  [ -f "$deb" ] || fail "no $deb: $(cat "$tmp/package.txt")"

  lintian --no-tag-display-limit "$deb" >"$tmp/lintian.txt" 2>&1 || true
  if grep -q '^E: ' "$tmp/lintian.txt"; then fail "lintian: $(cat "$tmp/lintian.txt")"; fi
  dpkg-deb -f "$deb" Depends | grep -q 'libx11-6' || fail "dependencies: $(dpkg-deb -f "$deb" Depends)"
  local offscreen=""
  dpkg-deb -c "$deb" >"$tmp/contents.txt" || fail "dpkg-deb -c $deb"
  if grep -q ' \./usr/bin/quarble-offscreen$' "$tmp/contents.txt"; then
    offscreen=1
    # It loads libEGL itself, so the binary alone does not name it.
    dpkg-deb -f "$deb" Depends | grep -q 'libegl1' || fail "no EGL in the dependencies: $(dpkg-deb -f "$deb" Depends)"
  elif [ -x "$QUARBLE_BUILD/linux/quarble-offscreen" ]; then
    fail "the package lacks the off-screen program that was built"
  fi
  [ "$(dpkg-deb -f "$deb" Version)" = "$(version)" ] || fail "version $(dpkg-deb -f "$deb" Version)"

  # apt rather than dpkg: it waits for another installation to finish.
  installed=1
  apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 "$deb" \
    >"$tmp/dpkg.txt" 2>&1 || fail "installing: $(cat "$tmp/dpkg.txt")"
  dpkg -L quarble >"$tmp/files.txt"
  local file
  for file in /usr/bin/quarble /usr/share/man/man1/quarble.1.gz \
      /usr/share/applications/quarble.desktop /usr/share/icons/hicolor/48x48/apps/quarble.png \
      /usr/share/doc/quarble/README.md /usr/share/doc/quarble/LICENSE /usr/share/doc/quarble/copyright; do
    [ -f "$file" ] || fail "not installed: $file"
  done
  /usr/bin/quarble --version | grep -q "^quarble $(version) " || fail "--version: $(/usr/bin/quarble --version)"
  expect_result_line /usr/bin/quarble "$(version)" -q -b --validate
  expect_manual /usr/share/man/man1/quarble.1.gz
  if [ -n "$offscreen" ]; then
    expect_offscreen /usr/bin /usr/share/man/man1/quarble-offscreen.1.gz
    /usr/bin/quarble-offscreen --validate >"$tmp/offscreen.txt" 2>&1 ||
      fail "quarble-offscreen --validate: $(cat "$tmp/offscreen.txt")"
  fi

  apt-get purge -y -qq -o DPkg::Lock::Timeout=600 quarble >"$tmp/dpkg.txt" 2>&1 ||
    fail "removing: $(cat "$tmp/dpkg.txt")"
  installed=""
  ! dpkg-query -W quarble >/dev/null 2>&1 || fail "dpkg still knows the package"
  while read -r file; do
    [ -d "$file" ] || [ ! -e "$file" ] || fail "left behind: $file"
  done <"$tmp/files.txt"
  [ ! -e /usr/share/doc/quarble ] || fail "left behind: /usr/share/doc/quarble"
}

# `cmake --install` of the native build: the program, manual page, desktop
# entry, icons of the sizes their folders name, and the documents; and the
# off-screen program with its manual page when the build made it.
case_install() {
  cmake --install "$QUARBLE_BUILD/linux" --prefix "$tmp/usr" >"$tmp/install.txt" 2>&1 ||
    fail "cmake --install: $(cat "$tmp/install.txt")"
  local file
  for file in bin/quarble share/man/man1/quarble.1.gz share/applications/quarble.desktop \
      share/doc/quarble/README.md share/doc/quarble/LICENSE; do
    [ -f "$tmp/usr/$file" ] || fail "not installed: $file"
  done
  [ -x "$tmp/usr/bin/quarble" ] || fail "bin/quarble cannot be run"
  "$tmp/usr/bin/quarble" --help | grep -q '^usage: quarble' || fail "the installed program's --help"
  local size icons=0
  for size in 16 32 48 64 128 256; do
    file "$tmp/usr/share/icons/hicolor/${size}x$size/apps/quarble.png" |
      grep -q "PNG image data, $size x $size," || fail "icon ${size}x$size"
    icons=$((icons + 1))
  done
  { grep -qx 'Exec=quarble' "$tmp/usr/share/applications/quarble.desktop" &&
    grep -qx 'Icon=quarble' "$tmp/usr/share/applications/quarble.desktop"; } || fail "desktop entry"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$tmp/usr/share/applications/quarble.desktop" || fail "desktop entry"
  fi
  expect_manual "$tmp/usr/share/man/man1/quarble.1.gz"
  local offscreen=""
  if [ -x "$QUARBLE_BUILD/linux/quarble-offscreen" ]; then
    expect_offscreen "$tmp/usr/bin" "$tmp/usr/share/man/man1/quarble-offscreen.1.gz"
    offscreen=", the off-screen program and its manual page"
  fi
  echo "installed: program, manual page, desktop entry, $icons icons, documents$offscreen"
}

# The commit a build records: git's HEAD for the sources' own repository,
# "unknown" for sources outside any repository or inside another one's.
case_build_info() {
  local script="$root/cmake/build_info.cmake" header="$tmp/commit.h"
  mkdir -p "$tmp/tarball"
  cmake -DSOURCE_DIR="$tmp/tarball" -DOUTPUT="$header" -P "$script"
  grep -qx '#define QUARBLE_COMMIT "unknown"' "$header" || fail "no git: $(cat "$header")"
  cmake -DSOURCE_DIR="$root/src" -DOUTPUT="$header" -P "$script"
  grep -qx '#define QUARBLE_COMMIT "unknown"' "$header" || fail "a repository's subfolder: $(cat "$header")"
  if command -v git >/dev/null && git -C "$root" rev-parse --show-toplevel >/dev/null 2>&1; then
    cmake -DSOURCE_DIR="$root" -DOUTPUT="$header" -P "$script"
    grep -qx "#define QUARBLE_COMMIT \"$(git -C "$root" rev-parse --short=12 HEAD)\"" "$header" ||
      fail "the repository: $(cat "$header")"
    # Unchanged text is not written again, so an unchanged commit rebuilds nothing.
    touch -d '2000-01-01' "$header"
    cmake -DSOURCE_DIR="$root" -DOUTPUT="$header" -P "$script"
    [ "$(stat -c %Y "$header")" = "$(date -d '2000-01-01' +%s)" ] || fail "rewritten without a change"
  fi
}

# Without apt and dpkg the scripts name the Debian packages and stop with
# status 2 before building anything.
case_no_apt() {
  # Every command of this system but the package tools (the first of a name
  # wins, as in a search path).
  mkdir -p "$tmp/bin"
  local dir
  for dir in /usr/local/bin /usr/bin /bin; do
    ln -s "$dir"/* "$tmp/bin/" 2>/dev/null || true
  done
  rm -f "$tmp/bin/apt" "$tmp/bin/apt-get" "$tmp/bin/dpkg" "$tmp/bin/dpkg-query"
  local rc=0
  env -u DISPLAY PATH="$tmp/bin" "$root/scripts/run.sh" --native >"$tmp/out" 2>"$tmp/err" || rc=$?
  [ "$rc" -eq 2 ] || fail "run.sh --native: exit $rc: $(cat "$tmp/err")"
  { grep -q 'no apt-get and dpkg' "$tmp/err" && grep -q 'libx11-dev' "$tmp/err"; } || fail "$(cat "$tmp/err")"
  if grep -q 'wine\|mingw' "$tmp/err"; then fail "the native run names Windows packages: $(cat "$tmp/err")"; fi
  if grep -q 'building\|private display' "$tmp/err"; then fail "went on: $(cat "$tmp/err")"; fi
  rc=0
  PATH="$tmp/bin" "$root/scripts/setup.sh" >"$tmp/out" 2>"$tmp/err" || rc=$?
  { [ "$rc" -eq 2 ] && grep -q 'wine64' "$tmp/err"; } || fail "setup.sh: exit $rc: $(cat "$tmp/err")"
  # 32-bit Wine is named only where this kernel runs 32-bit code, as an
  # installed 32-bit Wine tells by starting or not.
  if [ -x /usr/lib/wine/wine ]; then
    if /usr/lib/wine/wine --version >/dev/null 2>&1; then
      grep -q 'wine32:i386' "$tmp/err" || fail "setup.sh leaves out 32-bit Wine: $(cat "$tmp/err")"
    else
      if grep -q ':i386' "$tmp/err"; then fail "setup.sh names 32-bit packages: $(cat "$tmp/err")"; fi
      grep -q 'runs no 32-bit code' "$tmp/err" || fail "setup.sh does not say why: $(cat "$tmp/err")"
    fi
  fi
}

# The README's manual build, word for word, on a fresh clone of the
# committed sources: it configures, builds optimised and runs.
case_readme_build() {
  { command -v git >/dev/null && git -C "$root" rev-parse HEAD >/dev/null 2>&1; } || skip "no git repository to clone"
  local commands
  commands=$(grep -o 'cmake -S \. -B build/linux && cmake --build build/linux' "$root/README.md" | head -n 1)
  [ -n "$commands" ] || fail "the README no longer gives the manual build"
  git clone --quiet --depth 1 "file://$root" "$tmp/clone" 2>"$tmp/err" || fail "git clone: $(cat "$tmp/err")"
  (cd "$tmp/clone" && eval "$commands") >"$tmp/build.txt" 2>&1 || fail "$commands: $(tail -n 30 "$tmp/build.txt")"
  grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$tmp/clone/build/linux/CMakeCache.txt" || fail "not a release build"
  # The compile flags as make or Ninja (CMAKE_GENERATOR) keeps them.
  local flags="$tmp/clone/build/linux/CMakeFiles/quarble.dir/flags.make"
  [ -f "$flags" ] || flags="$tmp/clone/build/linux/build.ninja"
  grep -q -- '-O[23s]' "$flags" || fail "built without optimisation"
  "$tmp/clone/build/linux/quarble" --version | grep -Eq '^quarble [0-9.]+ \(commit [0-9a-f]+, Release build\)$' ||
    fail "--version: $("$tmp/clone/build/linux/quarble" --version)"
  expect_result_line "$tmp/clone/build/linux/quarble" "$(version)" -q -b
}

# The Windows zip: the stripped 32-bit program, the 64-bit one in its own
# folder, README and LICENSE as CRLF text files; the program that runs here
# runs to a result under Wine.
case_zip() {
  "$root/scripts/package.sh" zip >"$tmp/package.txt" 2>&1 || fail "package.sh zip: $(cat "$tmp/package.txt")"
  local name
  name="quarble-$(version win32)-windows"
  local zip="$QUARBLE_BUILD/packages/$name.zip"
  [ -f "$zip" ] || fail "no $zip: $(cat "$tmp/package.txt")"
  python3 -m zipfile -e "$zip" "$tmp/unpacked" || fail "unzip $zip"
  local top="$tmp/unpacked/$name"
  (cd "$top" && find . -type f | sort) >"$tmp/files.txt"
  printf '%s\n' ./LICENSE.txt ./README.txt ./quarble.exe ./win64/quarble.exe | cmp -s - "$tmp/files.txt" ||
    fail "zip holds: $(cat "$tmp/files.txt")"
  file "$top/quarble.exe" | grep -q 'PE32 executable (GUI) Intel 80386' || fail "$(file "$top/quarble.exe")"
  file "$top/win64/quarble.exe" | grep -q 'PE32+ executable (GUI) x86-64' || fail "$(file "$top/win64/quarble.exe")"
  local exe
  for exe in quarble.exe win64/quarble.exe; do
    x86_64-w64-mingw32-objdump -h "$top/$exe" >"$tmp/sections.txt" || fail "objdump $exe"
    if grep -q '\.debug_\|\.stab' "$tmp/sections.txt"; then fail "$exe is not stripped"; fi
  done
  local text
  for text in README.txt LICENSE.txt; do
    [ "$(grep -c $'\r$' "$top/$text")" -eq "$(wc -l <"$top/$text")" ] ||
      fail "$text: not every line ends in CRLF"
  done
  grep -q 'MIT License' "$top/LICENSE.txt" || fail "LICENSE.txt"
  # README.txt: for a Windows user (what it is, how to start it, switches
  # and keys, a score read and kept, the processor and Windows it needs,
  # who makes it), and none of the Linux developer's instructions.
  tr -d '\r' <"$top/README.txt" >"$tmp/readme.txt"
  local want
  # shellcheck disable=SC2016  # the README's own words, backquotes and all
  for want in '## What it is' '`quarble.exe`; there is nothing to install' '## Switches' '| `-B` |' '## Keys' '| `Esc` | exit |' \
      '## Reading a score' 'quarble.exe -B > result.txt' 'SSE2' 'Windows XP or later' 'quarble@example.org'; do
    grep -qF -- "$want" "$tmp/readme.txt" || fail "README.txt lacks: $want"
  done
  for want in './scripts/' 'scripts/' 'apt ' 'sudo' 'cmake' 'Xvfb' 'windows:begin' 'windows:end' 'docs/' ']('; do
    if grep -qF -- "$want" "$tmp/readme.txt"; then fail "README.txt holds: $(grep -F -- "$want" "$tmp/readme.txt" | head -n 1)"; fi
  done
  exe="$top/quarble.exe"
  [ "$QUARBLE_ARCH" = win64 ] && exe="$top/win64/quarble.exe"
  expect_result_line "$exe" "$(version win32)" -q -b --validate
}

"case_$case_name"
echo "passed: $case_name"
