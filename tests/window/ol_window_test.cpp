// The kit drawing into a real window, read back from the shown frame.
#include <GL/gl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ol/core/Png.h"
#include "ol/gl/Backend.h"
#include "ol/ol.h"
#include "window/frame_reader.h"
#include "window/own_x_server.h"
#include "window/screen_once.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kW = 800, kH = 600;
constexpr float kPi = 3.14159265358979f;

struct Px {
    int r, g, b;
};

std::ostream& operator<<(std::ostream& o, const Px& p) {
    return o << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}

// One folder for the whole program, removed as it ends.
fs::path TempDir() {
    static const qvtest::TempDir dir("ol_window");
    return dir.Path();
}

// An opaque white w x h PNG, written once per size.
std::string WhitePng(int w, int h) {
    const std::string path =
        (TempDir() / ("white_" + std::to_string(w) + "x" + std::to_string(h) + ".png")).string();
    if (!fs::exists(path)) {
        ol::Image img;
        img.width = w;
        img.height = h;
        img.rgba.assign(static_cast<size_t>(w) * h * 4, 255);
        ol::WritePng(path, img);
    }
    return path;
}

std::string FontFile() {
    const std::string built = std::string(QV_BUILD_DIR) + "/data/fonts/main.ttf";
    return fs::exists(built) ? built : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

// Shows the frame drawn so far and reads it back as the player saw it.
struct Frame {
    std::vector<unsigned char> px;
    Px At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * kW + x) * 4;
        return {px[i], px[i + 1], px[i + 2]};
    }
    int Lum(int x, int y) const {
        const Px p = At(x, y);
        return (p.r + p.g + p.b) / 3;
    }
};

Frame Show() { return Frame{ReadShownFrame()}; }

::testing::AssertionResult Near(const Px& got, const Px& want, int tolerance = 3) {
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got << ", want " << want;
}

class KitWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { screenOpen = EnsureScreen(); }
    void SetUp() override {
        ASSERT_TRUE(screenOpen) << "needs DISPLAY (an Xvfb server)";
        ASSERT_EQ(ol::Transforms::Depth(), 0);
        ClearTo(ol::Rgba(0.0, 0.0, 0.0, 1.0));
    }
    void TearDown() override {
        while (ol::Transforms::Depth() > 0) ol::Transforms::PopPlacement();
        ol::Blenders::Set(0);
    }
    static bool screenOpen;
};
bool KitWindowTest::screenOpen = false;

struct SpriteCase {
    const char* what;
    ol::Rgba background;
    int blender;
    ol::Rgba tint;
    float opacity;
    Px expected;
};

TEST_F(KitWindowTest, TintedSpriteLandsWhereAndInTheColourExpected) {
    const ol::Bitmap white(WhitePng(16, 16), 0);
    ASSERT_TRUE(white.IsValid());
    const SpriteCase cases[] = {
        {"red tint, additive", {0.0, 0.0, 0.0, 1.0}, 1, {1.0, 0.0, 0.0, 1.0}, 1.0f, {255, 0, 0}},
        {"red tint, half opacity, additive",
         {0.0, 0.0, 0.0, 1.0},
         1,
         {1.0, 0.0, 0.0, 1.0},
         0.5f,
         {128, 0, 0}},
        {"green tint adds to grey",
         {0.25, 0.25, 0.25, 1.0},
         1,
         {0.0, 1.0, 0.0, 1.0},
         1.0f,
         {64, 255, 64}},
        {"half tint, alpha blend",
         {0.0, 0.0, 0.0, 1.0},
         0,
         {1.0, 0.0, 0.0, 0.5},
         1.0f,
         {255, 128, 128}},
        {"no tint, half opacity",
         {0.0, 0.0, 0.0, 1.0},
         0,
         {0.0, 0.0, 0.0, 0.0},
         0.5f,
         {128, 128, 128}},
        {"tint above 1 is clamped",
         {0.0, 0.0, 0.0, 1.0},
         1,
         {1.5, 0.5, -1.0, 1.0},
         1.0f,
         {255, 128, 0}},
        {"opacity 0 draws nothing",
         {0.0, 0.0, 1.0, 1.0},
         1,
         {1.0, 0.0, 0.0, 1.0},
         0.0f,
         {0, 0, 255}},
    };
    for (const SpriteCase& c : cases) {
        ClearTo(c.background);
        ol::Blenders::Set(c.blender);
        white.BlitTransformed(400, 300, 32, 32, 8, 8, 0.0f, ol::TintMode(c.tint), c.opacity);
        ol::Blenders::Set(0);
        const Frame f = Show();
        const Px bg{static_cast<int>(c.background.r * 255 + 0.5f),
                    static_cast<int>(c.background.g * 255 + 0.5f),
                    static_cast<int>(c.background.b * 255 + 0.5f)};
        // The pivot (8, 8) of 16 scaled to 32 is the sprite's centre.
        EXPECT_TRUE(Near(f.At(400, 300), c.expected)) << c.what;
        EXPECT_TRUE(Near(f.At(386, 286), c.expected)) << c.what;
        EXPECT_TRUE(Near(f.At(413, 313), c.expected)) << c.what;
        EXPECT_TRUE(Near(f.At(380, 300), bg)) << c.what;
        EXPECT_TRUE(Near(f.At(420, 300), bg)) << c.what;
        EXPECT_TRUE(Near(f.At(400, 320), bg)) << c.what;
        EXPECT_TRUE(Near(f.At(10, 10), bg)) << c.what;
    }
}

