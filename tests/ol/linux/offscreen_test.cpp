// The kit drawing off-screen with no display: what is drawn lands in the
// frames handed over, at the surface's scale, in order, and only the frames
// kept are handed over.
#include "ol/Offscreen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ol/core/Png.h"
#include "ol/ol.h"

namespace {

constexpr int kViewW = 200, kViewH = 150;

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;  // rows from the top
    const unsigned char* At(int x, int y) const {
        return &rgba[(static_cast<size_t>(y) * width + x) * 4];
    }
};

class Keeper : public ol::FrameTaker {
public:
    void Take(const unsigned char* rows, int width, int height) override {
        Picture p;
        p.width = width;
        p.height = height;
        p.rgba.resize(static_cast<size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y)
            std::memcpy(&p.rgba[static_cast<size_t>(y) * width * 4],
                        rows + static_cast<size_t>(height - 1 - y) * width * 4,
                        static_cast<size_t>(width) * 4);
        frames.push_back(std::move(p));
    }
    std::vector<Picture> frames;
};

// The colour of a pixel, channel by channel, to within rounding.
void ExpectColour(const Picture& p, int x, int y, int r, int g, int b) {
    const unsigned char* c = p.At(x, y);
    EXPECT_NEAR(c[0], r, 1) << "at " << x << "," << y;
    EXPECT_NEAR(c[1], g, 1) << "at " << x << "," << y;
    EXPECT_NEAR(c[2], b, 1) << "at " << x << "," << y;
}

class Offscreen : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }
};

TEST_F(Offscreen, DrawsWithNoDisplayIntoFramesOfItsScale) {
    Keeper keeper;
    ol::OffscreenSurface surface;
    ASSERT_TRUE(surface.Open(kViewW, kViewH, 2, &keeper));
    EXPECT_EQ(surface.FrameWidth(), 2 * kViewW);
    EXPECT_EQ(surface.FrameHeight(), 2 * kViewH);
    // Drawing happens, yet no window is open to show it.
    EXPECT_FALSE(ol::Setup::IsScreenOpen());

    ol::Rect(10, 20, 30, 40).Draw(ol::Rgba(1.0, 0.0, 0.0, 1.0));
    ol::Transforms::PushPlacement();
    ol::Transforms::SetPosition(100, 100);
    ol::Rect(0, 0, 10, 10).Draw(ol::Rgba(0.0, 0.0, 1.0, 1.0));
    ol::Transforms::PopPlacement();
    ol::Canvas::Refresh();
    ol::Rect(0, 0, kViewW, kViewH).Draw(ol::Rgba(0.0, 1.0, 0.0, 1.0));
    ol::Canvas::Refresh();
    surface.Close();

    ASSERT_EQ(keeper.frames.size(), 2u);
    const Picture& first = keeper.frames[0];
    ASSERT_EQ(first.width, 2 * kViewW);
    ASSERT_EQ(first.height, 2 * kViewH);
    // View pixel (x, y) covers frame pixels (2x, 2y) to (2x + 1, 2y + 1).
    ExpectColour(first, 2 * 10, 2 * 20, 255, 0, 0);
    ExpectColour(first, 2 * 40 - 1, 2 * 60 - 1, 255, 0, 0);
    ExpectColour(first, 2 * 40 + 1, 2 * 60 + 1, 0, 0, 0);
    ExpectColour(first, 2 * 105, 2 * 105, 0, 0, 255);
    ExpectColour(first, 0, 2 * kViewH - 1, 0, 0, 0);
    ExpectColour(keeper.frames[1], 2 * kViewW - 1, 2 * kViewH - 1, 0, 255, 0);
}

TEST_F(Offscreen, OnlyKeptFramesAreHandedOverAndAFrameNotKeptLeavesNoMark) {
    Keeper keeper;
    ol::OffscreenSurface surface;
    ASSERT_TRUE(surface.Open(kViewW, kViewH, 1, &keeper));
    for (int i = 0; i < 5; ++i) {
        const bool keep = i % 2 == 0;
        surface.KeepFrame(keep);
        // Each frame covers the view; one not kept paints white over it.
        const double level = keep ? i / 4.0 : 1.0;
        ol::Rect(0, 0, kViewW, kViewH).Draw(ol::Rgba(level, 0.0, 0.0, 1.0));
        ol::Rect(5, 5, 10, 10).Draw(ol::Rgba(1.0, 1.0, 1.0, keep ? 0.0 : 1.0));
        ol::Canvas::Refresh();
    }
    surface.KeepFrame(true);
    ol::Canvas::Refresh();  // nothing drawn: the last picture stays
    surface.Close();
    ASSERT_EQ(keeper.frames.size(), 4u);
    ExpectColour(keeper.frames[0], 100, 100, 0, 0, 0);
    ExpectColour(keeper.frames[1], 100, 100, 128, 0, 0);
    ExpectColour(keeper.frames[2], 100, 100, 255, 0, 0);
    for (const Picture& p : keeper.frames) ExpectColour(p, 10, 10, p.At(100, 100)[0], 0, 0);
    ExpectColour(keeper.frames[3], 100, 100, 255, 0, 0);
}

// A bitmap copied opaque (the background's way) goes through a framebuffer
// copy of its own, which must not take the read back off the frame; its
// texture, made in one context, is made again in the next.
TEST_F(Offscreen, OpaqueCopiesAndTexturesOutliveAContext) {
    ol::Image blue;
    blue.width = blue.height = 4;
    blue.rgba.assign(4 * 4 * 4, 0);
    for (size_t i = 0; i < blue.rgba.size(); i += 4) blue.rgba[i + 2] = blue.rgba[i + 3] = 255;
    const std::string file = ::testing::TempDir() + "offscreen_tile.png";
    ASSERT_TRUE(ol::WritePng(file, blue));
    ol::Bitmap tile(file);
    std::remove(file.c_str());
    ASSERT_TRUE(tile.IsValid());
    for (int round = 0; round < 2; ++round) {
        Keeper keeper;
        ol::OffscreenSurface surface;
        ASSERT_TRUE(surface.Open(kViewW, kViewH, 2, &keeper));
        tile.CopyOpaque(50, 60);
        tile.Blit(70, 60);
        ol::Canvas::Refresh();
        surface.Close();
        ASSERT_EQ(keeper.frames.size(), 1u);
        ExpectColour(keeper.frames[0], 2 * 51, 2 * 61, 0, 0, 255);
        ExpectColour(keeper.frames[0], 2 * 71, 2 * 61, 0, 0, 255);
        ExpectColour(keeper.frames[0], 2 * 60, 2 * 61, 0, 0, 0);
    }
}

TEST_F(Offscreen, DrawingWithoutAnOpenSurfaceDoesNothing) {
    Keeper keeper;
    {
        ol::OffscreenSurface surface;
        ASSERT_TRUE(surface.Open(kViewW, kViewH, 1, &keeper));
    }
    ol::Rect(0, 0, 10, 10).Draw(ol::Rgba(1.0, 1.0, 1.0, 1.0));
    ol::Canvas::Refresh();
    EXPECT_TRUE(keeper.frames.empty());
}

}  // namespace
