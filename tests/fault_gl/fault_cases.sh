#!/usr/bin/env bash
# fault_cases.sh PROGRAM LAYER: the program's picture check under each fault
# of the GL layer (QUARBLE_GL_FAULT), against the table below. PROGRAM is
# quarble-offscreen (natively: the layer preloaded) or quarble.exe (under
# Wine: the layer as the opengl32.dll beside a copy of the program, as GL
# interception works on Windows). Each fault must turn every scene it
# touches to "differs", leave the others "ok", end the check with status 1
# and save a picture of each differing scene; with no fault, all are "ok".
set -euo pipefail
program=$1
layer=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# fault | the scenes whose picture it leaves as it was (every other differs);
# "none": the layer loaded, doing nothing wrong
# - drop-lists loses the first, third ... sphere list of each frame: only
#   scenes drawn without lists, or with nothing to see, stay.
# - no-lighting: the arrays without normals light every point of a sphere
#   alike, to the colour an unlit sphere has; without lights the program
#   turns lighting off itself.
# - swap-cull: lines are not culled; the culling modes "both" and "none"
#   have no side to swap. The arrays without normals take the normal the
#   last face drawn before them left, and that face is another one.
# - half-strips: the triangle lists, the lines and the prism (a quad strip)
#   have no triangle strip to halve; the arrays without normals again take
#   another face's normal.
# - nothing: the scene whose faces are all culled was black already; the
#   prism's few lines are judged as lines, within their share.
# - nearest-filter, mipmap-level: only the textured scenes; the wrong
#   mipmap level shows in the checker close up and in the sphere map with
#   four lights.
# - flat-ignored: only the two flat-shaded scenes.
# - no-fog: only the fog scenes.
# - no-specular: every lit solid scene but those whose highlights face away.
# - drop-list-N loses the Nth list of a frame: the centre sphere (1), one of
#   the middle ring (30) and one of the far ring (50), which only the deep
#   scenes (the centre sphere far off), the 32-sphere ring and the clip
#   plane's show.
table="
none|
drop-lists|immediate arrays-strips arrays-triangles arrays-strips-no-normals arrays-triangles-no-normals immediate-flat checker-immediate checker-arrays fog-arrays clip-plane-arrays wireframe-immediate cull-both cull-front-arrays alpha-test-never prism prism-wireframe deep-arrays-triangles
no-lighting|arrays-strips-no-normals arrays-triangles-no-normals no-light cull-both alpha-test-never prism-wireframe
no-texture|lists immediate arrays-strips arrays-triangles arrays-strips-no-normals arrays-triangles-no-normals no-light lights-2 lights-3 lights-4 spot-1 spots-4 flat immediate-flat fog fog-arrays clip-plane clip-plane-arrays wireframe wireframe-immediate wireframe-smooth-lines cull-front cull-both cull-none cull-front-arrays alpha-test-never one-sphere spheres-and-prism prism prism-wireframe spheres-12 spheres-32 small-window deep-lists deep-arrays-triangles deep-fog
swap-cull|wireframe wireframe-immediate wireframe-smooth-lines cull-both cull-none alpha-test-never prism-wireframe
half-strips|arrays-triangles wireframe wireframe-immediate wireframe-smooth-lines cull-both alpha-test-never prism prism-wireframe deep-arrays-triangles
nothing|cull-both prism-wireframe
nearest-filter|lists immediate arrays-strips arrays-triangles arrays-strips-no-normals arrays-triangles-no-normals no-light lights-2 lights-3 lights-4 spot-1 spots-4 flat immediate-flat fog fog-arrays clip-plane clip-plane-arrays wireframe wireframe-immediate wireframe-smooth-lines cull-front cull-both cull-none cull-front-arrays alpha-test-never one-sphere spheres-and-prism prism prism-wireframe spheres-12 spheres-32 small-window deep-lists deep-arrays-triangles deep-fog
mipmap-level|lists immediate arrays-strips arrays-triangles arrays-strips-no-normals arrays-triangles-no-normals no-light lights-2 lights-3 lights-4 spot-1 spots-4 flat immediate-flat sphere-map fog fog-arrays clip-plane clip-plane-arrays wireframe wireframe-immediate wireframe-smooth-lines cull-front cull-both cull-none cull-front-arrays alpha-test-never one-sphere spheres-and-prism prism prism-wireframe spheres-12 spheres-32 small-window deep-lists deep-arrays-triangles deep-sphere-map-4-lights deep-fog
flat-ignored|lists immediate arrays-strips arrays-triangles arrays-strips-no-normals arrays-triangles-no-normals no-light lights-2 lights-3 lights-4 spot-1 spots-4 checker checker-immediate checker-arrays sphere-map sphere-map-4-lights fog fog-arrays clip-plane clip-plane-arrays wireframe wireframe-immediate wireframe-smooth-lines cull-front cull-both cull-none cull-front-arrays alpha-test-never one-sphere spheres-and-prism prism prism-wireframe spheres-12 spheres-32 small-window deep-lists deep-arrays-triangles deep-sphere-map-4-lights deep-fog
no-fog|lists immediate arrays-strips arrays-triangles arrays-strips-no-normals arrays-triangles-no-normals no-light lights-2 lights-3 lights-4 spot-1 spots-4 flat immediate-flat checker checker-immediate checker-arrays sphere-map sphere-map-4-lights clip-plane clip-plane-arrays wireframe wireframe-immediate wireframe-smooth-lines cull-front cull-both cull-none cull-front-arrays alpha-test-never one-sphere spheres-and-prism prism prism-wireframe spheres-12 spheres-32 small-window deep-lists deep-arrays-triangles deep-sphere-map-4-lights
no-specular|arrays-strips-no-normals arrays-triangles-no-normals no-light wireframe wireframe-immediate wireframe-smooth-lines cull-front cull-both cull-front-arrays alpha-test-never prism prism-wireframe
drop-list-1|immediate arrays-strips arrays-triangles arrays-strips-no-normals arrays-triangles-no-normals immediate-flat checker-immediate checker-arrays fog-arrays clip-plane clip-plane-arrays wireframe-immediate cull-both cull-front-arrays alpha-test-never prism prism-wireframe deep-arrays-triangles
drop-list-30|immediate arrays-strips arrays-triangles arrays-strips-no-normals arrays-triangles-no-normals immediate-flat checker-immediate checker-arrays fog-arrays clip-plane-arrays wireframe wireframe-immediate wireframe-smooth-lines cull-both cull-front-arrays alpha-test-never one-sphere prism prism-wireframe spheres-12 deep-arrays-triangles
drop-list-50|lists immediate arrays-strips arrays-triangles arrays-strips-no-normals arrays-triangles-no-normals no-light lights-2 lights-3 lights-4 spot-1 spots-4 flat immediate-flat checker checker-immediate checker-arrays sphere-map sphere-map-4-lights fog fog-arrays clip-plane-arrays wireframe wireframe-immediate wireframe-smooth-lines cull-front cull-both cull-none cull-front-arrays alpha-test-never one-sphere spheres-and-prism prism prism-wireframe spheres-12 small-window deep-arrays-triangles
"

