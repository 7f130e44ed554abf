/*
 * Sets up OpenGL for the main window and routes its messages. Creation picks a pixel format, makes
 * the context kept in demo.glContext, binds it, then compiles the display lists and lays out the
 * rings; a failed pixel format or context refuses the window. From then on MainWndProc passes
 * paints and typed characters to the render and keyboard code, stores size changes in demo and
 * handles the menu commands here. Destruction detaches and deletes the context, then posts the
 * quit message.
 */
#include "app/window_proc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <GL/gl.h>

#include "app/about_box.h"
#include "app/gl_binding.h"
#include "app/keyboard.h"
#include "geometry/sphere_draw.h"
#include "geometry/vertex_array_range.h"
#include "render/frame.h"
#include "render/scene.h"
#include "resource.h"
#include "state/demo_state.h"

static const int kMessageBufferSize = 2048;

// A const at namespace scope is private to its file by default; the extern declaration in
// window_proc.h is what gives this one external linkage.
const char kInstructionsText[] =
    "+/-\tIncrease/Decrease sphere count\n"
    "1\tToggle draing one ball\n"
    "A\tUse AA lines\n"
    "a\tToggle animation\n"
    "B/b\tBenchmark long/short\n"
    "C/c\tCycle cull modes\n"
    "D/d\tToggle Single/Double buffered\n"
    "F/f\tToggle fog mode\n"
    "k/K\tChange kind of light\n"
    "L/l\tIncrease/Decrease number of lights\n"
    "M/m\tToggle Smooth/Flat\n"
    "Q/q\tToggle Small Window\n"
    "R/r\tToggle Vertex Array Range\n"
    "S/s\tFaster/slower\n"
    "T/t\tToggle Texturing\n"
    "U/u\tToggle User Clip Plane\n"
    "V/v\tToggle Vertex Array Usage\n"
    "W/w\tToggle Solid/Wireframe\n"
    "9\tToggle Alpha Test Never\n"
    "*\tToggle Vertex Arrays to Tris/TriStrips?\n"
    "Show current state\n"
    "space\tShow frame rate\n"
    "Esc\tExit\n";

static void FillPixelFormatRequest(PIXELFORMATDESCRIPTOR* request)
{
    // Fields left at zero state no preference. ChoosePixelFormat returns the nearest format it
    // finds, so the depths asked for here are not guaranteed.
    memset(request, 0, sizeof *request);
    request->nSize = sizeof *request;
    request->nVersion = 1;
    request->dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request->iPixelType = PFD_TYPE_RGBA;
    request->cColorBits = 24;
    request->cDepthBits = 16;
    request->iLayerType = PFD_MAIN_PLANE;
}

// An answer of -1 to WM_CREATE makes window creation fail and destroys the window. The device
// context is released first because the caller returns straight away.
static LRESULT FailCreate(HWND window, HDC dc)
{
    ReleaseDC(window, dc);
    return -1;
}

static void ReportContextFailure(HWND window)
{
    // Read before the first message box, whose own system calls could overwrite the thread's last
    // error.
    DWORD error = GetLastError();
    char text[kMessageBufferSize];
    MessageBoxA(window, "wglCreateContext() failed", "Oops", MB_OK | MB_ICONEXCLAMATION);
    snprintf(text, sizeof text, "error #%d", (int)error);
    MessageBoxA(window, text, "!!!", MB_OK | MB_ICONEXCLAMATION);
}

void CompileSphereLists()
{
    demo.listTextured = glGenLists(1);
    CompileSphereList(demo.listTextured, 1, 1);
    demo.listPlain = glGenLists(1);
    CompileSphereList(demo.listPlain, 1, 0);
    demo.listWire = glGenLists(1);
    CompileSphereList(demo.listWire, 0, 0);
    demo.currentList = demo.listPlain;
}

LRESULT OnCreate(HWND window)
{
    HDC dc = GetDC(window);
    PIXELFORMATDESCRIPTOR request;
    FillPixelFormatRequest(&request);
    int format = ChoosePixelFormat(dc, &request);
    if (format == 0) {
        MessageBoxA(window, "ChoosePixelFormat() failed", nullptr, MB_OK | MB_ICONEXCLAMATION);
        return FailCreate(window, dc);
    }
    if (!SetPixelFormat(dc, format, &request)) {
        MessageBoxA(window, "SetPixelFormat() failed", nullptr, MB_OK | MB_ICONEXCLAMATION);
        return FailCreate(window, dc);
    }
    demo.glContext = wglCreateContext(dc);
    if (!demo.glContext) {
        ReportContextFailure(window);
        return FailCreate(window, dc);
    }
    // Compiling the lists calls glGenLists, which needs a current context, so the binding comes
    // first.
    BindContext(dc);
    InitVarExtension();
    CompileSphereLists();
    LayoutRings(dc);
    ReleaseDC(window, dc);
    return 0;
}