// The alpha file's grey is the image's alpha, and it multiplies the opacity.
TEST_F(KitWindowTest, ImageAlphaFromTheGreyFileScalesTheSprite) {
    const std::string alpha = (TempDir() / "half_a.png").string();
    ASSERT_TRUE(ol::WritePngGrey(alpha, 16, 16, std::vector<unsigned char>(256, 128)));
    const ol::Bitmap half(WhitePng(16, 16), alpha, 0);
    ASSERT_TRUE(half.IsValid());
    ClearTo(ol::Rgba(0.0, 0.0, 1.0, 1.0));
    half.Blit(100, 100);  // alpha blending: half white over blue
    ol::Blenders::Set(1);
    half.BlitTransformed(300, 100, 16, 16, 0, 0, 0.0f, ol::TintMode(ol::Rgba(1.0, 0.0, 0.0, 1.0)),
                         0.5f);
    ol::Blenders::Set(0);
    const Frame f = Show();
    EXPECT_TRUE(Near(f.At(108, 108), {128, 128, 255}));
    EXPECT_TRUE(Near(f.At(308, 108), {64, 0, 255}));  // a quarter of red added to the blue
}

TEST_F(KitWindowTest, PushedOffsetMovesDrawingUntilPopped) {
    const ol::Bitmap white(WhitePng(16, 16), 0);
    ol::Transforms::PushPlacement();
    ol::Transforms::SetPosition(100, 50);
    white.Blit(200, 200);
    ol::Line({200, 400}, {260, 400}, 3).Draw(ol::Rgba(1.0, 1.0, 1.0, 1.0));
    ol::Transforms::PopPlacement();
    white.Blit(500, 100);
    const Frame f = Show();
    EXPECT_TRUE(Near(f.At(308, 258), {255, 255, 255}));
    EXPECT_TRUE(Near(f.At(300, 250), {255, 255, 255}));  // top-left pixel of the blit
    EXPECT_TRUE(Near(f.At(208, 208), {0, 0, 0}));
    EXPECT_TRUE(Near(f.At(330, 450), {255, 255, 255}));  // the line moved too
    EXPECT_TRUE(Near(f.At(230, 400), {0, 0, 0}));
    EXPECT_TRUE(Near(f.At(508, 108), {255, 255, 255}));  // after the pop: unshifted
    EXPECT_TRUE(Near(f.At(608, 158), {0, 0, 0}));
}

