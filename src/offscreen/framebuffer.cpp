#include "offscreen/framebuffer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "geometry/vertex_array_range.h"
#include "state/demo_state.h"
#include "state/shell.h"

// GL 3.0's framebuffer objects, fetched: the GL 1.1 headers' era has none.
#ifndef GL_FRAMEBUFFER
#define GL_FRAMEBUFFER 0x8D40
#define GL_RENDERBUFFER 0x8D41
#define GL_COLOR_ATTACHMENT0 0x8CE0
#define GL_DEPTH_ATTACHMENT 0x8D00
#define GL_FRAMEBUFFER_COMPLETE 0x8CD5
#define GL_MAX_RENDERBUFFER_SIZE 0x84E8
#define GL_DEPTH_COMPONENT24 0x81A6
#define GL_DEPTH_COMPONENT32 0x81A7
#endif
#ifndef GL_UPPER_LEFT
#define GL_UPPER_LEFT 0x8CA2
#define GL_NEGATIVE_ONE_TO_ONE 0x935E
#endif
#ifndef GL_RGBA8
#define GL_RGBA8 0x8058
#endif

typedef void(QUARBLE_GL_ENTRY* GenNamesProc)(GLsizei count, GLuint* names);
typedef void(QUARBLE_GL_ENTRY* DeleteNamesProc)(GLsizei count, const GLuint* names);
typedef void(QUARBLE_GL_ENTRY* BindNameProc)(GLenum target, GLuint name);
typedef void(QUARBLE_GL_ENTRY* StorageProc)(GLenum target, GLenum format, GLsizei width, GLsizei height);
typedef void(QUARBLE_GL_ENTRY* AttachProc)(GLenum target, GLenum attachment, GLenum renderbufferTarget,
                                           GLuint renderbuffer);
typedef GLenum(QUARBLE_GL_ENTRY* StatusProc)(GLenum target);

// Looked up once the context exists, which is the first moment they can be.
struct FramebufferEntryPoints {
    GenNamesProc genFramebuffers;
    GenNamesProc genRenderbuffers;
    DeleteNamesProc deleteFramebuffers;
    DeleteNamesProc deleteRenderbuffers;
    BindNameProc bindFramebuffer;
    BindNameProc bindRenderbuffer;
    StorageProc renderbufferStorage;
    AttachProc framebufferRenderbuffer;
    StatusProc checkFramebufferStatus;
};
static FramebufferEntryPoints fbo;

static int LoadEntryPoints()
{
    fbo.genFramebuffers = (GenNamesProc)ShellGetProcAddress("glGenFramebuffers");
    fbo.genRenderbuffers = (GenNamesProc)ShellGetProcAddress("glGenRenderbuffers");
    fbo.deleteFramebuffers = (DeleteNamesProc)ShellGetProcAddress("glDeleteFramebuffers");
    fbo.deleteRenderbuffers = (DeleteNamesProc)ShellGetProcAddress("glDeleteRenderbuffers");
    fbo.bindFramebuffer = (BindNameProc)ShellGetProcAddress("glBindFramebuffer");
    fbo.bindRenderbuffer = (BindNameProc)ShellGetProcAddress("glBindRenderbuffer");
    fbo.renderbufferStorage = (StorageProc)ShellGetProcAddress("glRenderbufferStorage");
    fbo.framebufferRenderbuffer = (AttachProc)ShellGetProcAddress("glFramebufferRenderbuffer");
    fbo.checkFramebufferStatus = (StatusProc)ShellGetProcAddress("glCheckFramebufferStatus");
    return fbo.genFramebuffers && fbo.genRenderbuffers && fbo.deleteFramebuffers &&
           fbo.deleteRenderbuffers && fbo.bindFramebuffer && fbo.bindRenderbuffer &&
           fbo.renderbufferStorage && fbo.framebufferRenderbuffer && fbo.checkFramebufferStatus;
}

// The GL version or the extension: an entry point alone can be a stub that
// a loader hands out for any name.
static int HasVersionOrExtension(int major, int minor, const char* extension)
{
    const char* version = (const char*)glGetString(GL_VERSION);
    int haveMajor = 0, haveMinor = 0;
    if (version && sscanf(version, "%d.%d", &haveMajor, &haveMinor) == 2 &&
        (haveMajor > major || (haveMajor == major && haveMinor >= minor)))
        return 1;
    return HasGlExtension(extension);
}

