/*
 * Holds the table that the picture check walks from top to bottom, one row for each picture drawn
 * and judged. A row gives the scene's name, its keys, whether the picture is square, how it is
 * judged and how many frames are advanced after the keys. The state is put back before each row,
 * so no scene depends on the one before it and rows can be reordered. The name, together with half
 * the picture's size, finds the expected picture; a row without one counts as differing. Changing
 * a row's keys, shape or frames therefore calls for a new expected picture.
 */
#include "validate/check_scenes.h"

// Each scene starts from the program's defaults (display lists, one
// infinite light, smooth shading, back faces culled, 20 spheres per ring)
// and types its keys, as a user would.
const CheckScene kCheckScenes[] = {
    {"lists", "", 0, kJudgeClose, kCheckFrames},
    {"immediate", "i", 0, kJudgeClose, kCheckFrames},
    {"arrays-strips", "v", 0, kJudgeClose, kCheckFrames},
    {"arrays-triangles", "v*", 0, kJudgeClose, kCheckFrames},
    {"arrays-strips-no-normals", "vn", 0, kJudgeClose, kCheckFrames},
    {"arrays-triangles-no-normals", "v*n", 0, kJudgeClose, kCheckFrames},
    {"no-light", "l", 0, kJudgeClose, kCheckFrames},
    {"lights-2", "L", 0, kJudgeClose, kCheckFrames},
    {"lights-3", "LL", 0, kJudgeClose, kCheckFrames},
    {"lights-4", "LLL", 0, kJudgeClose, kCheckFrames},
    {"spot-1", "k", 0, kJudgeClose, kCheckFrames},
    {"spots-4", "kLLL", 0, kJudgeClose, kCheckFrames},
    {"flat", "m", 0, kJudgeClose, kCheckFrames},
    {"immediate-flat", "im", 0, kJudgeClose, kCheckFrames},
    {"checker", "t", 0, kJudgeClose, kCheckFrames},
    {"checker-immediate", "it", 0, kJudgeClose, kCheckFrames},
    {"checker-arrays", "vt", 0, kJudgeClose, kCheckFrames},
    {"sphere-map", "tt", 0, kJudgeClose, kCheckFrames},
    {"sphere-map-4-lights", "ttLLL", 0, kJudgeClose, kCheckFrames},
    {"fog", "f", 0, kJudgeClose, kCheckFrames},
    {"fog-arrays", "fv", 0, kJudgeClose, kCheckFrames},
    {"clip-plane", "u", 0, kJudgeClose, kCheckFrames},
    {"clip-plane-arrays", "uv", 0, kJudgeClose, kCheckFrames},
    {"wireframe", "w", 0, kJudgeLines, kCheckFrames},
    {"wireframe-immediate", "wi", 0, kJudgeLines, kCheckFrames},
    {"wireframe-smooth-lines", "wA", 0, kJudgeLines, kCheckFrames},
    {"cull-front", "c", 0, kJudgeClose, kCheckFrames},
    {"cull-both", "cc", 0, kJudgeClose, kCheckFrames},
    {"cull-none", "ccc", 0, kJudgeClose, kCheckFrames},
    {"cull-front-arrays", "cv", 0, kJudgeClose, kCheckFrames},
    {"alpha-test-never", "9", 0, kJudgeOverlay, kCheckFrames},
    {"one-sphere", "1", 0, kJudgeClose, kCheckFrames},
    {"spheres-and-prism", "G", 0, kJudgeClose, kCheckFrames},
    {"prism", "GG", 0, kJudgeClose, kCheckFrames},
    {"prism-wireframe", "GGw", 0, kJudgeLines, kCheckFrames},
    {"spheres-12", "--------", 0, kJudgeClose, kCheckFrames},
    {"spheres-32", "++++++++++++", 0, kJudgeClose, kCheckFrames},
    {"small-window", "", 1, kJudgeClose, kCheckFrames},
    // The long benchmark's three phases as it draws them, the far ring in
    // sight, and the fog's depth.
    {"deep-lists", "", 0, kJudgeClose, kCheckDeepFrames},
    {"deep-arrays-triangles", "v*", 0, kJudgeClose, kCheckDeepFrames},
    {"deep-sphere-map-4-lights", "ttLLL", 0, kJudgeClose, kCheckDeepFrames},
    {"deep-fog", "f", 0, kJudgeClose, kCheckDeepFrames},
};
// Counted here because other files see the array only as extern without a bound, where sizeof
// cannot be applied. It follows the table by itself when a row is added or removed.
const int kCheckSceneCount = (int)(sizeof kCheckScenes / sizeof kCheckScenes[0]);
