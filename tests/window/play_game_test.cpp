// The real game played through its window: the ship flees to the far corner
// of the field with the button held, the camera follows it there and its
// starting particle cannon keeps firing.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "ol/core/Png.h"
#include "window/game_process.h"

namespace {

using qvtest::GameProcess;

// The top-left 800 x 600 of the game window as it is on screen, RGB.
class ScreenReader {
public:
    explicit ScreenReader(Window window) : display(XOpenDisplay(nullptr)), window(window) {}
    ~ScreenReader() {
        if (display != nullptr) XCloseDisplay(display);
    }
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    bool Grab(std::vector<unsigned char>& rgb) {
        if (display == nullptr) return false;
        // A GL window is read through the root window, where it lies on top.
        const Window root = DefaultRootWindow(display);
        int x = 0, y = 0;
        Window child;
        if (!XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child)) return false;
        XImage* image = XGetImage(display, root, x, y, 800, 600, AllPlanes, ZPixmap);
        if (image == nullptr) return false;
        rgb.resize(800 * 600 * 3);
        for (int py = 0; py < 600; ++py)
            for (int px = 0; px < 800; ++px) {
                const unsigned long p = XGetPixel(image, px, py);
                unsigned char* out = &rgb[(py * 800 + px) * 3];
                out[0] = (p >> 16) & 255;
                out[1] = (p >> 8) & 255;
                out[2] = p & 255;
            }
        XDestroyImage(image);
        return true;
    }

private:
    Display* display;
    Window window;
};

// The particle beam's violet (blue strongest, red above green): how many
// pixels show it, and across how many 20-pixel columns or rows, whichever is
// more, they stretch. A beam crosses the screen; violet bursts stay compact.
struct Violet {
    int pixels = 0;
    int span = 0;
};

Violet BeamLight(const std::vector<unsigned char>& rgb) {
    Violet v;
    int columns[40] = {}, rows[30] = {};
    for (int y = 70; y < 600; y += 2)
        for (int x = 0; x < 800; x += 2) {
            const unsigned char* p = &rgb[(y * 800 + x) * 3];
            if (p[2] > 150 && p[0] > 60 && p[1] < 0.8 * p[0] && p[2] > p[0]) {
                ++v.pixels;
                ++columns[x / 20];
                ++rows[y / 20];
            }
        }
    int spanX = 0, spanY = 0;
    for (int c : columns) spanX += c >= 3;
    for (int r : rows) spanY += r >= 3;
    v.span = std::max(spanX, spanY);
    return v;
}

// Of the screen points where the background differs between the two camera
// positions, the share that matches the background seen from (camX, camY).
double BackgroundMatch(const std::vector<unsigned char>& rgb, const ol::Image& bg, int camX,
                       int camY, int otherX, int otherY, int* distinctive) {
    auto bgAt = [&](int x, int y) { return &bg.rgba[(y * bg.width + x) * 4]; };
    auto diff = [](const unsigned char* a, const unsigned char* b) {
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
    };
    int points = 0, matches = 0;
    for (int y = 70; y < 600; y += 7)
        for (int x = 0; x < 800; x += 7) {
            const unsigned char* here = bgAt(x + camX, y + camY);
            if (diff(here, bgAt(x + otherX, y + otherY)) < 60) continue;
            ++points;
            matches += diff(&rgb[(y * 800 + x) * 3], here) < 30;
        }
    *distinctive = points;
    return points > 0 ? static_cast<double>(matches) / points : 0.0;
}

TEST(PlayGame, FleeingShipScrollsToTheFarCornerAndKeepsFiringItsCannon) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (e.g. Xvfb)";
    ol::Image bg;
    ASSERT_TRUE(ol::ReadPng(std::string(QV_BUILD_DIR) + "/data/backgrounds/1.png", bg));
    ASSERT_GE(bg.width, 1200);
    ASSERT_GE(bg.height, 900);

    GameProcess game;
    ASSERT_TRUE(game.Start({}));
    ASSERT_NE(game.FindWindow(), 0u) << "no window; stderr:\n" << game.Stderr();
    ScreenReader screen(game.window);

    // Aim back up-left, over the opening enemies, and run for the lower right
    // corner: diagonally the ship outruns the chasers.
    ASSERT_TRUE(game.Point(100, 100));
    ASSERT_TRUE(game.ButtonDown(1));
    ASSERT_TRUE(game.KeyDown("Right"));
    ASSERT_TRUE(game.KeyDown("Down"));

    // A fresh beam lights up hundreds of violet pixels across the screen and
    // fades out within 1.4 s, long before the next one.
    std::vector<double> beams;
    bool armed = true;
    std::vector<unsigned char> rgb;
    const auto start = std::chrono::steady_clock::now();
    double now = 0;
    while (now < 9.0 && game.Running()) {
        ASSERT_TRUE(screen.Grab(rgb));
        now = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const Violet violet = BeamLight(rgb);
        if (armed && violet.pixels > 400 && violet.span >= 18) {
            beams.push_back(now);
            armed = false;
        } else if (violet.pixels < 150) {
            armed = true;
        }
        qvtest::Sleep(0.05);
    }
    ASSERT_TRUE(game.Running()) << "the game ended early; stderr:\n" << game.Stderr();

    // By now the ship sits in the corner and the camera shows the far corner
    // of the field, (400, 300) into the world.
    int points = 0;
    const double far = BackgroundMatch(rgb, bg, 400, 300, 0, 0, &points);
    const double home = BackgroundMatch(rgb, bg, 0, 0, 400, 300, &points);
    EXPECT_GT(far, 0.6) << "the view is not the field's far corner (" << points << " points)";
    EXPECT_LT(home, 0.2) << "the view still shows the field's top-left corner";

    // Fired every 200 frames at 85 fps, about 2.35 s; how close real gaps come
    // to that depends on the machine's load, so only the gist is held here: the
    // cannon keeps firing, one beam at a time, not as a stream.
    ASSERT_GE(beams.size(), 2u) << "the cannon should have fired at least twice";
    for (size_t i = 1; i < beams.size(); ++i)
        EXPECT_GT(beams[i] - beams[i - 1], 1.0) << "beam " << i;

    game.ButtonUp(1);
    game.KeyUp("Right");
    game.KeyUp("Down");
    ASSERT_TRUE(game.KeyDown("Escape"));
    EXPECT_EQ(game.WaitExit(), 0) << "stderr:\n" << game.Stderr();
    game.KeyUp("Escape");
}

}  // namespace
