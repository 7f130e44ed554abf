// The off-screen shell's part of the state, which demo.shell points to:
// what the command line asked for, the EGL display and context, and the
// framebuffer object the frames are drawn into. EGL's handles are pointers,
// kept here without its headers so that the options and the tests need not
// include them.
#ifndef QUARBLE_OFFSCREEN_STATE_H
#define QUARBLE_OFFSCREEN_STATE_H

const int kPathLength = 512;
const int kKeysLength = 256;
const int kFaultLineLength = 200;

// How a frame ends: the GL finishes it, or finishes it and the frame is
// copied out of the GL as a software GL's swap copies it to the window.
const int kFrameEndFinish = 0;
const int kFrameEndCopy = 1;

struct ShellState {
    // Settings from the command line
    int width = 0;                   // framebuffer size, pixels: --size, else the
    int height = 0;                  //   programs' default or small client size
    int sizeGiven = 0;               // 1: --size chose width and height
    int device = -1;                 // EGL device index, -1: the surfaceless platform
    int frameLimit = 0;              // frames to draw when no benchmark runs
    int timeLimit = 900;             // seconds before a run that cannot end is stopped
    int frameEnd = kFrameEndFinish;  // kFrameEndFinish or kFrameEndCopy
    char picturePath[kPathLength] = {};  // PNG of the last frame, empty for none
    char keys[kKeysLength] = {};     // key commands applied before the first frame
    char recordDir[kPathLength] = {};  // folder for the check scenes' new expected pictures
    int unrecorded = 0;              // expected pictures that could not be written there

    // EGL and the framebuffer
    void* library = nullptr;         // libEGL, opened at run time
    void* display = nullptr;         // EGLDisplay
    void* context = nullptr;         // EGLContext
    unsigned framebuffer[3] = {};    // the framebuffer object frames are drawn into,
                                     //   its RGBA8 and its depth renderbuffer
    unsigned char* frameCopy = nullptr;  // width x height BGRA pixels, kFrameEndCopy only
    void (*frameTerminator)() = nullptr;  // glFrameTerminatorGREMEDY, where a tracer offers it
    int topOrigin = 0;               // 1: drawn with the window's origin at the top
    int fontLoaded = 0;              // 1: the overlay's font lists exist
    int closing = 0;                 // 1: asked to end (Esc among the keys)
    char timeLimitLine[kFaultLineLength] = {};  // said when the time limit ends the run
};

#endif
