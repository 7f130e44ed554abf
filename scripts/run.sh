#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program under Wine.
# With a display (DISPLAY set) it starts the program with the switches given.
# Without one it runs the long benchmark ("-B" unless other switches are
# given) on a private X display, prints the results, saves a screenshot of
# the result and ends the program with Esc.
set -euo pipefail
source "$(dirname "$0")/env.sh"

"$QUARBLE_ROOT/scripts/setup.sh"
quarble_pick_arch
echo "building" >&2
quarble_build win32 OFF
[ "$QUARBLE_ARCH" = win64 ] && quarble_build win64 OFF
exe="$QUARBLE_RUN_BUILD/quarble.exe"

if [ -n "${DISPLAY:-}" ]; then
  quarble_start_wine
  exec "$QUARBLE_WINE" "$exe" "$@"
fi

quarble_private_display
trap quarble_stop_wine EXIT
quarble_start_wine
[ $# -eq 0 ] && set -- -B
exec "$QUARBLE_ROOT/scripts/headless-run.sh" "$exe" "$@"
