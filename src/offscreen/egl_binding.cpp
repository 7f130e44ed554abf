/*
 * Loads EGL at run time and gives the program a desktop OpenGL context that needs no window.
 * OpenEglContext goes through the library, the display, its initialization and the context in that
 * order, and stops at the first failure with a sentence in message. The function table egl is
 * shared by all the steps, while the handles live in demo.shell. Each handle is stored as soon as
 * there is something to undo, so CloseEglContext can also clean up after an opening that failed
 * halfway.
 */
#include "offscreen/egl_binding.h"

#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "state/demo_state.h"
#include "state/extension_list.h"
#include "offscreen/offscreen_state.h"

// The library's entry points, looked up once when it is opened: like the
// GL's own dispatch, a table of the library, not state of the program.
struct EglEntryPoints {
    PFNEGLGETPROCADDRESSPROC getProcAddress;
    PFNEGLQUERYSTRINGPROC queryString;
    PFNEGLGETERRORPROC getError;
    PFNEGLINITIALIZEPROC initialize;
    PFNEGLTERMINATEPROC terminate;
    PFNEGLBINDAPIPROC bindApi;
    PFNEGLCREATECONTEXTPROC createContext;
    PFNEGLDESTROYCONTEXTPROC destroyContext;
    PFNEGLMAKECURRENTPROC makeCurrent;
    PFNEGLGETCURRENTCONTEXTPROC getCurrentContext;
    PFNEGLRELEASETHREADPROC releaseThread;
    PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay;  // EGL_EXT_platform_base
    PFNEGLQUERYDEVICESEXTPROC queryDevices;              // EGL_EXT_device_enumeration
};
// Entries are null until LoadLibrary fills them. The last two are extension functions, fetched
// later by OpenDisplay and DeviceDisplay.
static EglEntryPoints egl;

// Returns 0 so that a step can report and fail in one statement. A text longer than size is cut
// and still terminated.
static int Say(char* message, int size, const char* text)
{
    snprintf(message, (size_t)size, "%s", text);
    return 0;
}

static int LoadLibrary(char* message, int size)
{
    // RTLD_NOW resolves the library's symbols here, so an unresolved function makes this call fail
    // rather than a later one. RTLD_GLOBAL lets libraries loaded afterwards use its symbols.
    void* library = dlopen("libEGL.so.1", RTLD_NOW | RTLD_GLOBAL);
    if (!library)
        return Say(message, size, "no EGL: libEGL.so.1 cannot be loaded (Debian: libegl1 and libegl-mesa0)");
    demo.shell->library = library;
    // The core functions are exported by the library itself, so dlsym finds them; extension
    // functions have to be asked of eglGetProcAddress.
    egl.getProcAddress = (PFNEGLGETPROCADDRESSPROC)dlsym(library, "eglGetProcAddress");
    egl.queryString = (PFNEGLQUERYSTRINGPROC)dlsym(library, "eglQueryString");
    egl.getError = (PFNEGLGETERRORPROC)dlsym(library, "eglGetError");
    egl.initialize = (PFNEGLINITIALIZEPROC)dlsym(library, "eglInitialize");
    egl.terminate = (PFNEGLTERMINATEPROC)dlsym(library, "eglTerminate");
    egl.bindApi = (PFNEGLBINDAPIPROC)dlsym(library, "eglBindAPI");
    egl.createContext = (PFNEGLCREATECONTEXTPROC)dlsym(library, "eglCreateContext");
    egl.destroyContext = (PFNEGLDESTROYCONTEXTPROC)dlsym(library, "eglDestroyContext");
    egl.makeCurrent = (PFNEGLMAKECURRENTPROC)dlsym(library, "eglMakeCurrent");
    egl.getCurrentContext = (PFNEGLGETCURRENTCONTEXTPROC)dlsym(library, "eglGetCurrentContext");
    egl.releaseThread = (PFNEGLRELEASETHREADPROC)dlsym(library, "eglReleaseThread");
    // After this test the code calls these entries without checking them again. The two extension
    // entries are left out, since an EGL may lack them and still load.
    if (!egl.getProcAddress || !egl.queryString || !egl.getError || !egl.initialize ||
        !egl.terminate || !egl.bindApi || !egl.createContext || !egl.destroyContext ||
        !egl.makeCurrent || !egl.getCurrentContext || !egl.releaseThread)
        return Say(message, size, "no EGL: libEGL.so.1 lacks the EGL 1.4 functions");
    return 1;
}

