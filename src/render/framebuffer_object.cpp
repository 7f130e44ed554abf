/*
 * Fetches GL's framebuffer-object calls into one static table and uses them to make, bind and
 * delete an off-screen target. The table starts out null: LoadFramebufferObjects must have
 * returned 1 before CreateFramebufferObject, which calls through it unchecked, while binding and
 * deleting do nothing if bindFramebuffer was never fetched. The names array keeps one order
 * throughout: framebuffer, colour, depth. A failed create undoes itself through
 * DeleteFramebufferObject and leaves its reason in message.
 */
#include "render/framebuffer_object.h"

#include <cstdio>

#include "state/extension_list.h"
#include "state/gl_api.h"
#include "state/shell.h"
#include "state/shell_gl.h"

// GL 3.0's framebuffer objects, fetched: the GL 1.1 headers' era has none.
// The extension's enumerants have the same values.
#ifndef GL_FRAMEBUFFER
#define GL_FRAMEBUFFER 0x8D40
#define GL_RENDERBUFFER 0x8D41
#define GL_COLOR_ATTACHMENT0 0x8CE0
#define GL_DEPTH_ATTACHMENT 0x8D00
#define GL_FRAMEBUFFER_COMPLETE 0x8CD5
#define GL_DEPTH_COMPONENT24 0x81A6
#define GL_DEPTH_COMPONENT32 0x81A7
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

// The entry points under the core names, or the extension's ("EXT").
static int LoadEntryPoints(const char* suffix)
{
    char name[64];
// Joins core name and suffix, so "glGenFramebuffers" and "EXT" ask for glGenFramebuffersEXT. It
// expands to two statements, so it cannot stand under an if without braces.
#define QUARBLE_FETCH(field, type, core)                                 \
    snprintf(name, sizeof name, "%s%s", core, suffix);                   \
    fbo.field = (type)ShellGetProcAddress(name)
    QUARBLE_FETCH(genFramebuffers, GenNamesProc, "glGenFramebuffers");
    QUARBLE_FETCH(genRenderbuffers, GenNamesProc, "glGenRenderbuffers");
    QUARBLE_FETCH(deleteFramebuffers, DeleteNamesProc, "glDeleteFramebuffers");
    QUARBLE_FETCH(deleteRenderbuffers, DeleteNamesProc, "glDeleteRenderbuffers");
    QUARBLE_FETCH(bindFramebuffer, BindNameProc, "glBindFramebuffer");
    QUARBLE_FETCH(bindRenderbuffer, BindNameProc, "glBindRenderbuffer");
    QUARBLE_FETCH(renderbufferStorage, StorageProc, "glRenderbufferStorage");
    QUARBLE_FETCH(framebufferRenderbuffer, AttachProc, "glFramebufferRenderbuffer");
    QUARBLE_FETCH(checkFramebufferStatus, StatusProc, "glCheckFramebufferStatus");
#undef QUARBLE_FETCH
    // A single null among the nine counts as failure. A second attempt overwrites each field, so
    // core and EXT calls do not mix.
    return fbo.genFramebuffers && fbo.genRenderbuffers && fbo.deleteFramebuffers &&
           fbo.deleteRenderbuffers && fbo.bindFramebuffer && fbo.bindRenderbuffer &&
           fbo.renderbufferStorage && fbo.framebufferRenderbuffer && fbo.checkFramebufferStatus;
}

int HasVersionOrExtension(int major, int minor, const char* extension)
{
    const char* version = (const char*)glGetString(GL_VERSION);
    int haveMajor = 0, haveMinor = 0;
    // A version such as "4.6.0" reads as 4 and 6. Text that does not begin with a number, or a
    // null, leaves the answer to the extension.
    if (version && sscanf(version, "%d.%d", &haveMajor, &haveMinor) == 2 &&
        (haveMajor > major || (haveMajor == major && haveMinor >= minor)))
        return 1;
    return HasGlExtension(extension);
}

int LoadFramebufferObjects()
{
    // GL_ARB_framebuffer_object uses the core names, hence the empty suffix. If a core call is
    // missing, the EXT set is still tried.
    if (HasVersionOrExtension(3, 0, "GL_ARB_framebuffer_object") && LoadEntryPoints(""))
        return 1;
    return HasGlExtension("GL_EXT_framebuffer_object") && LoadEntryPoints("EXT");
}

// Reads success from glGetError, so no older error may be waiting. Reading also clears the error,
// which lets the 24-bit try follow a failed 32-bit one.
static int Storage(GLuint renderbuffer, GLenum format, int width, int height)
{
    fbo.bindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    fbo.renderbufferStorage(GL_RENDERBUFFER, format, width, height);
    return glGetError() == GL_NO_ERROR;
}

int CreateFramebufferObject(int width, int height, unsigned names[kFramebufferNames], char* message,
                            int size)
{
    // Empties errors left by earlier calls; Storage would otherwise take one of them for its own
    // failure.
    while (glGetError() != GL_NO_ERROR) {
    }
    fbo.genFramebuffers(1, &names[0]);
    fbo.genRenderbuffers(1, &names[1]);
    fbo.genRenderbuffers(1, &names[2]);
    // The deepest depth buffer first: the X11 program's visual gets 32 bits
    // from Mesa's software GL, and with fewer the two would draw other
    // pixels where spheres meet. GLs without it take 24.
    if (!Storage(names[1], GL_RGBA8, width, height) ||
        (!Storage(names[2], GL_DEPTH_COMPONENT32, width, height) &&
         !Storage(names[2], GL_DEPTH_COMPONENT24, width, height))) {
        snprintf(message, (size_t)size, "the GL has no memory for a %dx%d framebuffer", width, height);
        DeleteFramebufferObject(names);
        return 0;
    }
    fbo.bindFramebuffer(GL_FRAMEBUFFER, names[0]);
    fbo.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, names[1]);
    fbo.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, names[2]);
    // Each buffer may have its storage and the GL still refuse the combination, so completeness is
    // asked before use.
    GLenum status = fbo.checkFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        snprintf(message, (size_t)size, "the GL cannot draw into a %dx%d framebuffer (status 0x%04x)",
                 width, height, (unsigned)status);
        DeleteFramebufferObject(names);
        return 0;
    }
    return 1;
}

void BindFramebufferObject(unsigned framebuffer)
{
    if (fbo.bindFramebuffer)
        fbo.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

void DeleteFramebufferObject(unsigned names[kFramebufferNames])
{
    if (!fbo.bindFramebuffer)
        return;
    fbo.bindFramebuffer(GL_FRAMEBUFFER, 0);
    if (names[0])
        fbo.deleteFramebuffers(1, &names[0]);
    // The colour and depth names lie side by side, so one call deletes both. GL ignores zeros
    // here, and the names are zeroed afterwards, so a second call has nothing left to delete.
    fbo.deleteRenderbuffers(2, &names[1]);
    names[0] = names[1] = names[2] = 0;
}