TEST_F(KitWindowTest, ShapesLandWhereDrawn) {
    ol::Line({100, 100}, {300, 100}, 3).Draw(ol::Rgba(0.0, 0.0, 1.0, 1.0));
    ol::Line({100, 150}, {300, 150}, 1).Draw(ol::Rgba(2.0, -1.0, 0.5, 1.0));  // clamped
    ol::Circle({500, 300}, 20).Draw(ol::Rgba(1.0, 0.0, 0.0, 1.0));
    ol::Circle({500, 300}, 40, 3).DrawOutline(ol::Rgba(0.0, 1.0, 0.0, 1.0));
    ol::Rect(600, 500, 40, 3, 2).DrawOutline(ol::Rgba(1.0, 1.0, 0.0, 1.0));
    ol::Rect(100, 500, 50, 20).Draw(ol::Rgba(1.0, 1.0, 1.0, 0.5));
    ol::Rect(200, 500, 50, 20)
        .Draw(ol::Rgba(1.0, 1.0, 1.0, 1.0).WithAlpha(-0.6f));  // draws nothing
    ol::Poly body({{300, 300}, {340, 300}, {300, 340}}, ol::Vec2D(300, 300));
    body.TransformBy(ol::Placement(ol::Vec2D(0, 200)));
    body.Draw(ol::Rgba(0.0, 1.0, 1.0, 1.0));
    const Frame f = Show();
    EXPECT_TRUE(Near(f.At(200, 100), {0, 0, 255}));
    EXPECT_TRUE(Near(f.At(200, 104), {0, 0, 0}));
    EXPECT_TRUE(Near(f.At(305, 100), {0, 0, 0}));
    EXPECT_TRUE(Near(f.At(200, 150), {255, 0, 128}, 40)) << "a 1-pixel line may straddle two rows";
    EXPECT_TRUE(Near(f.At(500, 300), {255, 0, 0}));
    EXPECT_TRUE(Near(f.At(500, 330), {0, 0, 0}));
    EXPECT_TRUE(Near(f.At(540, 300), {0, 255, 0}));
    EXPECT_TRUE(Near(f.At(500, 260), {0, 255, 0}));
    EXPECT_TRUE(Near(f.At(547, 300), {0, 0, 0}));
    EXPECT_TRUE(Near(f.At(620, 500), {255, 255, 0}));  // the bar frame's top edge
    EXPECT_TRUE(Near(f.At(598, 501), {0, 0, 0}));
    EXPECT_TRUE(Near(f.At(120, 510), {128, 128, 128}));
    EXPECT_TRUE(Near(f.At(220, 510), {0, 0, 0}));
    EXPECT_TRUE(Near(f.At(310, 510), {0, 255, 255}));  // the triangle, moved down 200
    EXPECT_TRUE(Near(f.At(310, 310), {0, 0, 0}));
}

// A growing angle turns a bitmap clockwise on screen: a bar pointing right
// points down after a quarter turn.
TEST_F(KitWindowTest, BlitRotatedTurnsClockwiseAsTheAngleGrows) {
    const ol::Bitmap bar(WhitePng(40, 4), 0);
    bar.BlitRotated(400, 300, 0, 2, kPi / 2);
    bar.BlitRotated(200, 300, 0, 2, 0.0f);
    const Frame f = Show();
    EXPECT_TRUE(Near(f.At(400, 330), {255, 255, 255}));
    EXPECT_TRUE(Near(f.At(430, 300), {0, 0, 0}));
    EXPECT_TRUE(Near(f.At(400, 270), {0, 0, 0}));
    EXPECT_TRUE(Near(f.At(230, 300), {255, 255, 255}));
    EXPECT_TRUE(Near(f.At(200, 330), {0, 0, 0}));
}

TEST_F(KitWindowTest, FastBlitsTileAtTheirOpacity) {
    const ol::Bitmap white(WhitePng(16, 16), 0);
    white.StartFastBlitting(0.5f);
    for (int y = 0; y < 64; y += 16)
        for (int x = 0; x < 64; x += 16) white.FastBlit(100 + x, 100 + y);
    white.FinishFastBlitting();
    const Frame f = Show();
    for (int y = 100; y < 164; y += 7)
        for (int x = 100; x < 164; x += 7)
            ASSERT_TRUE(Near(f.At(x, y), {128, 128, 128})) << x << "," << y;
    EXPECT_TRUE(Near(f.At(166, 120), {0, 0, 0}));
}

// The screenshot holds the last frame shown, not the one being drawn, by
// each way of reading it this driver supports.
class ScreenshotTest : public KitWindowTest,
                       public ::testing::WithParamInterface<ol::backend::FrameSource> {
protected:
    void SetUp() override {
        KitWindowTest::SetUp();
        probed = ol::backend::GetFrameSource();
        const auto wanted = GetParam();
        if (wanted == ol::backend::FrameSource::Front && probed != wanted)
            GTEST_SKIP() << "this driver gives no readable front buffer";
        if (wanted == ol::backend::FrameSource::KeptBack &&
            probed == ol::backend::FrameSource::Snapshot)
            GTEST_SKIP() << "this driver does not keep the back buffer";
        ol::backend::SetFrameSource(wanted);
        ol::Canvas::Refresh();  // a frame shown with this source in use
    }
    void TearDown() override {
        ol::backend::SetFrameSource(probed);
        KitWindowTest::TearDown();
    }
    ol::backend::FrameSource probed{};
};

