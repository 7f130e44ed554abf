#!/usr/bin/env bash
# screenshots.sh [folder]: builds the program, runs it in its small window on
# a private X display and saves pictures of its scenes as the keys switch
# them: the default scene, spheres with the prism ('G'), wireframe spheres
# ('W') and checker-textured spheres ('T'). Pictures go to docs/ unless a
# folder is given.
set -euo pipefail
# shellcheck source=../env.sh
source "$(dirname "$0")/../env.sh"
quarble_answer_help "$0" "${1:-}"

shots="${1:-$QUARBLE_ROOT/docs}"
mkdir -p "$shots"

quarble_pick_arch
echo "building" >&2
quarble_build_program
exe="$QUARBLE_RUN_BUILD/quarble.exe"

pid=""
# shellcheck disable=SC2016  # expanded when the hook runs, at the exit
QUARBLE_EXIT_HOOK='[ -n "$pid" ] && kill "$pid" 2>/dev/null'
quarble_trap_exit
quarble_private_display
quarble_start_wine

"$QUARBLE_WINE" "$exe" -q </dev/null >/dev/null 2>&1 &
pid=$!

window=""
for _ in $(seq 1 600); do
  window=$(xdotool search --onlyvisible --classname '^quarble\.exe$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "the program's window did not appear" >&2
  exit 1
fi

press() {
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key --window "$window" "$1"
}

# Status lines show for two seconds after most keys; wait them out so that
# the pictures hold the scene alone.
shoot() {
  sleep "$2"
  import -window "$window" "$shots/$1.png"
  echo "saved $shots/$1.png" >&2
}

shoot scene 3
press G
shoot prism 1.5
press G
press G
press W
shoot wireframe 3
press W
press T
shoot textured 3

press Escape
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
wait "$pid" || true
