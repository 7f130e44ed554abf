#!/bin/bash
# Runs once in the guest while its image is made: the 32-bit Wine prefix,
# kept in the image so that no later run waits for it.
set -euo pipefail
# shellcheck source=guest-common.sh
source /job/guest-common.sh
start_display
"$wine" wineboot -i
"$wineserver" -w
test -f "$WINEPREFIX/system.reg"
