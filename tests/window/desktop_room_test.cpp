// Where the window opens and how large, on desktops unlike the test's own:
// two monitors side by side, a high-DPI screen, a small laptop's screen, a
// game-mode session; and how it keeps its frame, its place and its pause
// under a real window manager. Each on an Xvfb of its own under openbox (or
// icewm), judged by the window's geometry and by the pixels on the screen.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "demo/demofile.h"
#include "ol/core/ViewPlacement.h"
#include "temp_dir.h"
#include "window/game_process.h"
#include "window/other_window.h"
#include "window/own_x_server.h"
#include "window/recorded_so_far.h"
#include "window/window_manager.h"

namespace {

using qvtest::GameProcess;
using qvtest::WaitFor;

struct Area {
    int x = 0, y = 0, w = 0, h = 0;
};

// A desktop of the test's own: an Xvfb of screen ("WxH"), its monitors as
// asked (none: one of the whole screen), resources merged (xrdb) and a
// window manager running.
class OwnDesktop {
public:
    OwnDesktop(const std::string& screen, const std::string& manager,
               const std::vector<Area>& monitors = {}, const std::string& resources = "")
        : server(screen + "x24") {
        if (!server.Ok()) return;
        x = XOpenDisplay(server.display.c_str());
        if (x == nullptr) return;
        // A window that went (the game's, as it ends) is no reason to end the test.
        XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
        const std::string env = "DISPLAY=" + server.display + " ";
        for (size_t i = 0; i < monitors.size(); ++i) {
            const Area& m = monitors[i];
            // A millimetre for every four pixels: about 100 dpi.
            const std::string geometry = std::to_string(m.w) + "/" + std::to_string(m.w / 4) + "x" +
                                         std::to_string(m.h) + "/" + std::to_string(m.h / 4) + "+" +
                                         std::to_string(m.x) + "+" + std::to_string(m.y);
            int status = 0;
            qvtest::Shell(env + "xrandr --setmonitor M" + std::to_string(i) + " " + geometry +
                              (i == 0 ? " screen" : " none") + " 2>&1",
                          &status);
            if (status != 0) return;
        }
        if (!resources.empty()) {
            int status = 0;
            qvtest::Shell("printf '" + resources + "\\n' | " + env + "xrdb -merge 2>&1", &status);
            if (status != 0) return;
        }
        wm = std::make_unique<qvtest::Helper>(std::vector<std::string>{manager}, server.display);
        managed = WaitFor(10.0, [&] { return qvtest::ManagerRuns(x); });
    }
    ~OwnDesktop() {
        wm.reset();
        if (x != nullptr) XCloseDisplay(x);
    }

    bool Ok() const { return managed; }
    const std::string& Name() const { return server.display; }

    // Where the window's drawable area stands on the root and its size.
    Area Placed(Window w) const {
        Area a;
        XWindowAttributes attrs{};
        if (!XGetWindowAttributes(x, w, &attrs)) return a;
        Window child = None;
        XTranslateCoordinates(x, w, DefaultRootWindow(x), 0, 0, &a.x, &a.y, &child);
        a.w = attrs.width;
        a.h = attrs.height;
        return a;
    }

    // The frame the manager tells of around w (left, right, top, bottom);
    // empty until it has.
    std::vector<long> FrameExtents(Window w) const {
        return Longs(w, XInternAtom(x, "_NET_FRAME_EXTENTS", False), XA_CARDINAL);
    }

    // The share of a box's pixels on the screen that are not black.
    double LitShare(const Area& box) const {
        if (box.w <= 0 || box.h <= 0) return 0.0;
        XImage* image =
            XGetImage(x, DefaultRootWindow(x), box.x, box.y, static_cast<unsigned>(box.w),
                      static_cast<unsigned>(box.h), AllPlanes, ZPixmap);
        if (image == nullptr) return 0.0;
        size_t lit = 0;
        for (int row = 0; row < box.h; ++row)
            for (int col = 0; col < box.w; ++col) {
                const unsigned long p = XGetPixel(image, col, row);
                lit += (p >> 16 & 0xFF) > 4 || (p >> 8 & 0xFF) > 4 || (p & 0xFF) > 4;
            }
        XDestroyImage(image);
        return static_cast<double>(lit) / (static_cast<double>(box.w) * box.h);
    }

