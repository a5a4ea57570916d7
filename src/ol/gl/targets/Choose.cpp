// The one place that knows which target is live, and which one a window gets.
#include "ol/gl/Batch.h"
#include "ol/gl/targets/Target.h"

namespace ol {
namespace backend {

namespace {

// Null while headless.
FrameTarget* live = nullptr;

}  // namespace

FrameTarget& Target() { return live != nullptr ? *live : NoTarget(); }

bool UseTarget(FrameTarget& target) {
    if (!target.Begin()) return false;
    live = &target == &NoTarget() ? nullptr : &target;
    return true;
}

FrameTarget& ChooseWindowTarget(Drawing drawing, bool softwareRenderer, const ViewRect& view,
                                int viewWidth) {
    if (!DrawsAtViewSize(drawing, softwareRenderer, view, viewWidth)) return WindowTarget();
    FrameTarget* server = softwareRenderer ? ServerScaledTarget() : nullptr;
    return server != nullptr ? *server : GlScaledTarget();
}

bool ContextLive() { return live != nullptr; }

const ShownWindow& Drawn() { return Target().Drawn(); }

bool ReadShownFrame(int x, int y, int w, int h, unsigned char* rgba) {
    return Target().ReadShown(x, y, w, h, rgba);
}

}  // namespace backend
}  // namespace ol
