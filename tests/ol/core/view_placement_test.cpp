// Where the view stands in the window, and the pointer mapped back to it.
#include "ol/core/ViewPlacement.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks tables of view, window and desktop sizes against the placement functions, which take
// plain numbers and strings and so can be tried without opening a window. Together the tests cover
// one path: a window is chosen for the desktop, the view is placed inside it, and the pointer is
// mapped back through that placement. The pointer and drawing tests feed PlaceView's own result to
// the next function, so a change in placement can fail them too. The loops over tables name their
// row in a SCOPED_TRACE, which tells a failing size from the others. No state is shared between
// tests, so their order does not matter.
struct PlaceCase {
    const char* name;
    int viewW, viewH, windowW, windowH;
    ol::ViewRect want;
};

TEST(PlaceView, ScalesUniformlyCentredBetweenBars) {
    const PlaceCase cases[] = {
        {"own size", 800, 600, 800, 600, {0, 0, 800, 600, 1.0f}},
        {"-scale 2", 800, 600, 1600, 1200, {0, 0, 1600, 1200, 2.0f}},
        {"-hi -scale 3", 1024, 768, 3072, 2304, {0, 0, 3072, 2304, 3.0f}},
        {"1440p: bars left and right", 800, 600, 2560, 1440, {320, 0, 1920, 1440, 2.4f}},
        {"-hi on 1080p", 1024, 768, 1920, 1080, {240, 0, 1440, 1080, 1080.0f / 768}},
        {"5:4: bars above and below", 800, 600, 1280, 1024, {0, 32, 1280, 960, 1.6f}},
        {"portrait", 800, 600, 1080, 1920, {0, 555, 1080, 810, 1.35f}},
        // An odd leftover: the extra pixel goes to the right-hand bar.
        {"1366x768", 800, 600, 1366, 768, {171, 0, 1024, 768, 1.28f}},
        {"1365x768", 800, 600, 1365, 768, {170, 0, 1024, 768, 1.28f}},
        // A shown size that is not whole is cut to whole pixels.
        {"1366x767", 800, 600, 1366, 767, {172, 0, 1022, 767, 767.0f / 600}},
        {"smaller than the view", 800, 600, 640, 600, {0, 60, 640, 480, 0.8f}},
        {"no window", 800, 600, 0, 0, {0, 0, 0, 0, 1.0f}},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ol::ViewRect r = ol::PlaceView(c.viewW, c.viewH, c.windowW, c.windowH);
        // Sizes and offsets are cut, not rounded. In 1366x767 the width is 800 * 767 / 600 =
        // 1022.67, expected as 1022; in 1365x768 the leftover 341 halves to x = 170, which leaves
        // 171 on the right.
        EXPECT_EQ(r.x, c.want.x);
        EXPECT_EQ(r.y, c.want.y);
        EXPECT_EQ(r.width, c.want.width);
        EXPECT_EQ(r.height, c.want.height);
        // Scales such as 2.4 have no exact float form, so a few units in the last place are
        // allowed here, while the pixel values above must match exactly.
        EXPECT_FLOAT_EQ(r.scale, c.want.scale);
        // The view and its two bars make up the window exactly.
        if (c.windowW > 0) {
            EXPECT_GE(r.x, 0);
            EXPECT_GE(r.y, 0);
            EXPECT_LE(r.x + r.width, c.windowW);
            EXPECT_LE(r.y + r.height, c.windowH);
            // One side must fill the window completely, otherwise a larger scale would still have
            // fitted. Bars may thus stand on one axis only.
            EXPECT_TRUE(r.width == c.windowW || r.height == c.windowH);
        }
    }
}

// The answer is at most the factor asked for, and both sides must fit. Asking 4 on 3840x2160 gives
// 3, as 4 * 600 = 2400 rows are too many and 3 * 600 = 1800 are not. Equal sizes count as fitting.
TEST(FittingScale, TheLargestWholeFactorThatFitsTheScreen) {
    struct Case {
        int viewW, viewH, asked, screenW, screenH, want;
    };
    const Case cases[] = {
        {800, 600, 2, 2560, 1440, 2},  // 1600x1200 fits
        {800, 600, 3, 2560, 1440, 2},  // 2400x1800 is too tall
        {800, 600, 4, 3840, 2160, 3},  // 4K: 2400x1800 fits, 3200x2400 does not
        {800, 600, 2, 1600, 1200, 2},  // exactly
        {800, 600, 2, 1599, 1200, 1},  // a pixel short
        {800, 600, 2, 1280, 1024, 1},
        {1024, 768, 2, 2560, 1440, 1},  // -hi: 1536 rows do not fit
        {1024, 768, 4, 4096, 3072, 4},
        {800, 600, 3, 640, 480, 1},  // never below 1, even when the view does not fit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.asked) + " on " + std::to_string(c.screenW) + "x" +
                     std::to_string(c.screenH));
        EXPECT_EQ(ol::FittingScale(c.viewW, c.viewH, c.asked, c.screenW, c.screenH), c.want);
    }
}