// This GL draws into a window with the window's origin at the top, and into
// a framebuffer object with it at the bottom; the rasterizer then rounds
// differently where surfaces meet, and the pictures differ in a few
// thousand pixels. Putting the origin at the top draws the X11 program's
// very pixels, the picture then upright in memory, top row first.
static void PutOriginAtTop()
{
    typedef void(QUARBLE_GL_ENTRY * ClipControlProc)(GLenum origin, GLenum depth);
    ClipControlProc clipControl = (ClipControlProc)ShellGetProcAddress("glClipControl");
    demo.shell.topOrigin = 0;
    if (!clipControl || !HasVersionOrExtension(4, 5, "GL_ARB_clip_control"))
        return;
    clipControl(GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    demo.shell.topOrigin = glGetError() == GL_NO_ERROR;
}

static int SizeFits(char* message, int size)
{
    GLint maxRenderbuffer = 0;
    GLint maxViewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    int maxWidth = maxRenderbuffer < maxViewport[0] ? maxRenderbuffer : maxViewport[0];
    int maxHeight = maxRenderbuffer < maxViewport[1] ? maxRenderbuffer : maxViewport[1];
    if (demo.shell.width <= maxWidth && demo.shell.height <= maxHeight)
        return 1;
    snprintf(message, (size_t)size, "the size %dx%d is too large for this GL (at most %dx%d)",
             demo.shell.width, demo.shell.height, maxWidth, maxHeight);
    return 0;
}

static int Storage(GLuint renderbuffer, GLenum format)
{
    fbo.bindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    fbo.renderbufferStorage(GL_RENDERBUFFER, format, demo.shell.width, demo.shell.height);
    return glGetError() == GL_NO_ERROR;
}

int CreateFramebuffer(char* message, int size)
{
    if (!HasVersionOrExtension(3, 0, "GL_ARB_framebuffer_object") || !LoadEntryPoints()) {
        snprintf(message, (size_t)size, "this GL has no framebuffer objects (GL 3.0 or GL_ARB_framebuffer_object)");
        return 0;
    }
    if (!SizeFits(message, size))
        return 0;
    while (glGetError() != GL_NO_ERROR) {
    }
    ShellState& shell = demo.shell;
    fbo.genFramebuffers(1, &shell.framebuffer);
    fbo.genRenderbuffers(1, &shell.colorBuffer);
    fbo.genRenderbuffers(1, &shell.depthBuffer);
    // The deepest depth buffer first: the X11 program's visual gets 32 bits
    // from Mesa's software GL, and with fewer the two programs would draw
    // other pixels where spheres meet. GLs without it take 24.
    if (!Storage(shell.colorBuffer, GL_RGBA8) ||
        (!Storage(shell.depthBuffer, GL_DEPTH_COMPONENT32) &&
         !Storage(shell.depthBuffer, GL_DEPTH_COMPONENT24))) {
        snprintf(message, (size_t)size, "the GL has no memory for a %dx%d framebuffer", shell.width, shell.height);
        return 0;
    }
    fbo.bindFramebuffer(GL_FRAMEBUFFER, shell.framebuffer);
    fbo.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, shell.colorBuffer);
    fbo.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, shell.depthBuffer);
    GLenum status = fbo.checkFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        snprintf(message, (size_t)size, "the GL cannot draw into a %dx%d framebuffer (status 0x%04x)",
                 shell.width, shell.height, (unsigned)status);
        return 0;
    }
    PutOriginAtTop();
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
    if (demo.shell.framebuffer)
        fbo.bindFramebuffer(GL_FRAMEBUFFER, demo.shell.framebuffer);
}

void DeleteFramebuffer()
{
    ShellState& shell = demo.shell;
    if (!fbo.bindFramebuffer)
        return;
    fbo.bindFramebuffer(GL_FRAMEBUFFER, 0);
    if (shell.framebuffer)
        fbo.deleteFramebuffers(1, &shell.framebuffer);
    GLuint renderbuffers[2] = {shell.colorBuffer, shell.depthBuffer};
    fbo.deleteRenderbuffers(2, renderbuffers);
    shell.framebuffer = shell.colorBuffer = shell.depthBuffer = 0;
    free(shell.frameCopy);
    shell.frameCopy = nullptr;
}
