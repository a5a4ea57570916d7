// The off-screen surface needs EGL's surfaceless platform, which Windows'
// OpenGL does not have.
#include "ol/Offscreen.h"
#include "ol/core/Util.h"

namespace ol {

OffscreenSurface::~OffscreenSurface() { Close(); }

bool OffscreenSurface::Open(int, int, int, FrameTaker*) {
    Log("no off-screen surface: it needs EGL, which this Windows build does not have");
    return false;
}

void OffscreenSurface::KeepFrame(bool) {}

void OffscreenSurface::Close() { open = false; }

}  // namespace ol
