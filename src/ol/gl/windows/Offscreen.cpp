// The off-screen surface needs EGL's surfaceless platform, which Windows'
// OpenGL does not have.
#include "ol/Offscreen.h"
#include "ol/core/Util.h"
#include "ol/gl/Backend.h"

namespace ol {

namespace backend {

bool OffscreenLive() { return false; }
void* OffscreenProc(const char*) { return nullptr; }
void EndOffscreenFrame() {}

}  // namespace backend

OffscreenSurface::~OffscreenSurface() { Close(); }

bool OffscreenSurface::Open(int, int, int, FrameTaker*) {
    Log("no off-screen surface: it needs EGL, which this Windows build does not have");
    return false;
}

void OffscreenSurface::KeepFrame(bool) {}

void OffscreenSurface::Close() { open = false; }

}  // namespace ol
