// The view drawn at its own size and scaled to the window by GL: the fill a
// software renderer cannot keep pace with at full screen is the view's own,
// and one linear copy scales it.
#include "ol/gl/targets/ViewFrame.h"

#include "ol/core/Util.h"
#include "ol/gl/Batch.h"
#include "ol/gl/Framebuffers.h"

namespace ol {
namespace backend {

bool GlScaledView::Begin() {
    const FramebufferCalls& fb = Framebuffers();
    if (fb.BlitFramebuffer == nullptr) return false;
    const ViewSize size = OwnViewSize();
    if (generation != Generation()) {
        framebuffer = texture = 0;
        frame = ShownWindow();
        generation = Generation();
    }
    if (framebuffer == 0 || frame.width != size.width || frame.height != size.height) {
        if (!Make(size.width, size.height)) return false;
    } else {
        Aim();
    }
    glViewport(0, 0, frame.width, frame.height);
    return true;
}

bool GlScaledView::Make(int width, int height) {
    const FramebufferCalls& fb = Framebuffers();
    DeleteTexture(texture, generation);
    texture = CreateTexture(width, height, nullptr);
    // Stored as BGRA, the order the X server takes, so that reading the
    // frame back for it is a plain copy.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    if (framebuffer == 0) fb.GenFramebuffers(1, &framebuffer);
    fb.BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    fb.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    if (fb.CheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log("no frame of " + ToString(width) + "x" + ToString(height) +
            " can be drawn in; drawing at the window's pixels");
        frame = ShownWindow();
        fb.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        return false;
    }
    frame.width = width;
    frame.height = height;
    frame.view = PlaceView(width, height, width, height);
    return true;
}

void GlScaledView::Aim() const { Framebuffers().BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer); }

void GlScaledView::Present() {
    ScaleIntoWindow();
    SwappedWindow::Present();
    Aim();
}

const ShownWindow& GlScaledView::Drawn() const { return frame; }

void GlScaledView::ScaleIntoWindow() const {
    const FramebufferCalls& fb = Framebuffers();
    const ShownWindow& shown = Shown();
    const ViewRect& at = shown.view;
    fb.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    fb.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    const int bottom = shown.height - at.y - at.height;
    const double start = ThreadSeconds();
    fb.BlitFramebuffer(0, 0, frame.width, frame.height, at.x, bottom, at.x + at.width,
                       bottom + at.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    Counters().driverSeconds += ThreadSeconds() - start;
    // Every read of the shown frame is of the window's own buffers.
    fb.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    NoteDrawn();
}

void GlScaledView::ReadFrame(unsigned char* bgra) const {
    const FramebufferCalls& fb = Framebuffers();
    fb.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    const double start = ThreadSeconds();
    glReadPixels(0, 0, frame.width, frame.height, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
    Counters().driverSeconds += ThreadSeconds() - start;
    fb.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

FrameTarget& GlScaledTarget() {
    static GlScaledView scaled;
    return scaled;
}

}  // namespace backend
}  // namespace ol
