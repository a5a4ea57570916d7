#pragma once
// Reading back what the game screen shows, shared by the window tests: the
// shown frame as RGBA bytes, its light summed over areas, and the numbered
// images the drawing code takes from the built data.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ol/ol.h"

// The screen EnsureScreen opens.
constexpr int kFrameW = 800, kFrameH = 600;

// Light summed channel by channel.
struct Sum {
    double r = 0, g = 0, b = 0;
    double All() const { return r + g + b; }
};

inline void ClearTo(const ol::Rgba& c) {
    ol::Blenders::Set(0);
    ol::Rect(0, 0, kFrameW, kFrameH).Draw(c);
}

// Shows the frame drawn so far and reads it back as the player saw it (RGBA,
// rows top-down); with a file named, the picture is also kept for a look by eye.
inline std::vector<unsigned char> ReadShownFrame(const std::string& keepAs = "") {
    ol::Canvas::Refresh();
    ol::Bitmap shot(kFrameW, kFrameH);
    shot.CopyFromScreen(0, 0);
    std::vector<unsigned char> pixels = shot.Pixels();
    if (!keepAs.empty()) shot.Save(keepAs);
    return pixels;
}

// A frame drawn on black and read back, for fixtures to inherit.
class FrameReader {
protected:
    // Clears to black, lets draw fill the frame, shows it and reads it back.
    void Capture(const std::function<void()>& draw, const std::string& keepAs) {
        ClearTo(ol::Rgba(0.0, 0.0, 0.0, 1.0));
        draw();
        pixels = ReadShownFrame(keepAs);
    }

    const unsigned char* At(int x, int y) const { return &pixels[(y * kFrameW + x) * 4]; }

    // Over the pixels from (x0, y0) up to but not including (x1, y1).
    Sum Box(int x0, int y0, int x1, int y1) const {
        Sum s;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                s.r += At(x, y)[0];
                s.g += At(x, y)[1];
                s.b += At(x, y)[2];
            }
        return s;
    }

    // Over the square reaching half pixels each way from the pixel nearest (x, y).
    Sum Around(float x, float y, int half) const {
        const int cx = static_cast<int>(std::lround(x)), cy = static_cast<int>(std::lround(y));
        return Box(cx - half, cy - half, cx + half + 1, cy + half + 1);
    }

    std::vector<unsigned char> pixels;
};

// Loads images 1..count of a numbered data directory (with their alpha
// images) onto list; fails naming the first that did not load.
inline ::testing::AssertionResult LoadNumbered(const std::string& dir, int count,
                                               std::vector<ol::Bitmap*>& list) {
    const std::string base = std::string(QV_BUILD_DIR) + "/data/" + dir + "/";
    std::string broken;
    for (int n = 1; n <= count; ++n) {
        const std::string stem = base + std::to_string(n);
        list.push_back(new ol::Bitmap(stem + ".png", stem + "_a.png", 0));
        if (!list.back()->IsValid() && broken.empty()) broken = stem;
    }
    if (broken.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << broken;
}

inline void FreeAll(std::vector<ol::Bitmap*>& list) {
    for (ol::Bitmap* b : list) delete b;
    list.clear();
}
