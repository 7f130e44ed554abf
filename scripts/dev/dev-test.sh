#!/usr/bin/env bash
# dev-test.sh TARGET [test-program arguments]: builds one test program and
# runs it directly under Wine on a private display (quicker than the whole
# suite while working on one area). QUARBLE_BUILD chooses the build folder.
set -euo pipefail
# shellcheck source=../env.sh
source "$(dirname "$0")/../env.sh"
quarble_answer_help "$0" "${1:-}"
target=$1
shift
quarble_pick_arch
dir="$QUARBLE_BUILD/$QUARBLE_ARCH"
quarble_build "$QUARBLE_ARCH" ON --target "$target"
quarble_trap_exit
quarble_private_display
quarble_start_wine
cd "$dir"
exe=$(find "$dir" -name "$target.exe" | head -n 1)
"$QUARBLE_ROOT/scripts/wine-run.sh" "$exe" "$@"