    // Whether the view shows lit in the window placed at a: its middle and a
    // strip along each of its edges.
    bool ShowsTheView(const Area& a, int viewW, int viewH) const {
        const ol::ViewRect v = ol::PlaceView(viewW, viewH, a.w, a.h);
        const int vx = a.x + v.x, vy = a.y + v.y;
        return LitShare({vx, vy, v.width, v.height}) > 0.9 &&
               LitShare({vx, vy, 4, v.height}) > 0.5 &&
               LitShare({vx + v.width - 4, vy, 4, v.height}) > 0.5 &&
               LitShare({vx, vy, v.width, 4}) > 0.5 &&
               LitShare({vx, vy + v.height - 4, v.width, 4}) > 0.5;
    }

    ::Display* x = nullptr;

private:
    std::vector<long> Longs(Window w, Atom property, Atom type) const {
        std::vector<long> out;
        Atom got = None;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(x, w, property, 0, 64, False, type, &got, &format, &n, &after,
                               &data) == Success &&
            got == type && format == 32 && data != nullptr) {
            const long* items = reinterpret_cast<const long*>(data);
            out.assign(items, items + n);
        }
        if (data != nullptr) XFree(data);
        return out;
    }

    qvtest::OwnXServer server;
    std::unique_ptr<qvtest::Helper> wm;
    bool managed = false;
};

std::ostream& operator<<(std::ostream& out, const Area& a) {
    return out << a.w << "x" << a.h << " at " << a.x << "," << a.y;
}

