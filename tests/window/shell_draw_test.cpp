// The shell's own drawing in a real window, read back from the shown frame:
// the background under the camera, the cursor with its glow, the score lines.
#include <gtest/gtest.h>

#include <allegro.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "ol/core/Png.h"
#include "ol/ol.h"
#include "shell/background.h"
#include "shell/camera.h"
#include "shell/cursor.h"
#include "shell/hud.h"
#include "window/frame_reader.h"
#include "window/screen_once.h"
#include "world/world.h"

// Named, so that its helpers do not meet the kit window test's in a unity build.
namespace shell_draw {

namespace fs = std::filesystem;

// Ends in a slash, so file names are joined to it directly.
const std::string kData = std::string(QV_BUILD_DIR) + "/data/";
constexpr int kW = 800, kH = 600;

struct Frame {
    std::vector<unsigned char> px;
    const unsigned char* At(int x, int y) const {
        // Rows run top to bottom with four bytes a pixel: (5, 3) starts at byte (3 * 800 + 5) * 4
        // = 9620. The point must lie inside the frame, as nothing checks it here.
        return &px[(static_cast<size_t>(y) * kW + x) * 4];
    }
    bool Lit(int x, int y) const {
        const unsigned char* p = At(x, y);
        // The three channels must sum to more than 384, so one saturated channel alone (255) does
        // not count: pure green is never lit, white is.
        return p[0] + p[1] + p[2] > 3 * 128;
    }
};

Frame Show() { return Frame{ReadShownFrame()}; }

// The box holding every lit pixel inside a search area.
struct Box {
    // Starts inside out, with left and top beyond any pixel, so the first lit pixel sets all four
    // sides; right stays -1 if there was none.
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool Empty() const { return right < 0; }
};

// x1 and y1 are exclusive, while the returned right and bottom are the last lit column and row
// themselves.
Box LitBox(const Frame& f, int x0, int y0, int x1, int y1) {
    Box b;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (f.Lit(x, y)) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

class ShellDraw : public ::testing::Test {
protected:
    static void SetUpTestSuite() { screenOpen = EnsureScreen(); }
    void SetUp() override {
        ASSERT_TRUE(screenOpen) << "needs DISPLAY (an Xvfb server)";
        // Frame::At computes offsets from kW, so a screen of another width would make every pixel
        // lookup wrong.
        ASSERT_EQ(SCREEN_W, kW);
        Delta = 1.0f;
        CamX = CamY = 0.0f;
    }
    void TearDown() override {
        ol::Blenders::Set(0);
        delete BmpBG;
        // Nulled after the delete because the background test deletes whatever BmpBG holds before
        // loading its own image.
        BmpBG = nullptr;
        delete BmpCursor;
        BmpCursor = nullptr;
        for (ol::Bitmap* b : BMPSHOT) delete b;
        BMPSHOT.clear();
        MFont.Destroy();
        FPSFONT.Destroy();
    }
    static bool screenOpen;
};
bool ShellDraw::screenOpen = false;

// A small image whose every pixel tells where in it it lies, so a tiling
// mistake shows as a wrong colour.
std::string PatternPng(int w, int h) {
    // The process id keeps test processes running side by side from overwriting each other's
    // pattern.
    const fs::path path =
        fs::temp_directory_path() / ("qv_pattern_" + std::to_string(getpid()) + ".png");
    ol::Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &img.rgba[(static_cast<size_t>(y) * w + x) * 4];
            // Red climbs from 0 at the left edge to 255 at the right, green likewise downwards: in
            // a width of 100, column 50 gets 50 * 255 / 99 = 128. Both sides must be at least 2
            // pixels, or the divisor is zero.
            p[0] = static_cast<unsigned char>(x * 255 / (w - 1));
            p[1] = static_cast<unsigned char>(y * 255 / (h - 1));
            p[2] = 90;
            p[3] = 255;
        }
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and this function
    // returns a string.
    EXPECT_TRUE(ol::WritePng(path.string(), img));
    return path.string();
}

TEST_F(ShellDraw, BackgroundFollowsTheCameraAndCoversTheWindow) {
    struct Case {
        const char* what;
        float camX, camY;  // asked for; UpdateCam clamps
    };
    const Case cams[] = {{"top left", 0, 0},
                         {"inside", 123, 77},
                         {"beyond the far corner", 900, 700},
                         {"before the near corner", -40, -10}};
    // At 100 by 70 the pattern is far smaller than the window, so it has to repeat in both
    // directions to fill it.
    const std::string pattern = PatternPng(100, 70);
    for (const std::string& file : {kData + "backgrounds/1.png", pattern}) {
        // A second, plain copy of the file's pixels, kept as the reference that the shown frame is
        // compared with.
        ol::Image image;
        ASSERT_TRUE(ol::ReadPng(file, image)) << file;
        delete BmpBG;
        BmpBG = new ol::Bitmap(file, 0);
        ASSERT_TRUE(BmpBG->IsValid());
        for (const Case& c : cams) {
            SCOPED_TRACE(file + ", camera " + c.what);
            // Magenta shows up any spot the background leaves bare: the pattern's blue is 90
            // everywhere, never 255.
            ClearTo(ol::Rgba(1.0, 0.0, 1.0, 1.0));
            CamX = c.camX;
            CamY = c.camY;
            // The returned scope holds the camera's shift while DrawBG draws; it is popped before
            // the next camera is tried, so shifts do not pile up.
            ol::Transforms::PlacementScope shift = UpdateCam();
            DrawBG();
            shift.Pop();
            const Frame f = Show();
            // Read back only after UpdateCam, because the clamped position, not the one asked for,
            // decides which image pixel belongs where.
            const int cx = static_cast<int>(CamX), cy = static_cast<int>(CamY);
            int wrong = 0;
            // Samples 26 rows of 28 points; steps of 23 and 29 share no factor with the pattern's
            // 70 and 100, so the samples fall on varied places in the tile.
            for (int y = 3; y < kH; y += 23)
                for (int x = 5; x < kW; x += 29) {
                    // With the camera at (123, 77), window pixel (5, 3) shows pattern pixel (128 %
                    // 100, 80 % 70) = (28, 10).
                    const int ix = (x + cx) % image.width, iy = (y + cy) % image.height;
                    const unsigned char* want =
                        &image.rgba[(static_cast<size_t>(iy) * image.width + ix) * 4];
                    const unsigned char* got = f.At(x, y);
                    bool near = true;
                    for (int k = 0; k < 3; ++k) near &= std::abs(got[k] - want[k]) <= 3;
                    // Every mismatch is counted, but only the first three are reported, so a
                    // wholly wrong frame does not flood the log.
                    if (!near && ++wrong <= 3)
                        ADD_FAILURE() << "at " << x << "," << y << " got " << int(got[0]) << ","
                                      << int(got[1]) << "," << int(got[2]) << " want "
                                      << int(want[0]) << "," << int(want[1]) << "," << int(want[2]);
                }
            EXPECT_EQ(wrong, 0);
        }
    }
    fs::remove(pattern);
}

TEST_F(ShellDraw, CursorGlowsGreenAtThePointerAndSpins) {
    BMPSHOT.push_back(
        new ol::Bitmap(kData + "projectiles/1.png", kData + "projectiles/1_a.png", 0));
    BmpCursor = new ol::Bitmap(kData + "cursor.png", kData + "cursor_a.png", 0);
    ASSERT_TRUE(BMPSHOT[0]->IsValid());
    ASSERT_TRUE(BmpCursor->IsValid());
    ClearTo(ol::Rgba(0.0, 0.0, 0.0, 1.0));
    Input.mouseX = 300;
    Input.mouseY = 200;
    mAngle = 0.0f;
    DrawMouse();
    const Frame f = Show();
    // The angle began at 0 and Delta is 1, so this is the turn of a single DrawMouse call.
    EXPECT_FLOAT_EQ(mAngle, 0.02f);
    // The glow reaches about 50 pixels round the pointer, light green.
    for (const auto& [dx, dy] : {std::pair{22, 0}, {-22, 0}, {0, 22}, {0, -22}, {15, 15}}) {
        // All five points lie 21 to 22 pixels from the pointer, the diagonal one at sqrt(450),
        // about 21.2.
        const unsigned char* p = f.At(300 + dx, 200 + dy);
        EXPECT_GT(p[1], 40) << dx << "," << dy;
        EXPECT_GT(p[1], p[0] + 10) << dx << "," << dy;
        EXPECT_GT(p[1], p[2] + 10) << dx << "," << dy;
    }
    const Box cursor = LitBox(f, 250, 150, 350, 250);
    // Must come first: the midpoint of an empty box means nothing.
    ASSERT_FALSE(cursor.Empty()) << "no cursor drawn";
    EXPECT_NEAR((cursor.left + cursor.right) / 2.0, 300, 3);
    EXPECT_NEAR((cursor.top + cursor.bottom) / 2.0, 200, 3);
    // Nothing lit may appear 60 pixels or more above or below the pointer.
    EXPECT_TRUE(LitBox(f, 0, 0, kW, 140).Empty());
    EXPECT_TRUE(LitBox(f, 0, 260, kW, kH).Empty());
}

TEST_F(ShellDraw, ScoreLinesSitOnTheirBaselines) {
    const ol::Rgba white(1.0, 1.0, 1.0, 1.0);
    ASSERT_TRUE(MFont.Load(kData + "fonts/main.ttf", 20, 15, white, 0, true));
    ASSERT_TRUE(FPSFONT.Load(kData + "fonts/fps.ttf", 15, 15, white, 0, true));
    // The second line's baseline lies two digit heights under the first at 20; a height of 10
    // would put it at 40.
    const int expBaseline = 20 + 2 * MFont.Height("0");
    const int rateBaseline = 25 + 2 * FPSFONT.Height("0");
    struct Values {
        long kills;
        float exp, fps;
    };
    // Zeros give the shortest text, the large values longer text, which must keep the same
    // baselines and margins.
    for (const Values& v : {Values{0, 0.0f, 0.0f}, Values{1234, 2.5e6f, 85.0f}}) {
        SCOPED_TRACE(v.kills);
        Kills = v.kills;
        Exp = v.exp;
        FPS = v.fps;
        ClearTo(ol::Rgba(0.0, 0.0, 0.0, 1.0));
        DrawHUD();
        const Frame f = Show();

        // "Kills: " has no descenders, so its lowest ink is the baseline.
        const Box kills = LitBox(f, 0, 0, 400, 23);
        ASSERT_FALSE(kills.Empty());
        EXPECT_GE(kills.left, 5);
        EXPECT_LE(kills.left, 9);
        // Ink standing on baseline 20 fills rows up to 19, hence one less than the baseline here
        // and in the checks below.
        EXPECT_NEAR(kills.bottom, 19, 1);
        // The capital E of "Experience: " stands on the second baseline.
        const Box e = LitBox(f, 0, 24, 14, expBaseline + 8);
        ASSERT_FALSE(e.Empty());
        EXPECT_GE(e.left, 5);
        EXPECT_NEAR(e.bottom, expBaseline - 1, 1);
        // The right-hand lines end 10 pixels short of the right edge.
        const Box fps = LitBox(f, 400, 0, kW, 28);
        ASSERT_FALSE(fps.Empty());
        EXPECT_NEAR(fps.bottom, 24, 1);
        EXPECT_LE(fps.right, 790);
        // Leaves up to five columns for blank space at the side of the last glyph.
        EXPECT_GE(fps.right, 785);
        const Box rate = LitBox(f, 400, 29, kW, rateBaseline + 8);
        ASSERT_FALSE(rate.Empty());
        EXPECT_NEAR(rate.bottom, rateBaseline - 1, 1);
        EXPECT_LE(rate.right, 790);
        EXPECT_GE(rate.right, 785);
        // Nothing else on screen.
        EXPECT_TRUE(LitBox(f, 0, 100, kW, kH).Empty());
    }
}

}  // namespace shell_draw