TEST_P(ScreenshotTest, SavesTheShownFrame) {
    ol::Rect(0, 0, 400, 600).Draw(ol::Rgba(0.0, 1.0, 0.0, 1.0));
    ol::Rect(700, 500, 20, 10).Draw(ol::Rgba(0.0, 0.0, 1.0, 1.0));
    ol::Canvas::Refresh();
    ClearTo(ol::Rgba(1.0, 0.0, 0.0, 1.0));  // the next frame, not yet shown

    const std::string file = (TempDir() / "sshot.png").string();
    {
        ol::Bitmap shot(kW, kH);
        shot.CopyFromScreen(0, 0);
        ASSERT_TRUE(shot.Save(file));
        shot.Destroy(false);
    }
    ol::Image img;
    ASSERT_TRUE(ol::ReadPng(file, img));
    ASSERT_EQ(img.width, kW);
    ASSERT_EQ(img.height, kH);
    auto at = [&](int x, int y) {
        const size_t i = (static_cast<size_t>(y) * kW + x) * 4;
        return Px{img.rgba[i], img.rgba[i + 1], img.rgba[i + 2]};
    };
    EXPECT_TRUE(Near(at(100, 300), {0, 255, 0}));
    EXPECT_TRUE(Near(at(399, 0), {0, 255, 0}));
    EXPECT_TRUE(Near(at(400, 599), {0, 0, 0}));
    EXPECT_TRUE(Near(at(710, 505), {0, 0, 255}));  // rows top-down
    EXPECT_TRUE(Near(at(710, 95), {0, 0, 0}));
    for (size_t i = 3; i < img.rgba.size(); i += 4) ASSERT_EQ(img.rgba[i], 255) << "opaque";

    // The frame drawn meanwhile shows next.
    const Frame next = Show();
    EXPECT_TRUE(Near(next.At(100, 300), {255, 0, 0}));

    // A part of the screen from an offset, with what lies off screen black.
    ClearTo(ol::Rgba(0.0, 0.0, 0.0, 1.0));
    ol::Rect(400, 300, 1, 1).Draw(ol::Rgba(1.0, 1.0, 1.0, 1.0));
    ol::Canvas::Refresh();
    ol::Bitmap part(100, 100);
    part.CopyFromScreen(350, 250);
    const auto& p = part.Pixels();
    EXPECT_EQ(p[(50 * 100 + 50) * 4], 255);
    EXPECT_EQ(p[(50 * 100 + 49) * 4], 0);
    ol::Bitmap corner(100, 100);
    corner.CopyFromScreen(750, 550);
    EXPECT_EQ(corner.Pixels()[(99 * 100 + 99) * 4 + 3], 255);
    EXPECT_EQ(corner.Pixels()[(99 * 100 + 99) * 4], 0);
}

std::string SourceName(const ::testing::TestParamInfo<ol::backend::FrameSource>& info) {
    switch (info.param) {
        case ol::backend::FrameSource::Front:
            return "Front";
        case ol::backend::FrameSource::KeptBack:
            return "KeptBack";
        case ol::backend::FrameSource::Snapshot:
            return "Snapshot";
    }
    return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(Sources, ScreenshotTest,
                         ::testing::Values(ol::backend::FrameSource::Front,
                                           ol::backend::FrameSource::KeptBack,
                                           ol::backend::FrameSource::Snapshot),
                         SourceName);

// Bounds of the lit pixels (luminance over a threshold) in a box.
struct Ink {
    int count = 0, minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1, partial = 0;
};
Ink InkIn(const Frame& f, int x0, int y0, int x1, int y1) {
    Ink ink;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const int l = f.Lum(x, y);
            if (l > 30 && l < 225) ++ink.partial;
            if (l <= 100) continue;
            ++ink.count;
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
        }
    return ink;
}

