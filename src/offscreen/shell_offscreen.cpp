// What the portable code asks of the window system, where there is none:
// EGL's context and a framebuffer object stand for the window.
#include "state/demo_state.h"
#include "state/shell.h"

#include "offscreen/egl_binding.h"
#include "offscreen/framebuffer.h"

const char kShellBuildName[] = "linux-offscreen";
// Drivers that offer the range extension natively publish their allocator
// under its GLX name, which their EGL hands out too.
const char kShellVarAllocatorName[] = "glXAllocateMemoryNV";

// No window, no caption: the result lines on standard output are the score.
void ShellSetCaption(const char*)
{
}

// The frame then asks for the back (or front) buffer, which a framebuffer
// object refuses (GL_INVALID_OPERATION) and keeps drawing into its one
// colour buffer: what either means here. Single buffering ('d') changes nothing.
void ShellBeginFrame()
{
    ShellBindContext();
}

// glFinish, because a swap waits until the frame is drawn before it shows
// it; a flush alone would let the next frame's work start while this one is
// still being drawn, and count frames not yet done. A software GL's swap
// also copies the frame out of the GL for the window system, which
// kFrameEndCopy does too, in the order an X server takes pixels.
void ShellEndFrame(int)
{
    if (demo.shell.frameEnd == kFrameEndCopy && demo.shell.frameCopy) {
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, demo.clientWidth, demo.clientHeight, GL_BGRA, GL_UNSIGNED_BYTE,
                     demo.shell.frameCopy);
        return;
    }
    glFinish();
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

void ShellCloseWindow()
{
    demo.shell.closing = 1;
}

// The size is fixed when the program starts (-q or --size choose it).
void ShellSetSmallWindow(int)
{
}
