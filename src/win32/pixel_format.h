// The pixel format the program's window asks for. The bare loop asks for
// the same one, so that both draw into the same colour and depth buffers.
#ifndef QUARBLE_PIXEL_FORMAT_H
#define QUARBLE_PIXEL_FORMAT_H

#include <windows.h>

// Double-buffered RGBA for OpenGL: 24 colour bits, 16 depth bits, the main
// plane; everything else zero, for ChoosePixelFormat to pick.
void FillPixelFormatRequest(PIXELFORMATDESCRIPTOR* request);

#endif