TEST_F(KitWindowTest, TextSitsOnItsBaselineAndRightAlignsToTheSpanEnd) {
    ol::TextRenderer font;
    ASSERT_TRUE(font.Load(FontFile(), 20, 15, ol::Rgba(1.0, 1.0, 1.0, 1.0), 0, true)) << FontFile();
    const int ascender = font.Height("HHHH");
    ASSERT_GT(ascender, 5);
    font.Print("HHHH", 100, 200);
    font.Print("HHHH", 0, 400, 500, 1);
    font.Print("Experience: 1.23457e+06", 100, 300);
    const Frame f = Show();

    const Ink left = InkIn(f, 0, 150, kW, 250);
    ASSERT_GT(left.count, 40);
    EXPECT_GE(left.minX, 100);
    EXPECT_LE(left.minX, 104);
    EXPECT_LE(left.maxX, 100 + font.Width("HHHH"));
    EXPECT_EQ(left.maxY, 199) << "capital letters end on the row above the baseline";
    EXPECT_GE(left.minY, 200 - ascender - 1);
    EXPECT_LE(left.minY, 200 - ascender / 2);

    const Ink right = InkIn(f, 0, 350, kW, 450);
    ASSERT_GT(right.count, 40);
    EXPECT_LE(right.maxX, 500);
    EXPECT_GE(right.maxX, 494);
    EXPECT_EQ(right.maxY, 399);

    const Ink line = InkIn(f, 0, 250, kW, 350);
    EXPECT_GT(line.partial, 20) << "antialiased edges";
    EXPECT_NEAR(line.maxX - line.minX, font.Width("Experience: 1.23457e+06"), 4);
    EXPECT_GT(line.maxY, 300) << "the p descends below the baseline";
}

TEST_F(KitWindowTest, TextTakesTheFontsColourAndAlpha) {
    ol::TextRenderer font;
    ASSERT_TRUE(font.Load(FontFile(), 30, 30, ol::Rgba(1.0, 0.5, 0.0, 1.0)));
    font.Print("IIII", 100, 200);
    const Frame f = Show();
    Px brightest{0, 0, 0};
    for (int y = 160; y < 200; ++y)
        for (int x = 100; x < 200; ++x)
            if (f.At(x, y).r > brightest.r) brightest = f.At(x, y);
    EXPECT_TRUE(Near(brightest, {255, 128, 0}, 4));
}

// Objects that outlive the screen, as the game's static font does: they are
// made before the screen opens and destroyed after Allegro has shut down.
std::unique_ptr<ol::Bitmap> gEarlyBitmap;
ol::TextRenderer gLateFont;

void EarlyAndLateObjects() {
    gEarlyBitmap = std::make_unique<ol::Bitmap>(WhitePng(16, 16), 0);
    if (!gEarlyBitmap->IsValid()) std::exit(3);
    if (!ol::Setup::SetupProgram(7) || !ol::Setup::SetupScreen(kW, kH, false, 32, 8, 0))
        std::exit(4);
    if (!gLateFont.Load(FontFile(), 15, 15, ol::Rgba(1.0, 1.0, 1.0, 1.0))) std::exit(5);
    for (int round = 0; round < 2; ++round) {
        ClearTo(ol::Rgba(0.0, 0.0, 0.0, 1.0));
        gEarlyBitmap->Blit(50, 50);
        gLateFont.Print("Kills: 3", 5, 20);
        if (Show().Lum(58, 58) != 255) std::exit(6 + round);
        // A new context: textures are made again on the next draw.
        if (round == 0 && !ol::Setup::SetupScreen(kW, kH, false, 32, 8, 0)) std::exit(8);
    }
    std::exit(0);
}

TEST(KitLifetimeDeathTest, ObjectsMadeBeforeTheScreenDrawAndDieAfterItSafely) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(EarlyAndLateObjects(), ::testing::ExitedWithCode(0), "");
}

}  // namespace

namespace {

// The window pixel at (x, y) from the top-left of a window of height h, as shown.
Px ShownAt(int x, int y, int h) {
    unsigned char p[4] = {0, 0, 0, 0};
    if (!ol::backend::ReadShownFrame(x, h - 1 - y, 1, 1, p)) return {-1, -1, -1};
    return {p[0], p[1], p[2]};
}

// Whether the window, as the X server holds it, shows every pixel of the
// frame a screenshot saves; w x h is the window's size.
bool WindowShowsTheSavedFrame(int w, int h) {
    std::vector<unsigned char> saved(static_cast<size_t>(w) * h * 4);
    if (!ol::backend::ReadShownFrame(0, 0, w, h, saved.data())) return false;
    const unsigned long window = ol::backend::GameWindowId();
    Display* d = XOpenDisplay(ol::backend::ShownDisplayName().c_str());
    if (d == nullptr) return false;
    // Answered once the server has done all the game asked before.
    XImage* image = XGetImage(d, window, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h),
                              AllPlanes, ZPixmap);
    bool alike = image != nullptr;
    for (int y = 0; alike && y < h; ++y)
        for (int x = 0; alike && x < w; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            const unsigned char* s = &saved[(static_cast<size_t>(h - 1 - y) * w + x) * 4];
            alike = s[0] == ((p >> 16) & 255) && s[1] == ((p >> 8) & 255) && s[2] == (p & 255);
        }
    if (image != nullptr) XDestroyImage(image);
    XCloseDisplay(d);
    return alike;
}