// The device platform's display for device index demo.shell->device.
static EGLDisplay DeviceDisplay(const char* clientExtensions, char* message, int size)
{
    egl.queryDevices = (PFNEGLQUERYDEVICESEXTPROC)egl.getProcAddress("eglQueryDevicesEXT");
    // Both tests are needed: eglGetProcAddress may return a pointer for a function that the EGL
    // does not support, so the extension's name has to be listed too.
    if (!ExtensionListHas(clientExtensions, "EGL_EXT_platform_device") || !egl.queryDevices) {
        Say(message, size, "this EGL has no device platform (EGL_EXT_platform_device), so --device cannot be used");
        return EGL_NO_DISPLAY;
    }
    static const int kMaxDevices = 16;
    EGLDeviceEXT devices[kMaxDevices];
    EGLint count = 0;
    // A failed query counts as an empty list, which leads to the message that no devices are
    // listed.
    if (!egl.queryDevices(kMaxDevices, devices, &count))
        count = 0;
    // Indices start at 0: with two devices, 1 is the last accepted and 2 is refused. No more than
    // kMaxDevices are fetched, so 16 and above are refused too. A negative index does not get
    // here, because OpenDisplay takes it to mean the surfaceless platform.
    if (demo.shell->device >= count) {
        if (count == 0)
            snprintf(message, (size_t)size, "there is no EGL device %d: this EGL lists no devices",
                     demo.shell->device);
        else
            snprintf(message, (size_t)size, "there is no EGL device %d: this EGL lists %d (0 to %d)",
                     demo.shell->device, (int)count, (int)count - 1);
        return EGL_NO_DISPLAY;
    }
    EGLDisplay display = egl.getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[demo.shell->device], nullptr);
    // eglGetError tells about the latest EGL call in this thread, so it is read before any other
    // call is made.
    if (display == EGL_NO_DISPLAY)
        snprintf(message, (size_t)size, "EGL device %d gives no display (EGL error 0x%04x)",
                 demo.shell->device, (unsigned)egl.getError());
    return display;
}

static EGLDisplay OpenDisplay(char* message, int size)
{
    // Client extensions are asked of no display; an EGL before 1.5 without
    // EGL_EXT_client_extensions answers null (and an error, which is fine).
    const char* clientExtensions = egl.queryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    egl.getPlatformDisplay =
        (PFNEGLGETPLATFORMDISPLAYEXTPROC)egl.getProcAddress("eglGetPlatformDisplayEXT");
    // The null test comes first, so ExtensionListHas is not handed the null that an older EGL
    // answers.
    if (!clientExtensions || !ExtensionListHas(clientExtensions, "EGL_EXT_platform_base") ||
        !egl.getPlatformDisplay) {
        Say(message, size, "no EGL with platforms (EGL_EXT_platform_base): is an EGL vendor library such as libegl-mesa0 installed?");
        return EGL_NO_DISPLAY;
    }
    // Zero is a real device, so a negative value stands for no device chosen.
    if (demo.shell->device >= 0)
        return DeviceDisplay(clientExtensions, message, size);
    if (!ExtensionListHas(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        Say(message, size, "this EGL has no surfaceless platform (EGL_MESA_platform_surfaceless); try --device 0");
        return EGL_NO_DISPLAY;
    }
    EGLDisplay display = egl.getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY)
        snprintf(message, (size_t)size, "the surfaceless platform gives no display (EGL error 0x%04x)",
                 (unsigned)egl.getError());
    return display;
}