// The large window takes nine tenths of the desktop, cut to whole pixels, and keeps the view's
// shape: 1024x768 gives 921 columns, and 921 * 600 / 800 = 690.75 is cut to 690 rows. It does not
// go below the view's size for this, so an 800x600 desktop gives 800x600 rather than 720x540.
TEST(ChooseWindow, FullScreenTakesTheDesktopAndAScaleTheLargestThatFits) {
    struct Case {
        const char* name;
        int viewW, viewH;
        ol::Presentation asked;
        int desktopW, desktopH;
        int wantW, wantH;
        // What is really granted, which can differ from what was asked: a factor that does not fit
        // comes back lowered, and full screen comes back as false when the desktop size is
        // unknown.
        ol::Presentation want;
        bool problem;
    };
    // clang-format off
    const Case cases[] = {
        {"a plain window", 800, 600, {false, 1}, 2560, 1440, 800, 600, {false, 1}, false},
        {"-hi", 1024, 768, {false, 1}, 2560, 1440, 1024, 768, {false, 1}, false},
        {"-f", 800, 600, {true, 1}, 2560, 1440, 2560, 1440, {true, 1}, false},
        {"-max", 1024, 768, {true, 1}, 1920, 1080, 1920, 1080, {true, 1}, false},
        {"-f, desktop unknown", 800, 600, {true, 1}, 0, 0, 800, 600, {false, 1}, true},
        {"-scale 2 fits", 800, 600, {false, 2}, 2560, 1440, 1600, 1200, {false, 2}, false},
        {"-scale 3 falls to 2", 800, 600, {false, 3}, 2560, 1440, 1600, 1200, {false, 2}, false},
        {"-scale 2 on 1080p", 800, 600, {false, 2}, 1920, 1080, 800, 600, {false, 1}, false},
        {"-scale 2, desktop unknown", 800, 600, {false, 2}, 0, 0, 1600, 1200, {false, 2}, false},
        {"-large on 1080p", 800, 600, {false, 1, true}, 1920, 1080, 1296, 972, {false, 1, true},
         false},
        {"-large on 1440p", 800, 600, {false, 1, true}, 2560, 1440, 1728, 1296, {false, 1, true},
         false},
        {"-large on 1024x768", 800, 600, {false, 1, true}, 1024, 768, 921, 690,
         {false, 1, true}, false},
        {"-large on 800x600", 800, 600, {false, 1, true}, 800, 600, 800, 600, {false, 1, true},
         false},
        {"-large, desktop unknown", 800, 600, {false, 1, true}, 0, 0, 800, 600, {false, 1, true},
         false},
        {"a desktop smaller than the view: the view shrinks", 800, 600, {false, 1}, 640, 480, 640,
         480, {false, 1}, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ol::WindowChoice got =
            ol::ChooseWindow(c.viewW, c.viewH, c.asked, c.desktopW, c.desktopH);
        EXPECT_EQ(got.width, c.wantW);
        EXPECT_EQ(got.height, c.wantH);
        EXPECT_EQ(got.presentation.fullScreen, c.want.fullScreen);
        EXPECT_EQ(got.presentation.scale, c.want.scale);
        EXPECT_EQ(got.presentation.large, c.want.large);
        // Only the presence of a message is compared, so its wording may change freely. A lowered
        // scale is no problem to report; full screen that cannot be had is one.
        EXPECT_EQ(!got.problem.empty(), c.problem) << got.problem;
    }
}

// GDK_SCALE is looked at first, then QT_SCALE_FACTOR, then the dpi divided by 96. A value that is
// empty, not a number, zero or negative passes the choice on to the next source. The result is
// rounded to a half step and kept within 1 to 8: 125 dpi is 1.30 and becomes 1.5, while 120 dpi is
// 1.25 and becomes 1.
TEST(DesktopScale, TheToolkitsSettingToTheNearestHalfStep) {
    struct Case {
        const char *gdk, *qt;
        double dpi;
        float want;
    };
    const Case cases[] = {
        {nullptr, nullptr, 0, 1.0f},                                    // nothing said
        {nullptr, nullptr, 96, 1.0f},   {nullptr, nullptr, 192, 2.0f},  // a 4K laptop's
        {nullptr, nullptr, 144, 1.5f},  {nullptr, nullptr, 120, 1.0f},  // 1.25: a tie goes down
        {nullptr, nullptr, 125, 1.5f},  {nullptr, nullptr, 288, 3.0f},
        {nullptr, nullptr, 72, 1.0f},                          // never below the view's own size
        {nullptr, nullptr, 9600, 8.0f},                        // nor above eight
        {"2", nullptr, 96, 2.0f},                              // GDK_SCALE before Xft.dpi
        {"1", nullptr, 192, 1.0f},      {"2", "3", 96, 2.0f},  // and before QT_SCALE_FACTOR
        {nullptr, "1.5", 192, 1.5f},                           // QT_SCALE_FACTOR before Xft.dpi
        {nullptr, "1.75", 0, 1.5f},     {"", "", 192, 2.0f},   // set empty: unset
        {"x2", "big", 144, 1.5f},                              // no number: unset
        {"-2", "0", 144, 1.5f},         {nullptr, nullptr, -5, 1.0f},
    };
    for (const Case& c : cases) {
        // Unset settings are null pointers here, which must not reach std::string, so the trace
        // puts a word in their place.
        SCOPED_TRACE(std::string(c.gdk ? c.gdk : "(unset)") + ", " + (c.qt ? c.qt : "(unset)") +
                     ", " + std::to_string(c.dpi));
        // Exact comparison is fine for these floats, since multiples of one half are represented
        // exactly.
        EXPECT_EQ(ol::DesktopScale(c.gdk, c.qt, c.dpi), c.want);
    }
}

// On a desktop with a monitor, a work area, a frame and a scale: the window
// and its frame fit the work area.
TEST(ChooseWindow, AWindowAndItsFrameFitTheWorkAreaAtTheDesktopsScale) {
    struct Case {
        const char* name;
        int viewW, viewH;
        ol::Presentation asked;
        ol::DesktopRoom room;
        // The scale here is the factor asked for by the user, not the desktop's. A view doubled
        // only because the desktop is at 2.0 still reports 1, while an explicit 3 reports 3 and
        // the desktop's scale is left out.
        int wantW, wantH, wantScale;
        bool shrunk;
    };
    const ol::Presentation plain{false, 1};
    // In order: monitor size, work area, columns and rows taken by the frame, desktop scale. Rows
    // with a work area of 0x0 expect the monitor size to be used instead.
    const ol::DesktopRoom uhd{3840, 2160, 3840, 2160, 2, 25, 2.0f};
    // Too low for a 768-row view with a title bar: 768 - 25 leaves 743 rows, and 1024 * 743 / 768
    // = 990.67 is cut to 990 columns.
    const ol::DesktopRoom small{1366, 768, 1366, 768, 2, 25, 1.0f};
    const Case cases[] = {
        {"4K at 192 dpi: twice the view", 800, 600, plain, uhd, 1600, 1200, 1, false},
        {"-hi there", 1024, 768, plain, uhd, 2048, 1536, 1, false},
        {"-scale 3 wins over the desktop's", 800, 600, {false, 3}, uhd, 2400, 1800, 3, false},
        {"at 1.5", 800, 600, plain, {1920, 1080, 1920, 1080, 2, 25, 1.5f}, 1200, 900, 1, false},
        {"2 does not fit 1080 rows: 1.5 does",
         800,
         600,
         plain,
         {1920, 1080, 0, 0, 2, 25, 2.0f},
         1200,
         900,
         1,
         false},
        {"3 on 2560x1440: 2 fits",
         800,
         600,
         plain,
         {2560, 1440, 2560, 1440, 2, 25, 3.0f},
         1600,
         1200,
         1,
         false},
        {"panels take room: 2.5 falls to 2",
         800,
         600,
         plain,
         {2560, 1600, 2560, 1500, 2, 25, 2.5f},
         1600,
         1200,
         1,
         false},
        {"-hi, 1366x768 with a title bar: shrunk", 1024, 768, plain, small, 990, 743, 1, true},
        {"-hi, 1366x768 with a panel",
         1024,
         768,
         plain,
         {1366, 768, 1366, 740, 0, 0, 1.0f},
         986,
         740,
         1,
         true},
        {"the view fits exactly",
         1024,
         768,
         plain,
         {1366, 768, 1366, 768, 0, 0, 1.0f},
         1024,
         768,
         1,
         false},
        {"-scale 2, shrunk below the view", 1024, 768, {false, 2}, small, 990, 743, 1, true},
        {"-scale 2 falls to 1 on a frame",
         800,
         600,
         {false, 2},
         {1600, 1200, 0, 0, 2, 25, 1.0f},
         800,
         600,
         1,
         false},
        {"full screen has no frame", 1024, 768, {true, 1}, small, 1366, 768, 1, false},
        {"-large keeps clear of a panel and the frame",
         800,
         600,
         {false, 1, true},
         {1366, 768, 1366, 700, 2, 25, 1.0f},
         900,
         675,
         1,
         false},
        {"monitor unknown: as asked",
         800,
         600,
         plain,
         {0, 0, 0, 0, 0, 0, 2.0f},
         800,
         600,
         1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A desktop scale that does not fit goes down by half steps: 2.5 needs 1500 rows where
        // 1500 - 25 = 1475 are free, so 2 is taken with 1200. Shrinking below the view's size
        // comes only when even 1 does not fit.
        const ol::WindowChoice got = ol::ChooseWindow(c.viewW, c.viewH, c.asked, c.room);
        EXPECT_EQ(got.width, c.wantW);
        EXPECT_EQ(got.height, c.wantH);
        EXPECT_EQ(got.presentation.scale, c.wantScale);
        EXPECT_EQ(got.presentation.fullScreen, c.asked.fullScreen);
        // Set only when the window ends up smaller than the view, not when a scale was merely
        // lowered.
        EXPECT_EQ(got.shrunk, c.shrunk);
        EXPECT_EQ(got.problem, "");
    }
}

// The offset of the placed view is taken off, the rest divided by the scale and cut, then clamped
// to the view. Window column 322 gives 2 / 2.4 = 0.83, so view column 0; 323 gives 1.25, so column
// 1.
TEST(WindowToView, PointerPixelsMapBackAndBarsClampToTheEdge) {
    const ol::ViewRect wide = ol::PlaceView(800, 600, 2560, 1440);  // 320..2239 across
    const ol::ViewRect doubled = ol::PlaceView(800, 600, 1600, 1200);
    struct Case {
        const char* name;
        // Refers to one of the two rectangles above, which outlive the table.
        const ol::ViewRect& placed;
        int wx, wy, vx, vy;
    };
    const Case cases[] = {
        {"top-left of the view", wide, 320, 0, 0, 0},
        {"bottom-right of the view", wide, 2239, 1439, 799, 599},
        {"centre", wide, 1280, 720, 400, 300},
        {"a view pixel spans 2.4 window pixels", wide, 322, 2, 0, 0},
        {"the next one", wide, 323, 3, 1, 1},
        {"over the left bar", wide, 5, 700, 0, 291},
        {"over the right bar", wide, 2559, 700, 799, 291},
        {"outside the window", wide, -50, 5000, 0, 599},
        {"doubled", doubled, 1599, 1199, 799, 599},
        {"doubled, odd pixel", doubled, 3, 5, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ol::ViewPoint p = ol::WindowToView(c.placed, 800, 600, c.wx, c.wy);
        EXPECT_EQ(p.x, c.vx);
        EXPECT_EQ(p.y, c.vy);
    }
    // Without a window, pointer pixels are view pixels.
    const ol::ViewPoint same = ol::WindowToView(ol::ViewRect{}, 800, 600, 1234, -5);
    // Nothing is clamped in this case: 1234 lies beyond the 800 columns and -5 above the first
    // row, yet both come back unchanged.
    EXPECT_EQ(same.x, 1234);
    EXPECT_EQ(same.y, -5);
}

}  // namespace

// Drawing at view size needs a view shown wider than its own 800 columns. Then Fast always takes
// it, Crisp refuses it even on a software renderer, and Chosen follows the renderer.
TEST(DrawsAtViewSize, OnlyAViewShownLargerOnASoftwareRendererOrAskedFast) {
    EXPECT_TRUE(ol::SoftwareRenderer("llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_TRUE(ol::SoftwareRenderer("softpipe"));
    EXPECT_TRUE(ol::SoftwareRenderer("SWR (LLVM 11.0.0, 256 bits)"));
    // A hardware driver may mention LLVM as well, so that word alone must not mark a renderer as
    // software.
    EXPECT_FALSE(ol::SoftwareRenderer("AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)"));
    EXPECT_FALSE(ol::SoftwareRenderer(nullptr));
    const ol::ViewRect twice = ol::PlaceView(800, 600, 1600, 1200);
    const ol::ViewRect same = ol::PlaceView(800, 600, 800, 600);
    const ol::ViewRect smaller = ol::PlaceView(800, 600, 400, 300);
    using D = ol::Drawing;
    struct Case {
        D drawing;
        bool software;
        ol::ViewRect placed;
        bool want;
    };
    // clang-format off
    const Case cases[] = {
        {D::Chosen, true, twice, true},   {D::Chosen, false, twice, false},
        {D::Crisp, true, twice, false},   {D::Fast, false, twice, true},
        {D::Chosen, true, same, false},   {D::Fast, true, same, false},
        {D::Fast, true, smaller, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.drawing)) + " software " +
                     std::to_string(c.software) + " width " + std::to_string(c.placed.width));
        EXPECT_EQ(ol::DrawsAtViewSize(c.drawing, c.software, c.placed, 800), c.want);
    }
}