// A view shown at twice its size, as drawing asks: exits 0 when the frame is
// drawn drawnWidth pixels wide (0: the view's on a software renderer, the
// window's on any other) and the picture (blue, a red square in the
// view's bottom-right corner, a copied white image at its top-left) fills the
// 1600x1200 window, and the window shows what a screenshot saves; another
// status says which check failed.
void ViewAtTwiceItsSize(ol::Drawing drawing, int drawnWidth) {
    ol::Presentation presentation;
    presentation.scale = 2;
    presentation.drawing = drawing;
    if (!ol::Setup::SetupProgram(7) || !ol::Setup::SetupScreen(kW, kH, presentation, 32, 8, 0))
        std::_Exit(3);
    if (ol::View::Shown().width != 2 * kW) std::_Exit(4);
    if (drawnWidth == 0)
        drawnWidth = ol::SoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)))
                         ? kW
                         : 2 * kW;
    if (ol::View::Drawn().width != drawnWidth) std::_Exit(5);
    const ol::Bitmap white(WhitePng(100, 100), 0);
    for (int frame = 0; frame < 2; ++frame) {  // the frame after one shown draws alike
        ClearTo(ol::Rgba(0.0, 0.0, 1.0, 1.0));
        ol::Rect(kW - 100, kH - 100, 100, 100).Draw(ol::Rgba(1.0, 0.0, 0.0, 1.0));
        white.CopyOpaque(0, 0);
        ol::Canvas::Refresh();
        const int h = 2 * kH;
        if (!Near(ShownAt(2 * kW - 4, h - 4, h), {255, 0, 0})) std::_Exit(6);
        if (!Near(ShownAt(2 * kW - 196, h - 196, h), {255, 0, 0})) std::_Exit(7);
        if (!Near(ShownAt(2 * kW - 204, h - 204, h), {0, 0, 255})) std::_Exit(8);
        if (!Near(ShownAt(4, 4, h), {255, 255, 255})) std::_Exit(9);
        if (!Near(ShownAt(196, 196, h), {255, 255, 255})) std::_Exit(10);
        if (!Near(ShownAt(kW, kH, h), {0, 0, 255})) std::_Exit(11);
        if (!WindowShowsTheSavedFrame(2 * kW, h)) std::_Exit(12);
    }
    std::_Exit(0);
}

// The window's colour at (x, y) as the X server holds it, or {-1, -1, -1}.
Px WindowAt(Display* d, unsigned long window, int x, int y) {
    XImage* image = XGetImage(d, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return {-1, -1, -1};
    const unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255),
            static_cast<int>(p & 255)};
}

// Resizes the window as someone else would and waits until the kit has
// followed it to w x h; false when it never does.
bool ResizedAndFollowed(Display* d, unsigned long window, int w, int h) {
    XResizeWindow(d, window, static_cast<unsigned>(w), static_cast<unsigned>(h));
    XSync(d, False);
    for (int tries = 0; tries < 1000; ++tries) {  // until the kit hears of it
        if (ol::View::FollowWindow() && ol::backend::Shown().width == w &&
            ol::backend::Shown().height == h)
            return true;
        usleep(10000);
    }
    return false;
}

// A window shown at twice the view's size, then given the view's own size by
// someone else (a window manager leaving full screen, the player): exits 0
// when the first frame drawn after the kit took the new size fills all of the
// window, which a paused game may show alone for seconds; another status says
// which check failed.
void MadeSmallerThenOneFrame() {
    ol::Presentation presentation;
    presentation.scale = 2;
    if (!ol::Setup::SetupProgram(7) || !ol::Setup::SetupScreen(kW, kH, presentation, 32, 8, 0))
        std::_Exit(3);
    for (int frame = 0; frame < 3; ++frame) {
        ClearTo(ol::Rgba(0.0, 0.0, 1.0, 1.0));
        ol::Canvas::Refresh();
    }
    Display* d = XOpenDisplay(ol::backend::ShownDisplayName().c_str());
    if (d == nullptr) std::_Exit(4);
    const unsigned long window = ol::backend::GameWindowId();
    if (!ResizedAndFollowed(d, window, kW, kH) || ol::View::Shown().width != kW) std::_Exit(5);
    ClearTo(ol::Rgba(1.0, 0.0, 0.0, 1.0));
    ol::Canvas::Refresh();
    glFinish();
    XSync(d, False);
    if (!Near(WindowAt(d, window, 4, 4), {255, 0, 0})) std::_Exit(6);
    if (!Near(WindowAt(d, window, kW - 4, kH - 4), {255, 0, 0})) std::_Exit(7);
    XCloseDisplay(d);
    std::_Exit(0);
}

