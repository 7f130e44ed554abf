// The rest of what opengl32.dll must offer on Windows, passed straight on:
// a library loaded under that name serves every import of it in the
// process, the program's (each one it imports, or it does not start) and
// the system's own: glu32.dll's, and gdi32.dll's pixel format and swap
// calls, which it finds in whatever is loaded as opengl32.dll.
#include "fault_gl.h"

// The window system's types as the ABI has them (see fault_gl.h for why
// not <windows.h>).
typedef void* HandleDc;
// Both handles are plain void*, so the compiler sees one type for a device context and a rendering
// context: wglMakeCurrent with dc and rc swapped would still build, and only the order written in
// each forwarding line keeps them apart. Nothing here looks behind a handle. It just has to be as
// wide as a pointer, 4 bytes in a 32-bit process and 8 in a 64-bit one.
typedef void* HandleGlrc;
// Windows' BOOL is a 32-bit int, not C++'s bool. Were bool the return type of wglMakeCurrent and
// its like, only the low byte of the return register would be defined, while the caller tests all
// 32 bits, so a failure could read as success.
typedef int WinBool;
// A long stays 32 bits wide on 64-bit Windows too, which makes this DWORD's width in either build.
// The width matters most under __stdcall, where the called function pops its own arguments:
// wglUseFontBitmapsA takes one 4-byte handle and three of these, so in a 32-bit process it pops 16
// bytes, exactly what its caller pushed.
typedef unsigned long WinDword;
// In wglDescribePixelFormat this carries the byte size of the caller's descriptor. The size and
// the untyped pointer go down together just as they came, so the real GL decides how much to
// write, and a null descriptor, with which callers ask only for the number of formats, needs no
// case of its own here.
typedef unsigned int WinUint;

// Each use of the macro defines a whole function: glAlphaFunc finds the real glAlphaFunc on its
// first call, keeps it in a local static and calls it with (func, ref). The parentheses stop the
// commas inside from splitting the macro's arguments. The last list must repeat the parameters in
// order, since swapping two of one type, such as s and d in glBlendFunc, would still compile. A
// name the real GL lacks ends the process when first called, not at load. wglSwapBuffers and
// wglGetProcAddress are defined in swap_wgl.cpp; repeating them here would break the link.
FAULT_GL_FORWARD(void, glAlphaFunc, (GLenum func, GLclampf ref), (func, ref))
FAULT_GL_FORWARD(void, glBlendFunc, (GLenum s, GLenum d), (s, d))
FAULT_GL_FORWARD(void, glClearColor, (GLclampf r, GLclampf g, GLclampf b, GLclampf a), (r, g, b, a))
FAULT_GL_FORWARD(void, glClearDepth, (GLclampd depth), (depth))
FAULT_GL_FORWARD(void, glClipPlane, (GLenum plane, const GLdouble* equation), (plane, equation))
FAULT_GL_FORWARD(void, glDeleteLists, (GLuint list, GLsizei range), (list, range))
FAULT_GL_FORWARD(void, glDepthFunc, (GLenum func), (func))
FAULT_GL_FORWARD(void, glDepthMask, (GLboolean flag), (flag))
FAULT_GL_FORWARD(void, glDisable, (GLenum cap), (cap))
FAULT_GL_FORWARD(void, glDisableClientState, (GLenum array), (array))
FAULT_GL_FORWARD(void, glDrawBuffer, (GLenum mode), (mode))
FAULT_GL_FORWARD(void, glEnableClientState, (GLenum array), (array))
FAULT_GL_FORWARD(void, glEndList, (void), ())
FAULT_GL_FORWARD(void, glFinish, (void), ())
FAULT_GL_FORWARD(void, glFlush, (void), ())
FAULT_GL_FORWARD(void, glFogf, (GLenum name, GLfloat param), (name, param))
FAULT_GL_FORWARD(void, glFogfv, (GLenum name, const GLfloat* params), (name, params))
FAULT_GL_FORWARD(void, glFrustum, (GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f),
                 (l, r, b, t, n, f))
FAULT_GL_FORWARD(GLuint, glGenLists, (GLsizei range), (range))
FAULT_GL_FORWARD(void, glGetDoublev, (GLenum name, GLdouble* params), (name, params))
FAULT_GL_FORWARD(GLenum, glGetError, (void), ())
FAULT_GL_FORWARD(void, glGetFloatv, (GLenum name, GLfloat* params), (name, params))
FAULT_GL_FORWARD(void, glGetIntegerv, (GLenum name, GLint* params), (name, params))
FAULT_GL_FORWARD(void, glGetLightfv, (GLenum light, GLenum name, GLfloat* params), (light, name, params))
FAULT_GL_FORWARD(void, glGetMaterialfv, (GLenum face, GLenum name, GLfloat* params), (face, name, params))
FAULT_GL_FORWARD(const GLubyte*, glGetString, (GLenum name), (name))
FAULT_GL_FORWARD(void, glGetTexImage, (GLenum target, GLint level, GLenum format, GLenum type, void* pixels),
                 (target, level, format, type, pixels))
