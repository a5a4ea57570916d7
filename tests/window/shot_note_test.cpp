// Z tells the player a screenshot was taken: a short note in the view's
// bottom-left corner, shown after the picture is saved and gone a few
// seconds later, and never in a saved picture, even one taken while the
// note is up. Judged from the window's pixels and the saved file.
#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "ol/core/Png.h"
#include "window/game_process.h"

namespace {

namespace fs = std::filesystem;
using qvtest::GameProcess;
using qvtest::kShot;

// Where the note stands in the 800x600 view: its bottom-left corner, clear
// of the score lines at the top.
constexpr int kNoteX0 = 0, kNoteY0 = 570, kNoteX1 = 220, kNoteY1 = 600;
// Text pixels: the note's letters give well over this many; the background
// there has at most the odd star.
constexpr int kNoteShown = 60, kNoteAbsent = 15;

bool Whitish(unsigned r, unsigned g, unsigned b) { return r >= 180 && g >= 180 && b >= 180; }

// Near-white pixels of a box of the window, or -1 when it cannot be read.
int WhiteInWindow(const qvtest::XConnection& x, Window window, int x0, int y0, int x1, int y1) {
    XImage* image = XGetImage(x.Raw(), window, x0, y0, static_cast<unsigned>(x1 - x0),
                              static_cast<unsigned>(y1 - y0), AllPlanes, ZPixmap);
    if (image == nullptr) return -1;
    int count = 0;
    for (int y = 0; y < y1 - y0; ++y)
        for (int xx = 0; xx < x1 - x0; ++xx) {
            const unsigned long p = XGetPixel(image, xx, y);
            count += Whitish(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
        }
    XDestroyImage(image);
    return count;
}

int CornerInWindow(const qvtest::XConnection& x, Window window) {
    return WhiteInWindow(x, window, kNoteX0, kNoteY0, kNoteX1, kNoteY1);
}

// The same for the saved picture, or -1 when it cannot be read.
int CornerInFile() {
    ol::Image image;
    if (!ol::ReadPng(kShot.string(), image) || image.width != 800 || image.height != 600) return -1;
    int count = 0;
    for (int y = kNoteY0; y < kNoteY1; ++y)
        for (int xx = kNoteX0; xx < kNoteX1; ++xx) {
            const unsigned char* p = &image.rgba[(static_cast<size_t>(y) * image.width + xx) * 4];
            count += Whitish(p[0], p[1], p[2]);
        }
    return count;
}

class ShotNote : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (e.g. Xvfb)";
        ASSERT_TRUE(game.Start({}));
        ASSERT_NE(game.FindWindow(), 0u) << "no window; stderr:\n" << game.Stderr();
        ASSERT_TRUE(game.Point(600, 300));
        // A screenshot reads the frame shown last: the game plays once the
        // score lines show top left.
        ASSERT_TRUE(qvtest::WaitFor(qvtest::kStartSeconds, [&] {
            return WhiteInWindow(x, game.window, 0, 0, 260, 60) >= 30;
        })) << game.Stderr();
    }

    // A short press of Z, let go without waiting: a frame or two see it, so
    // the first picture saved is the one kept, or nearly. Waits for it.
    bool TapZ() {
        fs::remove(kShot);
        return game.KeyDown("z") && game.KeyUp("z") &&
               qvtest::WaitFor(qvtest::kStartSeconds, [] { return fs::exists(kShot); });
    }

    bool WaitForCorner(bool noteShown) {
        return qvtest::WaitFor(qvtest::kStartSeconds, [&] {
            const int n = CornerInWindow(x, game.window);
            return noteShown ? n >= kNoteShown : n >= 0 && n <= kNoteAbsent;
        });
    }

    GameProcess game;
    qvtest::XConnection x;
};

TEST_F(ShotNote, ShowsAfterTheSaveGoesAwayAndIsInNoSavedPicture) {
    ASSERT_TRUE(WaitForCorner(false)) << "a note before any screenshot";
    ASSERT_TRUE(TapZ()) << game.Stderr();
    ASSERT_TRUE(WaitForCorner(true)) << "no note after a screenshot";
    const int first = CornerInFile();
    ASSERT_GE(first, 0);
    EXPECT_LE(first, kNoteAbsent) << "the note is in the saved picture";
    // Taken while the note shows, the picture is still without it.
    ASSERT_TRUE(TapZ()) << game.Stderr();
    const int second = CornerInFile();
    ASSERT_GE(second, 0);
    EXPECT_LE(second, kNoteAbsent) << "the note is in a picture taken while it showed";
    ASSERT_TRUE(WaitForCorner(true)) << "no note after the second screenshot";
    EXPECT_TRUE(WaitForCorner(false)) << "the note stays";
    ASSERT_TRUE(game.KeyDown("Escape"));
    EXPECT_EQ(game.WaitExit(), 0) << game.Stderr();
    game.KeyUp("Escape");
}

}  // namespace
