# shellcheck shell=bash
# The processes a script starts, ended with it however it ends; their CPU
# time, and the machine's load.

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

# shellcheck disable=SC2317  # run by the EXIT trap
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
  quarble_stop_servers
  exit "$rc"
}

# quarble_stop_servers: the Wine servers this script started, then its
# private display (Wine's processes must go first: they use the display).
quarble_stop_servers() {
  quarble_stop_wine
  quarble_stop_display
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

# quarble_process_tree PID: PID and all its descendants.
quarble_process_tree() {
  local p
  echo "$1"
  for p in $(pgrep -P "$1" 2>/dev/null); do quarble_process_tree "$p"; done
}

# quarble_cpu_seconds PID: user and system seconds of the process and its
# threads so far, or nothing when it is gone.
quarble_cpu_seconds() {
  awk -v hz="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); split($0, f, " ");
    printf "%.2f\n", (f[12] + f[13]) / hz }' "/proc/$1/stat" 2>/dev/null || true
}

# quarble_tail_errors FILE [WHAT]: the last lines of a program's standard
# error (or of WHAT), for a run that failed.
quarble_tail_errors() {
  [ -s "$1" ] || return 0
  echo "its last lines of ${2:-standard error}:" >&2
  tr -d '\r' <"$1" | tail -n 15 | sed 's/^/  | /' >&2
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
