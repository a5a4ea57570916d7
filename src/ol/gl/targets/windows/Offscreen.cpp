// The off-screen surface needs EGL's surfaceless platform, which Windows'
// OpenGL does not have: it never opens, and its target is the headless one.
#include "ol/Offscreen.h"
#include "ol/core/Util.h"
#include "ol/gl/targets/Target.h"

namespace ol {

namespace backend {

bool OffscreenLive() { return false; }
void* OffscreenProc(const char*) { return nullptr; }
FrameTarget& OffscreenTarget() { return NoTarget(); }

}  // namespace backend

OffscreenSurface::~OffscreenSurface() { Close(); }

bool OffscreenSurface::Open(int, int, int, FrameTaker*) {
    Log("no off-screen surface: it needs EGL, which this Windows build does not have");
    return false;
}

void OffscreenSurface::KeepFrame(bool) {}

void OffscreenSurface::Close() { open = false; }

}  // namespace ol