// A window opened at the view's size as drawing asks, then given w x h (at
// least twice the view each way, twice its height exactly) by someone else:
// exits 0 when the frames after are drawn where the target of a view shown
// larger draws them (the view's own size where asked fast or, by choice, on
// a software renderer; the window's otherwise) and the first of them, which
// a paused game may show alone for seconds, has the view where it now stands
// and black bars, as the window shows it and (without bars) as a screenshot
// reads it; another status says which check failed.
void GrownThenOneFrame(ol::Drawing drawing, int w, int h) {
    ol::Presentation presentation;
    presentation.drawing = drawing;
    if (!ol::Setup::SetupProgram(7) || !ol::Setup::SetupScreen(kW, kH, presentation, 32, 8, 0))
        std::_Exit(3);
    if (ol::View::Drawn().width != kW) std::_Exit(4);
    ClearTo(ol::Rgba(0.0, 0.0, 1.0, 1.0));
    ol::Canvas::Refresh();
    Display* d = XOpenDisplay(ol::backend::ShownDisplayName().c_str());
    if (d == nullptr) std::_Exit(5);
    const unsigned long window = ol::backend::GameWindowId();
    const int x0 = (w - 2 * kW) / 2;
    if (!ResizedAndFollowed(d, window, w, h) || ol::View::Shown().x != x0) std::_Exit(6);
    const bool software =
        ol::SoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    const bool atViewSize =
        drawing == ol::Drawing::Fast || (drawing == ol::Drawing::Chosen && software);
    if (ol::View::Drawn().width != (atViewSize ? kW : 2 * kW)) std::_Exit(7);
    ClearTo(ol::Rgba(1.0, 0.0, 0.0, 1.0));
    ol::Canvas::Refresh();
    glFinish();
    XSync(d, False);
    // Read as a screenshot reads it too: answered once the server has done
    // all the kit asked of it on a connection of the kit's own.
    if (!Near(ShownAt(w / 2, h / 2, h), {255, 0, 0})) std::_Exit(8);
    for (int y : {4, h / 2, h - 4}) {
        if (x0 > 0 && !Near(WindowAt(d, window, x0 / 2, y), {0, 0, 0})) std::_Exit(9);
        if (x0 > 0 && !Near(WindowAt(d, window, w - 1 - x0 / 2, y), {0, 0, 0})) std::_Exit(10);
        for (int x : {x0 + 4, w / 2, w - x0 - 5})
            if (!Near(WindowAt(d, window, x, y), {255, 0, 0})) std::_Exit(11);
    }
    XCloseDisplay(d);
    if (x0 == 0 && !WindowShowsTheSavedFrame(w, h)) std::_Exit(12);
    std::_Exit(0);
}

// A window uncovered again has lost what was under the cover: exits 0 when
// the kit says so (the frame shown last is gone, and a paused game draws its
// picture again), 5 when it never does.
void UncoveredWindowIsToldOf() {
    if (!ol::Setup::SetupProgram(7) || !ol::Setup::SetupScreen(kW, kH, false, 32, 8, 0))
        std::_Exit(3);
    ClearTo(ol::Rgba(0.0, 0.0, 1.0, 1.0));
    ol::Canvas::Refresh();
    while (ol::View::FollowWindow()) {  // what opening the window brought
    }
    Display* d = XOpenDisplay(ol::backend::ShownDisplayName().c_str());
    if (d == nullptr) std::_Exit(4);
    XSetWindowAttributes above{};
    above.override_redirect = True;
    const Window cover = XCreateWindow(d, DefaultRootWindow(d), 0, 0, 200, 200, 0, CopyFromParent,
                                       InputOutput, CopyFromParent, CWOverrideRedirect, &above);
    XMapRaised(d, cover);
    XSync(d, False);
    XDestroyWindow(d, cover);
    XSync(d, False);
    bool told = false;
    for (int tries = 0; !told && tries < 1000; ++tries) {  // until the kit hears of it
        told = ol::View::FollowWindow();
        if (!told) usleep(10000);
    }
    XCloseDisplay(d);
    std::_Exit(told ? 0 : 5);
}

