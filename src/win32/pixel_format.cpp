/*
 * Clears the caller's descriptor, then fills in the request, with the size and version by which
 * Windows recognises the structure.
 */
#include "win32/pixel_format.h"

#include <cstring>

void FillPixelFormatRequest(PIXELFORMATDESCRIPTOR* request)
{
    memset(request, 0, sizeof *request);
    request->nSize = sizeof *request;
    request->nVersion = 1;
    request->dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request->iPixelType = PFD_TYPE_RGBA;
    request->cColorBits = 24;
    request->cDepthBits = 16;
    request->iLayerType = PFD_MAIN_PLANE;
}
