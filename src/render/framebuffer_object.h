// Framebuffer objects, where the GL offers them: something to draw into
// that no window covers. Their entry points are fetched through the shell
// once a context is current.
#ifndef QUARBLE_FRAMEBUFFER_OBJECT_H
#define QUARBLE_FRAMEBUFFER_OBJECT_H

// The names of one: the framebuffer, its colour and its depth renderbuffer.
const int kFramebufferNames = 3;

// 1 when the GL's version is major.minor or later, or it names the
// extension: an entry point alone can be a stub that a loader hands out for
// any name.
int HasVersionOrExtension(int major, int minor, const char* extension);

// 1 when this GL offers framebuffer objects (GL 3.0, GL_ARB_framebuffer_object
// or GL_EXT_framebuffer_object); fetches their entry points.
int LoadFramebufferObjects();

// Makes one of width x height, an RGBA8 colour buffer and the deepest depth
// buffer the GL takes, into names, and binds it. Returns 1, or 0 with one
// line in message (no memory, or the GL cannot draw into it).
int CreateFramebufferObject(int width, int height, unsigned names[kFramebufferNames], char* message,
                            int size);

// Binds the one names holds for drawing and reading; 0 binds the window's.
void BindFramebufferObject(unsigned framebuffer);

// Binds the window's and deletes the one names holds, with the context current.
void DeleteFramebufferObject(unsigned names[kFramebufferNames]);

#endif