bool operator==(const Area& a, const Area& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Escape held until the game has seen it and ended.
void QuitCleanly(GameProcess& game) {
    ASSERT_TRUE(game.KeyDown("Escape"));
    EXPECT_EQ(game.WaitExit(), 0) << game.Stderr();
    game.KeyUp("Escape");
}

// The environment a game started from a test sees, free of the desktop
// settings of whatever started the tests.
const std::vector<std::string> kDesktopSettings = {"GDK_SCALE", "QT_SCALE_FACTOR",
                                                   "XDG_CURRENT_DESKTOP", "SteamDeck"};

// A setting ("NAME=value", or none for null) in the environment of the games
// this test starts, and the others of kDesktopSettings kept out of it.
class Setting {
public:
    explicit Setting(const char* setting) {
        if (setting == nullptr) return;
        const std::string text = setting;
        name = text.substr(0, text.find('='));
        setenv(name.c_str(), text.substr(name.size() + 1).c_str(), 1);
    }
    ~Setting() {
        if (!name.empty()) unsetenv(name.c_str());
    }
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;

    std::vector<std::string> Others() const {
        std::vector<std::string> names;
        for (const std::string& n : kDesktopSettings)
            if (n != name) names.push_back(n);
        return names;
    }

private:
    std::string name;
};

// --- Full screen on the monitor the player is at ------------------------

struct MonitorCase {
    const char* manager;
    int pointerOn;  // which monitor the pointer stands on
};

std::string MonitorCaseName(const ::testing::TestParamInfo<MonitorCase>& info) {
    return std::string(info.param.manager) + (info.param.pointerOn == 0 ? "Left" : "Right");
}

class FullScreenOnTwoMonitors : public ::testing::TestWithParam<MonitorCase> {};

// A large monitor and a small one beside it, as the game meets them on a
// laptop with a screen plugged in.
const std::vector<Area> kMonitors = {{0, 0, 1600, 1024}, {1600, 0, 960, 768}};

TEST_P(FullScreenOnTwoMonitors, FillsTheMonitorUnderThePointerWhichTheRunSeesFromItsFirstFrame) {
    const OwnDesktop desk("2560x1024", GetParam().manager, kMonitors);
    ASSERT_TRUE(desk.Ok()) << "no desktop under " << GetParam().manager;
    const Area on = kMonitors[GetParam().pointerOn];
    const Area other = kMonitors[1 - GetParam().pointerOn];
    // Off the middle, so that a pointer the run never heard of shows.
    const int px = on.x + on.w / 3, py = on.y + on.h / 4;
    ASSERT_TRUE(
        qvtest::Xdo("mousemove " + std::to_string(px) + " " + std::to_string(py), desk.Name()));
    const qvtest::TempDir folder("qv_two_monitors");
    ASSERT_TRUE(folder.Ok());
    const std::string file = (folder / "monitor.qvd").string();
    GameProcess game;
    game.display = desk.Name();
    ASSERT_TRUE(game.Start({"record", file, "-f"}, qvtest::kDemo, kDesktopSettings));
    ASSERT_NE(game.FindWindow(), 0u) << "no window; stderr:\n" << game.Stderr();
    Area placed;
    const bool covers = WaitFor(10.0, [&] {
        placed = desk.Placed(game.window);
        return placed == on && desk.ShowsTheView(placed, 800, 600);
    });
    EXPECT_TRUE(covers) << "the window is " << placed << ", the monitor under the pointer " << on;
    // Nothing of the game on the other monitor (above icewm's task bar).
    EXPECT_EQ(desk.LitShare({other.x, other.y, other.w, other.h * 3 / 4}), 0.0);
    ASSERT_TRUE(qvtest::RecordingWatch(file).Played(5));
    QuitCleanly(game);
    Demo recorded;
    std::string error;
    ASSERT_TRUE(ReadDemo(file, recorded, error)) << error;
    ASSERT_FALSE(recorded.frames.empty());
    const ol::ViewPoint want =
        ol::WindowToView(ol::PlaceView(800, 600, on.w, on.h), 800, 600, px - on.x, py - on.y);
    const InputSnapshot& first = recorded.frames.front().input;
    EXPECT_EQ(first.mouseX, want.x);
    EXPECT_EQ(first.mouseY, want.y);
}

INSTANTIATE_TEST_SUITE_P(Managers, FullScreenOnTwoMonitors,
                         ::testing::Values(MonitorCase{"openbox", 0}, MonitorCase{"openbox", 1},
                                           MonitorCase{"icewm", 0}, MonitorCase{"icewm", 1}),
                         MonitorCaseName);

// --- High-DPI desktops ------------------------------------------------------

struct ScaleCase {
    const char* name;
    std::vector<std::string> args;
    const char* resources;  // merged with xrdb; empty: none
    const char* setting;    // NAME=value in the game's environment; null: none
    int viewW, viewH, wantW, wantH;
};

class OnAHighDpiScreen : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(OnAHighDpiScreen, TheWindowIsTheViewAtTheDesktopsScale) {
    const ScaleCase& c = GetParam();
    const OwnDesktop desk("3840x2160", "openbox", {}, c.resources);
    ASSERT_TRUE(desk.Ok());
    const Setting set(c.setting);
    GameProcess game;
    game.display = desk.Name();
    ASSERT_TRUE(game.Start(c.args, qvtest::kGame, set.Others()));
    ASSERT_NE(game.FindWindow(), 0u) << "no window; stderr:\n" << game.Stderr();
    Area placed;
    const bool shown = WaitFor(10.0, [&] {
        placed = desk.Placed(game.window);
        return placed.w == c.wantW && placed.h == c.wantH &&
               desk.ShowsTheView(placed, c.viewW, c.viewH);
    });
    EXPECT_TRUE(shown) << "the window is " << placed << "; stderr:\n" << game.Stderr();
    QuitCleanly(game);
    EXPECT_EQ(game.Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Scales, OnAHighDpiScreen,
    ::testing::Values(
        ScaleCase{"Xft192", {}, "Xft.dpi: 192", nullptr, 800, 600, 1600, 1200},
        ScaleCase{"Xft192Hi", {"-hi"}, "Xft.dpi: 192", nullptr, 1024, 768, 2048, 1536},
        ScaleCase{"Xft144", {}, "Xft.dpi: 144", nullptr, 800, 600, 1200, 900},
        ScaleCase{"ScaleThreeWins", {"-scale", "3"}, "Xft.dpi: 192", nullptr, 800, 600, 2400, 1800},
        ScaleCase{"GdkScale", {}, "", "GDK_SCALE=2", 800, 600, 1600, 1200},
        ScaleCase{"QtScaleBeforeXft", {}, "Xft.dpi: 192", "QT_SCALE_FACTOR=1", 800, 600, 800, 600}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

// --- A window that fits its screen ----------------------------------------

// A laptop's 1366x768: -hi's 1024x768 and a title bar do not fit; the window
// is the largest that does, the whole view scaled down into it, said once.
TEST(OnASmallScreen, AWindowTooTallForItsFrameShowsTheWholeViewScaledDownWithANote) {
    struct Case {
        std::vector<std::string> args;
        const char* asked;
    };
    const Case cases[] = {{{"-hi"}, "a window of 1024x768"}, {{"-hi", "-scale", "2"}, "-scale 2"}};
    const OwnDesktop desk("1366x768", "openbox");
    ASSERT_TRUE(desk.Ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        GameProcess game;
        game.display = desk.Name();
        ASSERT_TRUE(game.Start(c.args, qvtest::kGame, kDesktopSettings));
        ASSERT_NE(game.FindWindow(), 0u) << "no window; stderr:\n" << game.Stderr();
        // The frame as the window is shown (the manager may frame it anew as
        // it opens).
        std::vector<long> frame;
        ol::ViewRect fits;
        Area placed;
        const bool shown = WaitFor(10.0, [&] {
            frame = desk.FrameExtents(game.window);
            if (frame.size() != 4) return false;
            fits = ol::PlaceView(1024, 768, 1366 - static_cast<int>(frame[0] + frame[1]),
                                 768 - static_cast<int>(frame[2] + frame[3]));
            placed = desk.Placed(game.window);
            return placed.w == fits.width && placed.h == fits.height && placed.x - frame[0] >= 0 &&
                   placed.y - frame[2] >= 0 && placed.x + placed.w + frame[1] <= 1366 &&
                   placed.y + placed.h + frame[3] <= 768 && desk.ShowsTheView(placed, 1024, 768);
        });
        EXPECT_TRUE(shown) << "the window is " << placed << " in a frame of " << frame[0] << ", "
                           << frame[1] << ", " << frame[2] << ", " << frame[3];
        QuitCleanly(game);
        EXPECT_EQ(game.Stderr(), std::string("quorvane: ") + c.asked +
                                     " does not fit the screen; using a window of " +
                                     std::to_string(fits.width) + "x" +
                                     std::to_string(fits.height) + "\n");
    }
}

// --- Game-mode sessions ---------------------------------------------------

TEST(InAGameModeSession, NoSwitchPlaysFullScreenAndASwitchGivenStillWins) {
    struct Case {
        const char* setting;
        std::vector<std::string> args;
        bool full;
    };
    const Case cases[] = {
        {"XDG_CURRENT_DESKTOP=gamescope", {}, true},
        {"SteamDeck=1", {"-hi"}, true},
        {"SteamDeck=1", {"-large"}, false},
    };
    const OwnDesktop desk("1280x800", "openbox");
    ASSERT_TRUE(desk.Ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + (c.args.empty() ? "" : " " + c.args[0]));
        const Setting set(c.setting);
        GameProcess game;
        game.display = desk.Name();
        ASSERT_TRUE(game.Start(c.args, qvtest::kGame, set.Others()));
        ASSERT_NE(game.FindWindow(), 0u) << "no window; stderr:\n" << game.Stderr();
        const int viewW = c.args == std::vector<std::string>{"-hi"} ? 1024 : 800;
        const int viewH = viewW == 1024 ? 768 : 600;
        Area placed;
        const bool shown = WaitFor(10.0, [&] {
            placed = desk.Placed(game.window);
            const bool full = placed == Area{0, 0, 1280, 800};
            // -large: the view scaled to nine tenths of the screen's rows.
            return (c.full ? full : placed.w == 960 && placed.h == 720) &&
                   desk.ShowsTheView(placed, viewW, viewH);
        });
        EXPECT_TRUE(shown) << "the window is " << placed;
        QuitCleanly(game);
    }
}

// --- The window under a manager -------------------------------------------

class UnderOpenbox : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desk.Ok());
        game.display = desk.Name();
    }
    OwnDesktop desk{"1920x1080", "openbox"};
    GameProcess game;
};

