#pragma once
#include "ol/gl/targets/Target.h"

namespace ol {
namespace backend {

// The window drawn at its own pixels: a buffer swap shows each frame, and
// the bars beside the view are made black for the next. Its frames are read
// back as the probe found this driver allows.
class SwappedWindow : public FrameTarget {
public:
    bool Begin() override;
    void Present() override;
    bool ReadShown(int x, int y, int w, int h, unsigned char* rgba) override;
    // Mesa's software drivers learn that a window has a new size at a buffer
    // swap: the frame after it is the first drawn at that size. One black
    // frame now, so that the next one, which may be a paused picture shown
    // alone for seconds, fills the window.
    void Resized(int width, int height) override;
    const ShownWindow& Drawn() const override;
};

}  // namespace backend
}  // namespace ol
