#!/bin/sh
# wine-run.sh PROGRAM.exe [arguments]: runs one Windows program under Wine
# (QUARBLE_WINE, or wine) for CTest. Wine's helper processes
# inherit the first program's output handles and outlive it, and CTest would
# wait for them: the output goes through a file instead, printed afterwards.
case "${1:-}" in
  -h | --help) sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0"; exit 0 ;;
esac
out=$(mktemp)
"${QUARBLE_WINE:-wine}" "$@" </dev/null >"$out" 2>&1
rc=$?
cat "$out"
rm -f "$out"
exit $rc