static int CreateContext(EGLDisplay display, char* message, int size)
{
    const char* extensions = egl.queryString(display, EGL_EXTENSIONS);
    // Without these a context needs a config and a surface, which a program
    // with no window has no use for.
    if (!ExtensionListHas(extensions, "EGL_KHR_no_config_context") ||
        !ExtensionListHas(extensions, "EGL_KHR_surfaceless_context"))
        return Say(message, size, "this EGL display cannot make a context without a config and a surface "
                                  "(EGL_KHR_no_config_context, EGL_KHR_surfaceless_context)");
    // Has to precede eglCreateContext: the bound API is what decides the kind of context made, and
    // EGL starts with OpenGL ES.
    if (!egl.bindApi(EGL_OPENGL_API))
        return Say(message, size, "this EGL offers no desktop OpenGL (eglBindAPI(EGL_OPENGL_API) failed)");
    // The scene is fixed-function GL 1.1, which only a compatibility profile keeps.
    static const EGLint attributes[] = {
        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    EGLContext context = egl.createContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        snprintf(message, (size_t)size,
                 "this EGL gives no OpenGL compatibility-profile context (EGL error 0x%04x)",
                 (unsigned)egl.getError());
        return 0;
    }
    // Stored before it is made current, so that CloseEglContext destroys it even when the next
    // step fails.
    demo.shell->context = context;
    if (!egl.makeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        snprintf(message, (size_t)size, "the context cannot be made current without a surface (EGL error 0x%04x)",
                 (unsigned)egl.getError());
        return 0;
    }
    return 1;
}

int OpenEglContext(char* message, int size)
{
    if (!LoadLibrary(message, size))
        return 0;
    EGLDisplay display = OpenDisplay(message, size);
    if (display == EGL_NO_DISPLAY)
        return 0;
    EGLint major = 0, minor = 0;
    if (!egl.initialize(display, &major, &minor)) {
        snprintf(message, (size_t)size, "eglInitialize() failed (EGL error 0x%04x)", (unsigned)egl.getError());
        return 0;
    }
    // Stored only after eglInitialize succeeded, so CloseEglContext does not terminate a display
    // that was never initialized. A display in demo.shell therefore also means that the function
    // table is filled.
    demo.shell->display = display;
    return CreateContext(display, message, size);
}

int MakeEglContextCurrent()
{
    if (!demo.shell->context)
        return 0;
    // Asks first, so that a context already current is not bound again.
    if (egl.getCurrentContext() != demo.shell->context)
        egl.makeCurrent(demo.shell->display, EGL_NO_SURFACE, EGL_NO_SURFACE, demo.shell->context);
    return 1;
}

void ReleaseEglContext()
{
    // The display is tested first because without one the function table may still be empty.
    if (demo.shell->display && egl.getCurrentContext() != EGL_NO_CONTEXT)
        egl.makeCurrent(demo.shell->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

int EglContextIsCurrent()
{
    // Without the first test, having no context would compare equal to EGL_NO_CONTEXT and count as
    // current.
    return demo.shell->context && egl.getCurrentContext() == demo.shell->context;
}

void CloseEglContext()
{
    ShellState& shell = *demo.shell;
    if (shell.display) {
        // The context is released before it is destroyed, since EGL puts off destroying one that
        // is still current. Terminating the display follows, as destroying the context needs it,
        // and the thread's own EGL state goes last.
        egl.makeCurrent(shell.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (shell.context)
            egl.destroyContext(shell.display, shell.context);
        egl.terminate(shell.display);
        egl.releaseThread();
    }
    // The library stays loaded: the GL's own libraries may still hold its
    // dispatch, and the process ends next anyway.
    shell.display = nullptr;
    // With both handles null, MakeEglContextCurrent and EglContextIsCurrent return 0, and a second
    // close makes no EGL call.
    shell.context = nullptr;
    // The GL owned the string, and it went with the context.
    demo.extensionsString = nullptr;
}

void (*EglProcAddress(const char* name))()
{
    // Null as well before the library is loaded. A pointer alone does not prove support, so
    // callers also check the version or the extension's name.
    return egl.getProcAddress ? egl.getProcAddress(name) : nullptr;
}
