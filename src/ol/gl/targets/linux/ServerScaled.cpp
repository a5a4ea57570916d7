// The view drawn at its own size and scaled to the window by the X server
// (ServerScale.cpp): a software renderer's scaling costs more than all else
// in the frame, and the server does it beside the game with no buffer swap.
// Where the server cannot take a frame, GL scales it. X only.
#include <GL/gl.h>

#include "ol/gl/ServerScale.h"
#include "ol/gl/targets/ViewFrame.h"

namespace ol {
namespace backend {

namespace {

class ServerScaledView : public GlScaledView {
public:
    bool Begin() override {
        byServer = false;
        return GlScaledView::Begin();
    }
    void Present() override {
        byServer = ShowByServer();
        if (byServer) return Aim();
        GlScaledView::Present();
    }
    bool ReadShown(int x, int y, int w, int h, unsigned char* rgba) override {
        if (!byServer) return GlScaledView::ReadShown(x, y, w, h, rgba);
        // No flush: vertices still waiting belong to the next frame.
        glFinish();
        return ReadServerFrame(x, y, w, h, Shown().height, rgba);
    }
    void Resized(int width, int height) override {
        byServer = false;
        GlScaledView::Resized(width, height);
    }

private:
    bool ShowByServer() {
        const ShownWindow& frame = Drawn();
        if (!StartServerScaling(frame.width, frame.height)) return false;
        unsigned char* memory = ServerFrame();
        if (memory == nullptr) return false;
        ReadFrame(memory);
        const ShownWindow& shown = Shown();
        ShowServerFrame(shown.view, shown.width, shown.height);
        return true;
    }

    // Whether the last frame shown went through the server.
    bool byServer = false;
};

}  // namespace

FrameTarget* ServerScaledTarget() {
    static ServerScaledView scaled;
    return &scaled;
}

}  // namespace backend
}  // namespace ol
