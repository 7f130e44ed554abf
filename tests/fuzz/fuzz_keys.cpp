// Key sequences through the key table into the state machine and onto a
// real GL: the off-screen program's shell, EGL's surfaceless platform and a
// small framebuffer object, set up once. Each input starts from the state a
// program starts with, but with only the centre sphere drawn ('1' brings
// the rings back): sixty spheres a frame would leave the fuzzer a few inputs
// a second. Its bytes are keys, and a NUL byte draws a frame (one more after
// the last key). A frame that leaves a GL error fails, as does anything the
// sanitizers see.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "bench/frame_advance.h"
#include "input/keyboard.h"
#include "offscreen/egl_binding.h"
#include "offscreen/framebuffer.h"
#include "render/frame.h"
#include "render/gl_setup.h"
#include "state/demo_state.h"
#include "state/tick_source.h"
#include "validate/picture_check.h"
#include "offscreen/offscreen_state.h"

namespace {

const int kMostFrames = 6;
const int kMostKeys = 64;
// A frame of the clock the frames see: time moves only when one is drawn,
// so that an input does the same each time it runs.
const Tick kFrameMs = 17;

Tick now = 1000;
DemoState* start;

Tick FakeTick()
{
    return now;
}

long long FakeFineNs()
{
    return (long long)now * 1000000;
}

int FakeCpuTimes(long long* userUs, long long* systemUs)
{
    *userUs = (long long)now * 500;
    *systemUs = 0;
    return 1;
}

void Fail(const char* what, unsigned code)
{
    fprintf(stderr, "fuzz_keys: %s (0x%04x)\n", what, code);
    abort();
}

void DrawOneFrame()
{
    now += kFrameMs;
    AdvanceFrame();
    PaintFrame();
    GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        Fail("a frame left a GL error", error);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetTickSource(FakeTick);
    SetFineClockSource(FakeFineNs);
    SetCpuTimesSource(FakeCpuTimes);
    ResetDemoState();
    demo.shell->width = 96;
    demo.shell->height = 72;
    char message[kFaultLineLength + kPathLength];
    if (!OpenEglContext(message, (int)sizeof message) || !CreateFramebuffer(message, (int)sizeof message)) {
        fprintf(stderr, "fuzz_keys: no GL to fuzz on: %s\n", message);
        exit(1);
    }
    SetUpGl();
    demo.settings.oneSphere = 1;
    start = new DemoState(demo);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (size_t)kMostKeys)
        return -1;
    RestoreState(*start);
    demo.shell->closing = 0;
    int frames = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] != 0)
            RunKeyCommand(data[i]);
        else if (frames < kMostFrames)
            DrawOneFrame(), ++frames;
        GLenum error = glGetError();
        if (error != GL_NO_ERROR)
            Fail("a key left a GL error", error);
    }
    DrawOneFrame();
    return 0;
}