# run_check FAULT FOLDER: the check's output in FOLDER/out, its status echoed.
run_check() {
  local fault=$1 folder=$2 rc=0
  mkdir -p "$folder"
  case "$program" in
    *.exe)
      cp "$program" "$folder/quarble.exe"
      cp "$layer" "$folder/opengl32.dll"
      # n,b: the layer first, and the system's behind it when the layer
      # loads that by its full path.
      (cd "$folder" && QUARBLE_GL_FAULT=$fault \
        WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-};opengl32=n,b" \
        "${QUARBLE_WINE:-wine}" ./quarble.exe --validate) </dev/null 2>"$folder/err" |
        tr -d '\r' >"$folder/out" || rc=$?
      ;;
    *)
      env -u DISPLAY LD_PRELOAD="$layer" QUARBLE_GL_FAULT="$fault" "$program" --validate \
        --png "$folder/picture.png" </dev/null >"$folder/out" 2>"$folder/err" || rc=$?
      ;;
  esac
  echo "$rc"
}

failed=0
while IFS='|' read -r name unchanged; do
  [ -n "$name" ] || continue
  fault=$name
  [ "$name" != none ] || fault=""
  folder="$work/$name"
  rc=$(run_check "$fault" "$folder")
  scenes=$(awk '$1 == "ok" || $1 == "differs" {print $2}' "$folder/out")
  if [ "$(echo "$scenes" | grep -c .)" -lt 30 ]; then
    echo "FAIL $name: no scene lines (status $rc): $(cat "$folder/out" "$folder/err")"
    failed=1
    continue
  fi
  wrong=""
  while read -r scene; do
    want=differs
    if [ -z "$fault" ] || [[ " $unchanged " == *" $scene "* ]]; then want=ok; fi
    got=$(awk -v s="$scene" '$2 == s {print $1}' "$folder/out")
    [ "$got" = "$want" ] || wrong="$wrong $scene ($got, not $want)"
  done <<<"$scenes"
  differing=$(grep -c '^differs ' "$folder/out" || true)
  saved=$(find "$folder" -name 'quarble-check-*.bmp' -o -name 'picture-*.png' | wc -l)
  want_rc=1
  [ -n "$fault" ] || want_rc=0
  if [ -n "$wrong" ] || [ "$rc" != "$want_rc" ] || [ "$saved" != "$differing" ]; then
    echo "FAIL $name: status $rc (want $want_rc); pictures saved $saved of $differing;${wrong:+ wrong:$wrong}"
    failed=1
  else
    echo "ok   $name: status $rc, $differing scenes differ, each saved"
  fi
done <<<"$table"
exit "$failed"
