// Where the real GL is found on Windows: this library is itself named
// opengl32.dll and sits beside the program, so the system's is loaded by
// its full path and asked for each entry point.
#include "fault_gl.h"
#include "swap_pacing.h"

#include <stdio.h>
#include <windows.h>

namespace {

// A loader that hands back this very library for the system's path would
// make every forwarded call call itself; that is stopped here, loudly.
HMODULE LoadSystemGl()
{
    char path[MAX_PATH + 16];
    UINT length = GetSystemDirectoryA(path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        fprintf(stderr, "fault_gl: no system folder (error %lu)\n", GetLastError());
        fflush(stderr);
        TerminateProcess(GetCurrentProcess(), 3);
    }
    snprintf(path + length, sizeof(path) - length, "\\opengl32.dll");
    HMODULE system = LoadLibraryA(path);
    HMODULE self = 0;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&LoadSystemGl), &self);
    if (!system || system == self) {
        fprintf(stderr, "fault_gl: %.300s %s (error %lu)\n", path,
                system ? "is this layer itself" : "did not load", GetLastError());
        fflush(stderr);
        TerminateProcess(GetCurrentProcess(), 3);
    }
    return system;
}

}  // namespace

// Loaded at the first GL call, not while this library itself loads, where
// loading another library is unsafe.
RealGlProc RealGlEntry(const char* name)
{
    static const HMODULE system = LoadSystemGl();
    FARPROC entry = GetProcAddress(system, name);
    if (!entry) {
        fprintf(stderr, "fault_gl: the system's opengl32.dll has no %.64s\n", name);
        fflush(stderr);
        TerminateProcess(GetCurrentProcess(), 3);
    }
    return reinterpret_cast<RealGlProc>(entry);
}

// Ends at once: this runs while the library loads, where ExitProcess would
// call the other libraries' handlers under the loader's lock.
void EndProcessForBadSetting()
{
    TerminateProcess(GetCurrentProcess(), 2);
}

long long MonotonicNs()
{
    static LARGE_INTEGER frequency = {};
    if (frequency.QuadPart == 0)
        QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    long long ticks = now.QuadPart;
    return ticks / frequency.QuadPart * 1000000000LL +
           ticks % frequency.QuadPart * 1000000000LL / frequency.QuadPart;
}

// Sleep is only as fine as the system's timer: it takes the wait to within
// a few milliseconds, and the rest is waited out on the clock.
void WaitUntilNs(long long when)
{
    const long long kSleepMarginNs = 3000000;
    long long now = MonotonicNs();
    while (when - now > kSleepMarginNs) {
        Sleep((DWORD)((when - now - kSleepMarginNs) / 1000000));
        now = MonotonicNs();
    }
    while (MonotonicNs() < when) {
    }
}
