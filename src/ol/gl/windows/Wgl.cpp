// WGL's counterparts of the X and GLX calls: Windows has no display server
// to lose, so the watch for a lost one does nothing.
#include <windows.h>

#include <GL/gl.h>

#include <atomic>
#include <cstring>

#include "ol/core/Util.h"
#include "ol/gl/Desktop.h"

namespace ol {
namespace backend {

namespace {
std::atomic<void (*)()> displayLostAction{nullptr};
}  // namespace

void EndIfDisplayLost() {}

void CatchLostDisplayFaults() {}

void SetDisplayLostAction(void (*action)()) { displayLostAction = action; }

void CatchLostDisplay() {}

bool CheckDisplay() { return true; }

void PauseBeforeRetry(int attempt) { Sleep(20u * static_cast<unsigned>(attempt)); }

// wglGetProcAddress knows only what OpenGL 1.1 lacks; opengl32.dll itself
// exports the rest.
void* GlProc(const char* name) {
    PROC proc = wglGetProcAddress(name);
    const auto at = reinterpret_cast<intptr_t>(proc);
    if (at == 0 || at == 1 || at == 2 || at == 3 || at == -1) {
        static const HMODULE gl = LoadLibraryW(L"opengl32.dll");
        proc = gl != nullptr ? GetProcAddress(gl, name) : nullptr;
    }
    return reinterpret_cast<void*>(proc);
}

// Whether swaps wait for the display: a few of a cleared frame, timed. A
// driver may take the interval and not keep it (Wine on a server with no
// swap control; a control panel's "vertical sync off"), and a game paced by
// such swaps would run at hundreds of frames a second.
bool SwapsWait() {
    const HDC dc = wglGetCurrentDC();
    LARGE_INTEGER frequency, start, end;
    if (dc == nullptr || !QueryPerformanceFrequency(&frequency)) return false;
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glClearColor(0, 0, 0, 1);
    constexpr int kSwaps = 4;
    glClear(GL_COLOR_BUFFER_BIT);
    SwapBuffers(dc);
    QueryPerformanceCounter(&start);
    for (int i = 0; i < kSwaps; ++i) {
        glClear(GL_COLOR_BUFFER_BIT);
        SwapBuffers(dc);
    }
    glFinish();
    QueryPerformanceCounter(&end);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    const double seconds = static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart;
    // Faster than 400 a second is no display's refresh.
    return seconds >= kSwaps / 400.0;
}

// One swap per display refresh, through WGL_EXT_swap_control, where the
// swaps are then seen to wait.
bool RequestSwapSync() {
    using Fn = BOOL(WINAPI*)(int);
    auto fn = reinterpret_cast<Fn>(GlProc("wglSwapIntervalEXT"));
    if (fn == nullptr || !fn(1)) {
        Note("the driver offers no swap control; frames are not synchronised to the display");
        return false;
    }
    if (!SwapsWait()) {
        Note("the driver takes a swap interval but does not wait for the display");
        return false;
    }
    return true;
}

void KeepDriverLoaded() {}

}  // namespace backend
}  // namespace ol