FAULT_GL_FORWARD(void, glGetTexLevelParameteriv, (GLenum target, GLint level, GLenum name, GLint* params),
                 (target, level, name, params))
FAULT_GL_FORWARD(void, glHint, (GLenum target, GLenum mode), (target, mode))
FAULT_GL_FORWARD(GLboolean, glIsEnabled, (GLenum cap), (cap))
FAULT_GL_FORWARD(void, glLightf, (GLenum light, GLenum name, GLfloat param), (light, name, param))
FAULT_GL_FORWARD(void, glLightfv, (GLenum light, GLenum name, const GLfloat* params), (light, name, params))
FAULT_GL_FORWARD(void, glListBase, (GLuint base), (base))
FAULT_GL_FORWARD(void, glLoadIdentity, (void), ())
FAULT_GL_FORWARD(void, glMatrixMode, (GLenum mode), (mode))
FAULT_GL_FORWARD(void, glMultMatrixd, (const GLdouble* m), (m))
FAULT_GL_FORWARD(void, glMultMatrixf, (const GLfloat* m), (m))
FAULT_GL_FORWARD(void, glNewList, (GLuint list, GLenum mode), (list, mode))
FAULT_GL_FORWARD(void, glNormalPointer, (GLenum type, GLsizei stride, const void* pointer), (type, stride, pointer))
FAULT_GL_FORWARD(void, glOrtho, (GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f),
                 (l, r, b, t, n, f))
FAULT_GL_FORWARD(void, glPixelStorei, (GLenum name, GLint param), (name, param))
FAULT_GL_FORWARD(void, glPopMatrix, (void), ())
FAULT_GL_FORWARD(void, glPushMatrix, (void), ())
FAULT_GL_FORWARD(void, glRasterPos3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
FAULT_GL_FORWARD(void, glReadBuffer, (GLenum mode), (mode))
FAULT_GL_FORWARD(void, glReadPixels, (GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* pixels),
                 (x, y, w, h, format, type, pixels))
FAULT_GL_FORWARD(void, glRotatef, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z), (angle, x, y, z))
FAULT_GL_FORWARD(void, glScalef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
FAULT_GL_FORWARD(void, glTexCoordPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer),
                 (size, type, stride, pointer))
FAULT_GL_FORWARD(void, glTexEnvf, (GLenum target, GLenum name, GLfloat param), (target, name, param))
FAULT_GL_FORWARD(void, glTexGenf, (GLenum coord, GLenum name, GLfloat param), (coord, name, param))
FAULT_GL_FORWARD(void, glTexImage1D, (GLenum target, GLint level, GLint internal, GLsizei w, GLint border,
                                      GLenum format, GLenum type, const void* pixels),
                 (target, level, internal, w, border, format, type, pixels))
FAULT_GL_FORWARD(void, glTexImage2D, (GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h,
                                      GLint border, GLenum format, GLenum type, const void* pixels),
                 (target, level, internal, w, h, border, format, type, pixels))
FAULT_GL_FORWARD(void, glTranslated, (GLdouble x, GLdouble y, GLdouble z), (x, y, z))
FAULT_GL_FORWARD(void, glTranslatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
FAULT_GL_FORWARD(void, glVertexPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer),
                 (size, type, stride, pointer))
FAULT_GL_FORWARD(void, glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))

FAULT_GL_FORWARD(int, wglChoosePixelFormat, (HandleDc dc, const void* descriptor), (dc, descriptor))
FAULT_GL_FORWARD(HandleGlrc, wglCreateContext, (HandleDc dc), (dc))
FAULT_GL_FORWARD(WinBool, wglDeleteContext, (HandleGlrc rc), (rc))
FAULT_GL_FORWARD(int, wglDescribePixelFormat, (HandleDc dc, int format, WinUint size, void* descriptor),
                 (dc, format, size, descriptor))
FAULT_GL_FORWARD(HandleGlrc, wglGetCurrentContext, (void), ())
FAULT_GL_FORWARD(HandleDc, wglGetCurrentDC, (void), ())
FAULT_GL_FORWARD(int, wglGetPixelFormat, (HandleDc dc), (dc))
FAULT_GL_FORWARD(WinBool, wglMakeCurrent, (HandleDc dc, HandleGlrc rc), (dc, rc))
FAULT_GL_FORWARD(WinBool, wglSetPixelFormat, (HandleDc dc, int format, const void* descriptor), (dc, format, descriptor))
FAULT_GL_FORWARD(WinBool, wglShareLists, (HandleGlrc first, HandleGlrc second), (first, second))
FAULT_GL_FORWARD(WinBool, wglUseFontBitmapsA, (HandleDc dc, WinDword first, WinDword count, WinDword listBase),
                 (dc, first, count, listBase))
