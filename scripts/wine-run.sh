#!/bin/sh
# Runs one Windows program under Wine for CTest. Wine's helper processes
# inherit the first program's output handles and outlive it, and CTest would
# wait for them: the output goes through a file instead, printed afterwards.
out=$(mktemp)
"${QUARBLE_WINE:-wine}" "$@" </dev/null >"$out" 2>&1
rc=$?
cat "$out"
rm -f "$out"
exit $rc