// The manager frames the window at once as one the player may size (its grip
// along the bottom), names no group it is not in, and after F11 and back the
// window has that frame still and stands where it stood.
TEST_F(UnderOpenbox, TheWindowKeepsItsFrameAndItsPlaceThroughFullScreenAndBack) {
    const qvtest::TempDir folder("qv_frame_kept");
    ASSERT_TRUE(folder.Ok());
    const std::string file = (folder / "frame.qvd").string();
    ASSERT_TRUE(game.Start({"record", file}, qvtest::kDemo, kDesktopSettings));
    const qvtest::RecordingWatch recording(file);
    ASSERT_NE(game.FindWindow(), 0u) << "no window; stderr:\n" << game.Stderr();
    // Once it plays, the window is as the manager framed it.
    ASSERT_TRUE(
        WaitFor(10.0, [&] { return desk.ShowsTheView(desk.Placed(game.window), 800, 600); }));
    ASSERT_TRUE(game.KeyDown("p"));
    const std::vector<long> framed = desk.FrameExtents(game.window);
    ASSERT_EQ(framed.size(), 4u);

    // The player puts the window somewhere.
    XMoveWindow(desk.x, game.window, 300, 200);
    XSync(desk.x, False);
    Area before;
    ASSERT_TRUE(WaitFor(5.0, [&] {
        before = desk.Placed(game.window);
        return before.x == 300 + framed[0] && before.y == 200 + framed[2];
    })) << before;
    game.KeyUp("p");
    ASSERT_TRUE(game.KeyDown("F11"));
    ASSERT_TRUE(WaitFor(10.0, [&] {
        return desk.Placed(game.window) == Area{0, 0, 1920, 1080};
    })) << desk.Placed(game.window);
    game.KeyUp("F11");
    // A key held over frames asks once: it is seen up before it is pressed again.
    ASSERT_TRUE(recording.Played(3));
    ASSERT_TRUE(game.KeyDown("F11"));
    Area after;
    EXPECT_TRUE(WaitFor(10.0, [&] { return (after = desk.Placed(game.window)) == before; }))
        << "back at " << after << ", not at " << before;
    game.KeyUp("F11");
    EXPECT_EQ(desk.FrameExtents(game.window), framed) << "the frame it was given at first";

    XWMHints* hints = XGetWMHints(desk.x, game.window);
    ASSERT_NE(hints, nullptr);
    if ((hints->flags & WindowGroupHint) != 0) {
        XWindowAttributes leader{};
        EXPECT_NE(XGetWindowAttributes(desk.x, hints->window_group, &leader), 0)
            << "the group leader " << hints->window_group << " is no window";
    }
    XFree(hints);
    QuitCleanly(game);
}