// Each case opens its window in a process of its own on a desktop of its own,
// large enough for the window.
class ViewAtTwiceItsSizeDeathTest : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        if (!GTEST_FLAG_GET(internal_run_death_test).empty()) return;  // the case's own process
        server = std::make_unique<qvtest::OwnXServer>("2560x1440x24", Without());
        ASSERT_TRUE(server->Ok()) << "Xvfb did not start";
        const char* was = std::getenv("DISPLAY");
        if (was != nullptr) display = was;
        setenv("DISPLAY", server->display.c_str(), 1);
        // The case's process would otherwise take the display ctest handed out
        // (ctest_display.cpp) over this one as it starts.
        if (const char* pool = std::getenv(kPoolDisplay)) {
            pooled = pool;
            unsetenv(kPoolDisplay);
        }
    }
    void TearDown() override {
        if (server == nullptr) return;
        setenv("DISPLAY", display.c_str(), 1);
        if (!pooled.empty()) setenv(kPoolDisplay, pooled.c_str(), 1);
    }
    // An extension the case's server goes without; none here.
    // Xvfb's arguments for an extension the server goes without.
    virtual std::vector<std::string> Without() const { return {}; }
    static constexpr char kPoolDisplay[] = "CTEST_RESOURCE_GROUP_0_DISPLAY";
    std::unique_ptr<qvtest::OwnXServer> server;
    std::string display;
    std::string pooled;
};

// Every drawing call goes into a frame of the view's own size, shown scaled:
// a software renderer fills a quarter of the pixels.
TEST_F(ViewAtTwiceItsSizeDeathTest, OnASoftwareRendererIsDrawnAtTheViewsSizeAndFillsTheWindow) {
    EXPECT_EXIT(ViewAtTwiceItsSize(ol::Drawing::Chosen, 0), ::testing::ExitedWithCode(0), "");
}

TEST_F(ViewAtTwiceItsSizeDeathTest, AskedCrispIsDrawnAtTheWindowsPixels) {
    EXPECT_EXIT(ViewAtTwiceItsSize(ol::Drawing::Crisp, 2 * kW), ::testing::ExitedWithCode(0), "");
}

TEST_F(ViewAtTwiceItsSizeDeathTest, AskedFastIsDrawnAtTheViewsSize) {
    EXPECT_EXIT(ViewAtTwiceItsSize(ol::Drawing::Fast, kW), ::testing::ExitedWithCode(0), "");
}

// A window that changes under the game, in the same kind of process.
class WindowChangeDeathTest : public ViewAtTwiceItsSizeDeathTest {};

TEST_F(WindowChangeDeathTest, AnUncoveredWindowIsToldOf) {
    EXPECT_EXIT(UncoveredWindowIsToldOf(), ::testing::ExitedWithCode(0), "");
}

TEST_F(WindowChangeDeathTest, AWindowGivenTheViewsSizeShowsTheFirstFrameAfterWhole) {
    EXPECT_EXIT(MadeSmallerThenOneFrame(), ::testing::ExitedWithCode(0), "");
}

// A server without MIT-SHM, which cannot take frames from shared memory.
class NoSharedMemoryDeathTest : public ViewAtTwiceItsSizeDeathTest {
protected:
    std::vector<std::string> Without() const override { return {"-extension", "MIT-SHM"}; }
};

// GL scales the view's frame here on any renderer.
TEST_F(NoSharedMemoryDeathTest, AWidenedWindowsFirstScaledFrameHasTheViewAndBlackBars) {
    EXPECT_EXIT(GrownThenOneFrame(ol::Drawing::Fast, 2 * kW + 400, 2 * kH),
                ::testing::ExitedWithCode(0), "");
}

// The window's frames go to the target of its new size from the next frame on.
TEST_F(WindowChangeDeathTest, AWindowGivenTwiceTheViewsSizeIsDrawnForItAndFilledAtOnce) {
    EXPECT_EXIT(GrownThenOneFrame(ol::Drawing::Chosen, 2 * kW, 2 * kH),
                ::testing::ExitedWithCode(0), "");
}

}  // namespace
