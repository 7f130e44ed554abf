# shellcheck shell=bash
# Sourced by the scripts: where the builds live, and the functions of
# scripts/lib/, one file per concern:
#   arch.sh     which Windows build runs here, and its Wine and prefix
#   build.sh    the build folders, configured once and built
#   heap.sh     the C library's heap settings of the programs started
#   process.sh  what a script started, ended with it; CPU time and load
#   display.sh  a private X display
#   wine.sh     the Wine server, and why a program under Wine never ran
#   usage.sh    --help: a script's opening comment
#   lint.sh     shellcheck and pyflakes over the scripts

QUARBLE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
QUARBLE_BUILD="${QUARBLE_BUILD:-$QUARBLE_ROOT/build}"
# Scripts started from these (the tests run some) use the same builds.
export QUARBLE_BUILD

# shellcheck source=lib/arch.sh
source "$QUARBLE_ROOT/scripts/lib/arch.sh"
# shellcheck source=lib/build.sh
source "$QUARBLE_ROOT/scripts/lib/build.sh"
# shellcheck source=lib/heap.sh
source "$QUARBLE_ROOT/scripts/lib/heap.sh"
# shellcheck source=lib/process.sh
source "$QUARBLE_ROOT/scripts/lib/process.sh"
# shellcheck source=lib/display.sh
source "$QUARBLE_ROOT/scripts/lib/display.sh"
# shellcheck source=lib/wine.sh
source "$QUARBLE_ROOT/scripts/lib/wine.sh"
# shellcheck source=lib/usage.sh
source "$QUARBLE_ROOT/scripts/lib/usage.sh"
# shellcheck source=lib/lint.sh
source "$QUARBLE_ROOT/scripts/lib/lint.sh"
