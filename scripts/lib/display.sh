# shellcheck shell=bash
# A private X display for the programs a script starts.

# Starts a private Xvfb unless told to use the display already set. The
# server picks a free display number itself and says which (-displayfd),
# so two scripts starting at once never race for the same one.
quarble_private_display() {
  local said n="" _
  said=$(mktemp)
  # -noreset: without it the server starts over, refusing connections
  # meanwhile, whenever its last client goes.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$said" >/dev/null 2>&1 &
  QUARBLE_XVFB_PID=$!
  for _ in $(seq 1 200); do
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

# quarble_stop_display: the private display this script started, if any.
quarble_stop_display() {
  if [ -n "${QUARBLE_XVFB_PID:-}" ]; then
    kill "$QUARBLE_XVFB_PID" 2>/dev/null || true
    wait "$QUARBLE_XVFB_PID" 2>/dev/null || true
    QUARBLE_XVFB_PID=""
  fi
}
