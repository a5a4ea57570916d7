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

// One swap per display refresh, through WGL_EXT_swap_control.
bool RequestSwapSync() {
    using Fn = BOOL(WINAPI*)(int);
    if (auto fn = reinterpret_cast<Fn>(GlProc("wglSwapIntervalEXT"))) {
        if (fn(1)) return true;
    }
    Note("the driver offers no swap control; frames are not synchronised to the display");
    return false;
}

void KeepDriverLoaded() {}

}  // namespace backend
}  // namespace ol