static void OnDestroy()
{
    // Detaches whatever context this thread has current before the window's own context is
    // deleted.
    if (wglGetCurrentDC() || wglGetCurrentContext())
        wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(demo.glContext);
    PostQuitMessage(0);
}

static void OnSize(WPARAM sizeType, LPARAM lParam)
{
    // Minimizing reports a client size of 0 by 0, so the stored size keeps its earlier value then.
    // An lParam of 0x01E00280 gives width 640 and height 480.
    if (sizeType == SIZE_RESTORED || sizeType == SIZE_MAXIMIZED) {
        demo.clientWidth = LOWORD(lParam);
        demo.clientHeight = HIWORD(lParam);
    } else if (sizeType == SIZE_MINIMIZED) {
        Beep(1000, 50);
    }
}

static const char* GlText(GLenum name)
{
    // glGetString returns null on an error; the empty string keeps strlen and %s valid in
    // FormatRendererInfo.
    const char* text = (const char*)glGetString(name);
    return text ? text : "";
}

char* FormatRendererInfo(const char* vendor, const char* renderer, const char* version,
                         const char* extensions)
{
    // Its sizeof counts the terminator and also the four %s markers, eight characters that the
    // strings replace, so the computed size has eight bytes to spare.
    static const char kFormat[] = "Vendor:  %s\nRenderer:  %s\nVersion:  %s\nExtensions:  %s";
    // Drivers' extension lists run far past any fixed buffer: size it to the strings.
    size_t size = sizeof kFormat + strlen(vendor) + strlen(renderer) + strlen(version) +
                  strlen(extensions);
    char* text = (char*)malloc(size);
    if (text)
        snprintf(text, size, kFormat, vendor, renderer, version, extensions);
    // Null when the allocation failed; ShowRendererInfo then shows an empty box, and free()
    // accepts the null.
    return text;
}

static void ShowRendererInfo(HWND window)
{
    HDC dc = GetDC(window);
    BindContext(dc);
    char* text = FormatRendererInfo(GlText(GL_VENDOR), GlText(GL_RENDERER), GlText(GL_VERSION),
                                    GlText(GL_EXTENSIONS));
    MessageBoxA(window, text ? text : "", "Since you asked...", MB_OK);
    free(text);
    UnbindContext(dc);
    ReleaseDC(window, dc);
}

static LRESULT OnCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDM_ABOUT:
        DialogBoxParamA(demo.appInstance, "AboutBox", window, AboutDlgProc, 0);
        return 0;
    case IDM_EXIT:
        // WM_DESTROY is sent before this call returns, so OnDestroy has already run by the next
        // line.
        DestroyWindow(window);
        return 0;
    case IDM_INSTRUCTIONS:
        MessageBoxA(window, kInstructionsText, "Since you asked...", MB_OK);
        return 0;
    case IDM_WHOS_RENDERING:
        ShowRendererInfo(window);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

static LRESULT OnQueryNewPalette(HWND window)
{
    HDC dc = GetDC(window);
    // The number of palette entries that changed: above zero the window is repainted in the new
    // colors, and the same number answers the message.
    UINT realized = RealizePalette(dc);
    ReleaseDC(window, dc);
    if (realized != 0)
        InvalidateRect(window, nullptr, TRUE);
    return realized;
}

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return OnCreate(window);
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_SIZE:
        OnSize(wParam, lParam);
        return 0;
    case WM_PAINT:
        PaintFrame(window);
        return 0;
    // Handled here so that DefWindowProcA does not fill the client area with the background brush
    // before a frame is drawn.
    case WM_ERASEBKGND:
    case WM_ACTIVATEAPP:
    case WM_ICONERASEBKGND:
        return 0;
    case WM_CHAR:
        RunKeyCommand(window, wParam);
        return 0;
    case WM_COMMAND:
        return OnCommand(window, message, wParam, lParam);
    case WM_PALETTECHANGED:
        // This window caused the change itself; realizing the palette again in answer could set
        // off an endless round of these messages.
        if ((HWND)wParam == window)
            return 0;
        return OnQueryNewPalette(window);
    case WM_QUERYNEWPALETTE:
        return OnQueryNewPalette(window);
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
