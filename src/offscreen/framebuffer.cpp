#include "offscreen/framebuffer.h"

#include <cstdio>
#include <cstdlib>

#include "render/framebuffer_object.h"
#include "state/demo_state.h"
#include "state/extension_list.h"
#include "state/shell.h"
#include "state/shell_gl.h"
#include "offscreen/offscreen_state.h"

#ifndef GL_MAX_RENDERBUFFER_SIZE
#define GL_MAX_RENDERBUFFER_SIZE 0x84E8
#endif
#ifndef GL_UPPER_LEFT
#define GL_UPPER_LEFT 0x8CA2
#define GL_NEGATIVE_ONE_TO_ONE 0x935E
#endif

// This GL draws into a window with the window's origin at the top, and into
// a framebuffer object with it at the bottom; the rasterizer then rounds
// differently where surfaces meet, and the pictures differ in a few
// thousand pixels. Putting the origin at the top draws the X11 program's
// very pixels, the picture then upright in memory, top row first.
static void PutOriginAtTop()
{
    typedef void(QUARBLE_GL_ENTRY * ClipControlProc)(GLenum origin, GLenum depth);
    ClipControlProc clipControl = (ClipControlProc)ShellGetProcAddress("glClipControl");
    demo.shell->topOrigin = 0;
    if (!clipControl || !HasVersionOrExtension(4, 5, "GL_ARB_clip_control"))
        return;
    clipControl(GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    demo.shell->topOrigin = glGetError() == GL_NO_ERROR;
}

// A GL names GL_GREMEDY_frame_terminator only under a tracer or debugger
// that adds it; without the name the entry point may be a loader's stub.
static void FindFrameTerminator()
{
    demo.shell->frameTerminator = nullptr;
    if (HasGlExtension("GL_GREMEDY_frame_terminator"))
        demo.shell->frameTerminator = (void (*)())ShellGetProcAddress("glFrameTerminatorGREMEDY");
}

static int SizeFits(char* message, int size)
{
    GLint maxRenderbuffer = 0;
    GLint maxViewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    int maxWidth = maxRenderbuffer < maxViewport[0] ? maxRenderbuffer : maxViewport[0];
    int maxHeight = maxRenderbuffer < maxViewport[1] ? maxRenderbuffer : maxViewport[1];
    if (demo.shell->width <= maxWidth && demo.shell->height <= maxHeight)
        return 1;
    snprintf(message, (size_t)size, "the size %dx%d is too large for this GL (at most %dx%d)",
             demo.shell->width, demo.shell->height, maxWidth, maxHeight);
    return 0;
}

int CreateFramebuffer(char* message, int size)
{
    if (!LoadFramebufferObjects()) {
        snprintf(message, (size_t)size, "this GL has no framebuffer objects (GL 3.0 or GL_ARB_framebuffer_object)");
        return 0;
    }
    if (!SizeFits(message, size))
        return 0;
    ShellState& shell = *demo.shell;
    if (!CreateFramebufferObject(shell.width, shell.height, shell.framebuffer, message, size))
        return 0;
    PutOriginAtTop();
    FindFrameTerminator();
    demo.frameIntoObject = 1;
    if (shell.frameEnd == kFrameEndCopy) {
        shell.frameCopy = (unsigned char*)malloc((size_t)shell.width * (size_t)shell.height * 4);
        if (!shell.frameCopy) {
            snprintf(message, (size_t)size, "no memory for a copy of a %dx%d frame", shell.width,
                     shell.height);
            return 0;
        }
    }
    demo.clientWidth = shell.width;
    demo.clientHeight = shell.height;
    return 1;
}

void BindFramebuffer()
{
    if (demo.shell->framebuffer[0])
        BindFramebufferObject(demo.shell->framebuffer[0]);
}

void DeleteFramebuffer()
{
    DeleteFramebufferObject(demo.shell->framebuffer);
    free(demo.shell->frameCopy);
    demo.shell->frameCopy = nullptr;
}
