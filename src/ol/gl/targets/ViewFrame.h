#pragma once
#include "ol/gl/targets/Target.h"
#include "ol/gl/targets/Window.h"

namespace ol {
namespace backend {

// The view drawn at its own size into a frame of ours (its colour a texture,
// made on first use in each context and followed to a new view size), and
// the finished picture scaled to the window's view by GL before the swap.
class GlScaledView : public SwappedWindow {
public:
    bool Begin() override;
    void Present() override;
    const ShownWindow& Drawn() const override;

protected:
    // Copies the frame drawn (BGRA, rows from the bottom) into bgra.
    void ReadFrame(unsigned char* bgra) const;
    // Binds the frame for the drawing that follows.
    void Aim() const;

private:
    bool Make(int width, int height);
    void ScaleIntoWindow() const;

    ShownWindow frame;  // all zero until made
    unsigned framebuffer = 0, texture = 0, generation = 0;
};

}  // namespace backend
}  // namespace ol