// A click on a paused window without the focus gives it the focus and
// leaves it paused; the next click resumes.
TEST_F(UnderOpenbox, AClickThatGivesAPausedWindowTheFocusDoesNotResumeIt) {
    const qvtest::TempDir folder("qv_focus_click");
    ASSERT_TRUE(folder.Ok());
    const std::string file = (folder / "focus.qvd").string();
    ASSERT_TRUE(game.Start({"record", file}, qvtest::kDemo, kDesktopSettings));
    ASSERT_NE(game.FindWindow(), 0u) << "no window; stderr:\n" << game.Stderr();
    const qvtest::RecordingWatch recording(file);
    const qvtest::XConnection look(desk.Name());
    ASSERT_TRUE(WaitFor(10.0, [&] { return look.HasFocus(game.window); }));
    ASSERT_TRUE(recording.Played(1));
    ASSERT_TRUE(game.KeyDown("p"));
    ASSERT_TRUE(recording.WaitForFrame([](const InputSnapshot& in) { return in.paused; }));
    ASSERT_TRUE(game.KeyUp("p"));

    setenv("DISPLAY", desk.Name().c_str(), 1);
    qvtest::OtherWindow other;
    ASSERT_TRUE(other.TakeFocus());
    ASSERT_TRUE(WaitFor(10.0, [&] { return !look.HasFocus(game.window); }));
    ASSERT_TRUE(recording.Played(10));
    const Area placed = desk.Placed(game.window);
    const std::string middle =
        std::to_string(placed.x + placed.w / 2) + " " + std::to_string(placed.y + placed.h / 2);
    ASSERT_TRUE(qvtest::Xdo("mousemove " + middle + " click 1", desk.Name()));
    ASSERT_TRUE(WaitFor(10.0, [&] { return look.HasFocus(game.window); }));
    ASSERT_TRUE(recording.Played(40));
    const std::vector<DemoFrame> so = qvtest::RecordedSoFar(file + ".part");
    ASSERT_FALSE(so.empty());
    EXPECT_TRUE(so.back().input.paused) << "the click that gave the focus resumed";
    // The window has the focus now: a click resumes.
    ASSERT_TRUE(qvtest::Xdo("click 1", desk.Name()));
    EXPECT_TRUE(recording.WaitForFrame([](const InputSnapshot& in) { return !in.paused; }));
    QuitCleanly(game);
}

}  // namespace
