// What the portable code asks of the system and the GL binding, where there
// is no window: EGL's context and a framebuffer object stand for it. No
// caption and no window size: the result lines on standard output are the
// score, and the size is fixed when the program starts (-q or --size).
#include <cstdio>
#include <cstring>

#include "state/demo_state.h"
#include "state/shell.h"
#include "state/shell_gl.h"

#include "offscreen/egl_binding.h"
#include "offscreen/framebuffer.h"
#include "offscreen/png_picture.h"
#include "offscreen/offscreen_state.h"

const char kShellBuildName[] = "linux-offscreen";
// Drivers that offer the range extension natively publish their allocator
// under its GLX name, which their EGL hands out too.
const char kShellVarAllocatorName[] = "glXAllocateMemoryNV";

// A framebuffer object has one colour buffer, which the frame draws into
// whether it is single- or double-buffered: 'd' changes nothing here.
void ShellBeginFrame()
{
    ShellBindContext();
}

// glFinish, because a swap waits until the frame is drawn before it shows
// it; a flush alone would let the next frame's work start while this one is
// still being drawn, and count frames not yet done. A software GL's swap
// also copies the frame out of the GL for the window system, which
// kFrameEndCopy does too, in the order an X server takes pixels. With no
// swap, a tracer sees no frames: where one offers a frame terminator
// (apitrace does), the frame's end is marked with it, so that a replay can
// picture each frame and a driver's CI the last one.
void ShellEndFrame(int)
{
    if (demo.shell->frameEnd == kFrameEndCopy && demo.shell->frameCopy) {
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, demo.clientWidth, demo.clientHeight, GL_BGRA, GL_UNSIGNED_BYTE,
                     demo.shell->frameCopy);
    } else {
        glFinish();
    }
    if (demo.shell->frameTerminator)
        demo.shell->frameTerminator();
}

ShellProc ShellGetProcAddress(const char* name)
{
    return EglProcAddress(name);
}

int ShellBindContext()
{
    if (!MakeEglContextCurrent())
        return 0;
    BindFramebuffer();
    return 1;
}

void ShellUnbindContext()
{
    ReleaseEglContext();
}

int ShellContextIsCurrent()
{
    return EglContextIsCurrent();
}

ShellState shellState;

void ShellResetState()
{
    shellState = ShellState();
}

void ShellQuit()
{
    demo.shell->closing = 1;
}

// Frames go to a framebuffer object and are never swapped: nothing paces them.
int ShellSetSwapInterval(int)
{
    return kSwapNoSwap;
}

// A framebuffer object belongs to the GL alone: no window covers it.
int ShellCheckSurface(int width, int height, char* text, int size)
{
    int fits = demo.clientWidth >= width && demo.clientHeight >= height;
    snprintf(text, (size_t)size, "framebuffer object %dx%d%s", demo.clientWidth,
             demo.clientHeight, fits ? "" : ", too small for the check scenes");
    return fits ? 1 : -1;
}

int ShellRowsTopFirst()
{
    return demo.shell->topOrigin;
}

// The file name with the scene's name put before its ".png": "out.png" and
// "lists" give "out-lists.png".
static int DifferencePath(const char* name, char* path, int size)
{
    const char* picture = demo.shell->picturePath;
    size_t stem = strlen(picture);
    if (stem >= 4 && strcmp(picture + stem - 4, ".png") == 0)
        stem -= 4;
    int length = snprintf(path, (size_t)size, "%.*s-%s.png", (int)stem, picture, name);
    return length > 0 && length < size;
}

int ShellSavePicture(int kind, const char* name, const unsigned char* rgb, int width, int height,
                     char* path, int size)
{
    int named = 0;
    if (kind == kPictureToExpect && demo.shell->recordDir[0] != '\0')
        named = snprintf(path, (size_t)size, "%s/%s.png", demo.shell->recordDir, name) < size;
    else if (kind == kPictureOfDifference && demo.shell->picturePath[0] != '\0')
        named = DifferencePath(name, path, size);
    if (!named) {
        path[0] = '\0';
        return 0;
    }
    char message[kFaultLineLength + kPathLength];
    if (WritePngFile(path, rgb, width, height, message, (int)sizeof message))
        return 1;
    demo.shell->unrecorded += kind == kPictureToExpect;
    snprintf(path, (size_t)size, "%s", message);
    return 0;
}
