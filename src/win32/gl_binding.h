// Making the one rendering context current on a device context, and back.
#ifndef QUARBLE_GL_BINDING_H
#define QUARBLE_GL_BINDING_H

#include <windows.h>

// Binds glContext to dc unless exactly that pair is already current.
void BindContext(HDC dc);

// Leaves no context current, unless dc is already current with none.
void UnbindContext(HDC dc);

#endif
