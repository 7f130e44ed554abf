// The scenes the picture check draws: every drawing path, and every piece of
// state a key reaches that changes the picture.
#ifndef QUARBLE_CHECK_SCENES_H
#define QUARBLE_CHECK_SCENES_H

// The picture's size: the default window's shape, and the small window's
// square. Small, so that every window and framebuffer holds it.
const int kCheckWidth = 224;
const int kCheckHeight = 170;
const int kCheckSquareEdge = 192;
const int kCheckMaxWidth = 224;
const int kCheckMaxHeight = 192;

// Frames advanced before a scene is drawn: the animation steps per frame,
// so the count fixes the picture. Early, the centre sphere is near and large
// and hides the far ring; deep, it has flown far into the scene (and the
// fog), and every ring shows round it.
const int kCheckFrames = 4;
const int kCheckDeepFrames = 40;

// How a scene's picture is held against its expectation.
const int kJudgeClose = 0;    // nearly every pixel as expected
// Conforming GLs differ in which pixels a line covers (the rules leave
// room), and so in many more of a wireframe's pixels than of a solid's.
const int kJudgeLines = 1;
const int kJudgeOverlay = 2;  // nothing but the overlay's line, which must show

struct CheckScene {
    const char* name;  // in the output, and the expected picture's file name
    const char* keys;  // key commands typed from the starting state
    int square;        // 1: the small window's square, else the default shape
    int judge;         // kJudgeClose, kJudgeLines or kJudgeOverlay
    int frames;        // kCheckFrames or kCheckDeepFrames
};

extern const CheckScene kCheckScenes[];
extern const int kCheckSceneCount;

#endif
