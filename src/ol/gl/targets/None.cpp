// No context: nothing is drawn, shown or read, and the view stands alone at
// its own size.
#include "ol/gl/targets/Target.h"

namespace ol {
namespace backend {

namespace {

class Headless : public FrameTarget {
public:
    bool Begin() override { return true; }
    void Present() override {}
    bool ReadShown(int, int, int, int, unsigned char*) override { return false; }
    void Resized(int, int) override {}
    const ShownWindow& Drawn() const override { return Shown(); }
};

}  // namespace

FrameTarget& NoTarget() {
    static Headless none;
    return none;
}

}  // namespace backend
}  // namespace ol
