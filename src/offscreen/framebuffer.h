// The framebuffer object the off-screen frames are drawn into: an RGBA8
// colour buffer and a depth buffer of demo.shell->width x height.
#ifndef QUARBLE_FRAMEBUFFER_H
#define QUARBLE_FRAMEBUFFER_H

// Makes and binds it with the context current, and sets the client size
// from it. Returns 1, or 0 with one line in message (no framebuffer objects,
// a size beyond the GL's limits, no memory for it).
int CreateFramebuffer(char* message, int size);

// Binds it for drawing and reading; nothing when there is none.
void BindFramebuffer();

// Deletes it with the context current.
void DeleteFramebuffer();

#endif
