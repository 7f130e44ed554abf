#!/usr/bin/env bash
# gzip_whole.sh SOURCE OUTPUT.gz: compresses SOURCE as Debian compresses
# its manual pages and change logs (-9, and -n: no name or time stamp in the
# file, so that two builds make the same bytes). The output is written to a
# temporary file of this run's own and renamed over OUTPUT.gz when whole: a
# stopped build leaves no half file that make would take as up to date.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: gzip_whole.sh SOURCE OUTPUT.gz" >&2; exit 2; }
temporary=$(mktemp "$2.XXXXXX.tmp")
trap 'rm -f "$temporary"' EXIT
gzip -9nc "$1" >"$temporary"
chmod 644 "$temporary"
mv -f "$temporary" "$2"
trap - EXIT
