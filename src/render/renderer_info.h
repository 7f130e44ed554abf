// What is rendering: the GL's own strings.
#ifndef QUARBLE_RENDERER_INFO_H
#define QUARBLE_RENDERER_INFO_H

#include "state/gl_api.h"

// glGetString's text, or "" where the GL gives none.
const char* GlText(GLenum name);

// Formats the four GL strings into a new buffer sized to them; free() it.
char* FormatRendererInfo(const char* vendor, const char* renderer, const char* version,
                         const char* extensions);

// The current context's vendor, renderer, version and extensions, formatted
// as above; free() it.
char* CurrentRendererInfo();

// The name of the software renderer the GL's renderer string shows (Mesa's
// llvmpipe, softpipe and swrast, Windows' own GDI renderer and the like), or
// null when it names none this program knows.
const char* SoftwareRendererName(const char* renderer);

// The name of a GL that draws nothing the renderer string shows (Mesa's
// null driver, GALLIUM_NOOP=1, calls itself "NOOP"), or null.
const char* NullRendererName(const char* renderer);

#endif
