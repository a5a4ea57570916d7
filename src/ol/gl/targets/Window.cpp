// The window drawn at its own pixels, and reading back the last frame shown
// in it. The back buffer's content after a swap is undefined in general and
// some drivers (Mesa's software ones among them) give no readable front
// buffer, so a probe at start-up finds out what this driver does, and frames
// are kept in a texture of our own when nothing else works.
#include "ol/gl/targets/Window.h"

#include <alleggl.h>
#include <allegro.h>

#include <algorithm>
#include <vector>

#include "ol/core/Util.h"
#include "ol/gl/Batch.h"

namespace ol {
namespace backend {

namespace {

using Source = FrameSource;

struct ShownFrame {
    Source source = Source::Snapshot;
    bool drawnSinceSwap = false;
    bool warned = false;
    unsigned snapshot = 0, snapshotGeneration = 0;
    // The view's part of the window, as GL counts (from the bottom-left):
    // the snapshot holds it alone, as the bars are never read.
    int x0 = 0, y0 = 0, width = 0, height = 0;
    std::vector<unsigned char> whole;
};

ShownFrame& S() {
    static ShownFrame s;
    return s;
}

bool CentreIs(GLenum buffer, const unsigned char rgb[3], int w, int h) {
    unsigned char p[4] = {0, 0, 0, 0};
    glFinish();
    glReadBuffer(buffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(w / 2, h / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    glReadBuffer(GL_BACK);
    auto nearly = [](int a, int b) { return a - b <= 6 && b - a <= 6; };  // shallow visuals round
    return glGetError() == GL_NO_ERROR && nearly(p[0], rgb[0]) && nearly(p[1], rgb[1]) &&
           nearly(p[2], rgb[2]);
}

void ClearTo(const unsigned char rgb[3]) {
    glClearColor(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// The frame about to be shown is copied where the driver keeps no readable one.
void BeforeSwap() {
    ShownFrame& s = S();
    if (s.source != Source::Snapshot) return;
    if (s.snapshot == 0 || s.snapshotGeneration != Generation()) {
        s.snapshot = CreateTexture(s.width, s.height, nullptr);
        s.snapshotGeneration = Generation();
    }
    glBindTexture(GL_TEXTURE_2D, s.snapshot);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, s.x0, s.y0, s.width, s.height);
}

void AfterSwap() { S().drawnSinceSwap = false; }

// The bars beside or above and below the view stay black: nothing is drawn
// there, and a buffer after a swap may hold anything.
void ClearBars() {
    const ShownWindow& shown = Shown();
    const ViewRect& v = shown.view;
    if (v.width == shown.width && v.height == shown.height) return;
    const int bottom = shown.height - v.y - v.height;
    const int boxes[4][4] = {{0, 0, v.x, shown.height},
                             {v.x + v.width, 0, shown.width - v.x - v.width, shown.height},
                             {v.x, 0, v.width, bottom},
                             {v.x, bottom + v.height, v.width, v.y}};
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glEnable(GL_SCISSOR_TEST);
    for (const auto& b : boxes) {
        if (b[2] <= 0 || b[3] <= 0) continue;
        glScissor(b[0], b[1], b[2], b[3]);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace

// Two frames of different colours: the front buffer must hold the second;
// a back buffer that keeps its content through a swap holds it too, whereas
// one exchanged with the front holds the first. width and height are the
// window's, whose centre is always the view's.
void ProbeFrameReading(int width, int height) {
    ShownFrame& s = S();
    FollowShownView();
    s.drawnSinceSwap = false;
    while (glGetError() != GL_NO_ERROR) {
    }
    // Nearly black, so the player hardly sees the two frames.
    const unsigned char first[3] = {16, 0, 32}, second[3] = {32, 16, 0}, black[3] = {0, 0, 0};
    ClearTo(first);
    allegro_gl_flip();
    ClearTo(second);
    allegro_gl_flip();
    if (CentreIs(GL_FRONT, second, width, height)) {
        s.source = Source::Front;
    } else if (CentreIs(GL_BACK, second, width, height)) {
        s.source = Source::KeptBack;
    } else {
        s.source = Source::Snapshot;
    }
    for (int i = 0; i < 2; ++i) {
        ClearTo(black);
        allegro_gl_flip();
    }
    ClearTo(black);
    BeforeSwap();  // the black frame now shown, for a copy made before the first Refresh
}

// A copy of the view at another size is no frame shown at this one: the
// next swap takes a new one.
void FollowShownView() {
    ShownFrame& s = S();
    const ViewRect& v = Shown().view;
    if (v.width != s.width || v.height != s.height) {
        DeleteTexture(s.snapshot, s.snapshotGeneration);
        s.snapshot = 0;
    }
    s.x0 = v.x;
    s.y0 = Shown().height - v.y - v.height;
    s.width = v.width;
    s.height = v.height;
}

FrameSource GetFrameSource() { return S().source; }
void SetFrameSource(FrameSource source) { S().source = source; }

void NoteDrawn() { S().drawnSinceSwap = true; }

bool SwappedWindow::Begin() {
    DrawIntoWindow();
    const ShownWindow& shown = Shown();
    const ViewRect& v = shown.view;
    glViewport(v.x, shown.height - v.y - v.height, v.width, v.height);
    return true;
}

void SwappedWindow::Present() {
    BeforeSwap();
    allegro_gl_flip();
    AfterSwap();
    ClearBars();
}

void SwappedWindow::Resized(int, int) {
    DrawIntoWindow();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    allegro_gl_flip();
    AfterSwap();
    // The buffer the swap gave may be a new one of the new size, holding
    // anything: the next frame's bars are black too.
    glClear(GL_COLOR_BUFFER_BIT);
    Begin();
}

const ShownWindow& SwappedWindow::Drawn() const { return Shown(); }

bool SwappedWindow::ReadShown(int x, int y, int w, int h, unsigned char* rgba) {
    ShownFrame& s = S();
    // No flush: vertices still waiting belong to the next frame, and in a
    // kept back buffer they would cover the one shown.
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    switch (s.source) {
        case Source::Front:
        case Source::KeptBack:
            if (s.source == Source::KeptBack && s.drawnSinceSwap && !s.warned) {
                Log("screen copied after drawing began: it shows part of the next frame");
                s.warned = true;
            }
            glReadBuffer(s.source == Source::Front ? GL_FRONT : GL_BACK);
            glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
            glReadBuffer(GL_BACK);
            return true;
        case Source::Snapshot:
            if (s.snapshot == 0 || s.snapshotGeneration != Generation()) return false;
            x -= s.x0;
            y -= s.y0;
            if (x < 0 || y < 0 || x + w > s.width || y + h > s.height) return false;
            s.whole.resize(static_cast<size_t>(s.width) * s.height * 4);
            glBindTexture(GL_TEXTURE_2D, s.snapshot);
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, s.whole.data());
            for (int row = 0; row < h; ++row) {
                const unsigned char* src =
                    &s.whole[(static_cast<size_t>(y + row) * s.width + x) * 4];
                std::copy(src, src + static_cast<size_t>(w) * 4,
                          rgba + static_cast<size_t>(row) * w * 4);
            }
            return true;
    }
    return false;
}

FrameTarget& WindowTarget() {
    static SwappedWindow window;
    return window;
}

}  // namespace backend
}  // namespace ol
