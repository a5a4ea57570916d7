// Full screen and scaled windows on a large screen under a real window
// manager (openbox on an Xvfb of 2560x1440 started here), and demos replayed
// in them. The view stays 800x600: only how it is shown changes.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "demo/demofile.h"
#include "ol/core/ViewPlacement.h"
#include "window/game_process.h"
#include "window/own_x_server.h"
#include "window/recorded_so_far.h"
#include "window/window_manager.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using qvtest::DigestOf;
using qvtest::GameProcess;

using qvtest::Helper;
using qvtest::ManagerRuns;

bool Dark(unsigned long p) {
    return (p >> 16 & 0xFF) <= 4 && (p >> 8 & 0xFF) <= 4 && (p & 0xFF) <= 4;
}

// The whole screen as the player sees it, taken in one request so that every
// box read from it belongs to the same frame.
class Screen {
public:
    Screen(Display* d, int w, int h)
        : image(XGetImage(d, DefaultRootWindow(d), 0, 0, static_cast<unsigned>(w),
                          static_cast<unsigned>(h), AllPlanes, ZPixmap)) {}

    // The share of a box's pixels that are not black; 0 when the grab failed.
    double LitShare(int x, int y, int w, int h) const {
        if (!image) return 0.0;
        size_t lit = 0;
        for (int row = y; row < y + h; ++row)
            for (int col = x; col < x + w; ++col)
                lit += !Dark(XGetPixel(image.get(), col, row) & 0xFFFFFF);
        return static_cast<double>(lit) / (static_cast<double>(w) * static_cast<double>(h));
    }

private:
    struct Destroy {
        void operator()(XImage* i) const { XDestroyImage(i); }
    };
    std::unique_ptr<XImage, Destroy> image;
};

// How lit the view, its edges and the bars beside it (or above and below it)
// are in one frame. Sides without a bar count as dark.
struct Placement {
    double view = 0, leftEdge = 0, rightEdge = 0, topEdge = 0, bottomEdge = 0;
    double leftBar = 0, rightBar = 0, topBar = 0, bottomBar = 0;

    // The picture fills the view to its edges and nothing shows beside it.
    // The kit's start-up frames light the whole window for a moment, so a
    // lit middle alone does not mean the picture shows. A paused picture is
    // dimmed: fewer of its pixels are lit.
    bool BetweenBars(bool dimmed = false) const {
        const double middle = dimmed ? 0.4 : 0.9, edge = dimmed ? 0.3 : 0.5;
        return view > middle && leftEdge > edge && rightEdge > edge && topEdge > edge &&
               bottomEdge > edge && leftBar == 0.0 && rightBar == 0.0 && topBar == 0.0 &&
               bottomBar == 0.0;
    }
};

std::ostream& operator<<(std::ostream& out, const Placement& p) {
    return out << "lit: view " << p.view << ", its edges " << p.leftEdge << ", " << p.rightEdge
               << ", " << p.topEdge << " and " << p.bottomEdge << " (left, right, top, bottom)"
               << ", the bars " << p.leftBar << ", " << p.rightBar << ", " << p.topBar << " and "
               << p.bottomBar;
}

// The 800x600 view as PlaceView puts it in a window of w x h whose top-left
// is at (x, y) on the screen, judged in one grab.
Placement Judge(const Screen& screen, int x, int y, int w, int h) {
    const ol::ViewRect v = ol::PlaceView(800, 600, w, h);
    const int vx = x + v.x, vy = y + v.y;
    auto lit = [&](int bx, int by, int bw, int bh) {
        return bw > 0 && bh > 0 ? screen.LitShare(bx, by, bw, bh) : 0.0;
    };
    Placement p;
    p.view = lit(vx, vy, v.width, v.height);
    p.leftEdge = lit(vx, vy, 4, v.height);
    p.rightEdge = lit(vx + v.width - 4, vy, 4, v.height);
    p.topEdge = lit(vx, vy, v.width, 4);
    p.bottomEdge = lit(vx, vy + v.height - 4, v.width, 4);
    p.leftBar = lit(x, y, v.x, h);
    p.rightBar = lit(vx + v.width, y, x + w - vx - v.width, h);
    p.topBar = lit(x, y, w, v.y);
    p.bottomBar = lit(x, vy + v.height, w, y + h - vy - v.height);
    return p;
}

class OnALargeDesktop : public ::testing::Test {
protected:
    static constexpr int kW = 2560, kH = 1440;

    void SetUp() override {
        ASSERT_TRUE(server.Ok()) << "Xvfb did not start";
        ASSERT_NE(x, nullptr);
        // A window that went (the game's, as it ends) is no reason to end the test.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        manager = std::make_unique<Helper>(std::vector<std::string>{"openbox"}, server.display);
        ASSERT_TRUE(qvtest::WaitFor(10.0, [&] { return ManagerRuns(x); })) << "no openbox";
        game.display = server.display;
    }
    void TearDown() override {
        game.Kill();
        manager.reset();
        if (x != nullptr) XCloseDisplay(x);
    }

    // Starts the game and waits until its window has the size wanted.
    void Open(const std::vector<std::string>& args, int w, int h) {
        ASSERT_TRUE(game.Start(args));
        ASSERT_NE(game.FindWindow(), 0u) << "no window; stderr:\n" << game.Stderr();
        qvtest::XConnection look(server.display);
        qvtest::WaitFor(5.0, [&] { return look.Size(game.window) == std::make_pair(w, h); });
        ASSERT_EQ(look.Size(game.window), std::make_pair(w, h)) << game.Stderr();
    }

    // Starts a run recording to file and waits until its window shows the
    // view at 800x600.
    void StartRecording(const std::string& file) {
        ASSERT_TRUE(game.Start({"record", file}, qvtest::kDemo));
        ASSERT_NE(game.FindWindow(), 0u) << "no window; stderr:\n" << game.Stderr();
        ASSERT_TRUE(ShowsTheView(800, 600));
    }

    // Escape is held until the game has seen it and ended.
    void QuitCleanly() {
        ASSERT_TRUE(game.KeyDown("Escape"));
        EXPECT_EQ(game.WaitExit(), 0) << game.Stderr();
        game.KeyUp("Escape");
        EXPECT_EQ(game.Stderr(), "");
    }

    // Waits up to 10 s for the view to show between black bars, filling the
    // whole monitor.
    ::testing::AssertionResult ShowsBetweenBars() { return ShowsTheView(kW, kH); }

    // Waits up to 10 s for the game's window to have the size w x h and show
    // the view filling it, aspect kept, between black bars.
    ::testing::AssertionResult ShowsTheView(int w, int h, bool paused = false) {
        Placement seen;
        std::pair<int, int> size;
        const bool shown = qvtest::WaitFor(10.0, [&] {
            if (!game.Running()) return false;
            const auto [ox, oy] = WindowOnRoot();
            size = qvtest::XConnection(server.display).Size(game.window);
            if (size != std::make_pair(w, h) || ox < 0 || oy < 0 || ox + w > kW || oy + h > kH)
                return false;
            const Screen screen(x, kW, kH);
            seen = Judge(screen, ox, oy, w, h);
            return seen.BetweenBars(paused);
        });
        if (shown) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << (game.Running() ? "" : "the game ended; ")
                                             << "window " << size.first << "x" << size.second
                                             << ", " << seen << "; stderr:\n"
                                             << game.Stderr();
    }

    // A chord as a player plays it: every key down in turn, then up again,
    // once the window manager has given the game the focus (it moves it
    // around as the game's window goes full screen and back).
    void Press(const std::vector<std::string>& keys) {
        const qvtest::XConnection look(server.display);
        ASSERT_TRUE(qvtest::WaitFor(10.0, [&] { return look.HasFocus(game.window); }));
        for (const std::string& k : keys) ASSERT_TRUE(game.KeyDown(k));
        for (auto k = keys.rbegin(); k != keys.rend(); ++k) ASSERT_TRUE(game.KeyUp(*k));
    }

    // Waits until the run recording to file has seen the pointer in the view
    // pixel under the place where the server says the pointer stands in the
    // game's window of size w x h: asked again each time, as a pointer just
    // put somewhere may still be on its way.
    ::testing::AssertionResult SeesThePointerWhereItStands(const std::string& file, int w, int h) {
        ol::ViewPoint standing;
        DemoFrame last;
        if (qvtest::WaitFor(10.0, [&] {
                const std::vector<DemoFrame> so = qvtest::RecordedSoFar(file + ".part");
                const auto [wx, wy] = PointerIn(game.window);
                standing = ol::WindowToView(ol::PlaceView(800, 600, w, h), 800, 600, wx, wy);
                if (so.empty()) return false;
                last = so.back();
                return last.input.mouseX == standing.x && last.input.mouseY == standing.y;
            }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the pointer stands over " << standing.x << "," << standing.y
               << " and the run sees it at " << last.input.mouseX << "," << last.input.mouseY;
    }

    // Where the server says the pointer stands, in the pixels of window w.
    std::pair<int, int> PointerIn(Window w) const {
        Window root = None, child = None;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned int buttons = 0;
        XQueryPointer(x, w, &root, &child, &rx, &ry, &wx, &wy, &buttons);
        return {wx, wy};
    }

    // Where the game's window stands on the monitor.
    std::pair<int, int> WindowOnRoot() const {
        int ox = 0, oy = 0;
        Window child = None;
        XTranslateCoordinates(x, game.window, DefaultRootWindow(x), 0, 0, &ox, &oy, &child);
        return {ox, oy};
    }

    qvtest::OwnXServer server{"2560x1440x24"};
    Display* x = server.Ok() ? XOpenDisplay(server.display.c_str()) : nullptr;
    std::unique_ptr<Helper> manager;
    GameProcess game;
};

TEST_F(OnALargeDesktop, FullScreenCoversTheMonitorWithTheViewBetweenBlackBars) {
    Open({"-f"}, kW, kH);
    EXPECT_TRUE(ShowsBetweenBars());
    QuitCleanly();
}

TEST_F(OnALargeDesktop, ScaleTwoOpensAWindowTwiceTheView) {
    Open({"-scale", "2"}, 1600, 1200);
    QuitCleanly();
}

// The run sees the pointer in view pixels, wherever it is on the monitor; a
// recording keeps what the run saw, frame by frame.
TEST_F(OnALargeDesktop, ThePointerReachesTheRunInViewPixelsAndBarsClampIt) {
    const qvtest::TempDir folder("qv_desktop_pointer");
    ASSERT_TRUE(folder.Ok());
    const std::string file = (folder / "pointer.qvd").string();
    ASSERT_TRUE(game.Start({"record", file, "-f"}, qvtest::kDemo));
    ASSERT_NE(game.FindWindow(), 0u) << "no window; stderr:\n" << game.Stderr();
    qvtest::XConnection look(server.display);
    ASSERT_TRUE(
        qvtest::WaitFor(5.0, [&] { return look.Size(game.window) == std::make_pair(kW, kH); }));
    // Frames run once the picture shows.
    ASSERT_TRUE(ShowsBetweenBars());
    // The monitor's centre, a point over the left bar and its bottom-right corner.
    const qvtest::RecordingWatch recording(file);
    for (auto [px, py] : {std::pair{1280, 720}, std::pair{10, 700}, std::pair{kW - 1, kH - 1}}) {
        ASSERT_TRUE(game.Point(px, py));
        ASSERT_TRUE(recording.Played(20));
    }
    QuitCleanly();
    Demo recorded;
    std::string error;
    ASSERT_TRUE(ReadDemo(file, recorded, error)) << error;
    std::set<std::pair<int, int>> seen;
    for (const DemoFrame& f : recorded.frames) seen.insert({f.input.mouseX, f.input.mouseY});
    EXPECT_EQ(seen.count({400, 300}), 1u) << "the centre";
    EXPECT_EQ(seen.count({0, 291}), 1u) << "over the left bar: 700 / 2.4 rows down";
    EXPECT_EQ(seen.count({799, 599}), 1u) << "the corner";
    for (const auto& [vx, vy] : seen) {
        EXPECT_TRUE(vx >= 0 && vx < 800 && vy >= 0 && vy < 600) << vx << "," << vy;
    }
}

// Full screen comes and goes under the player's hand, playing (F11) or paused
// (Alt+Enter): the run is neither paused nor resumed nor ended by it, and the
// pointer reaches the run in view pixels wherever the view stands at the time.
// A ship left alone does not last long, so the second toggle comes paused.
TEST_F(OnALargeDesktop, F11AndAltEnterEachToggleFullScreenWhileTheRunGoesOn) {
    const qvtest::TempDir folder("qv_desktop_toggle");
    ASSERT_TRUE(folder.Ok());
    const std::string file = (folder / "toggle.qvd").string();
    ASSERT_NO_FATAL_FAILURE(StartRecording(file));
    // Waits until the run has seen the pointer at the view pixel (vx, vy).
    auto pointerReaches = [&](int wx, int wy, int vx, int vy) -> ::testing::AssertionResult {
        EXPECT_TRUE(game.Point(wx, wy));
        DemoFrame last;
        if (qvtest::WaitFor(10.0, [&] {
                for (const DemoFrame& f : qvtest::RecordedSoFar(file + ".part")) {
                    if (f.input.mouseX == vx && f.input.mouseY == vy) return true;
                    last = f;
                }
                return false;
            }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the run saw the pointer last at "
                                             << last.input.mouseX << "," << last.input.mouseY;
    };
    const std::vector<std::vector<std::string>> toggles = {{"F11"}, {"alt", "Return"}};
    for (const auto& keys : toggles) {
        SCOPED_TRACE(keys.back());
        if (keys.size() > 1) {
            Press({"p"});
            ASSERT_TRUE(qvtest::WaitFor(10.0, [&] {
                const std::vector<DemoFrame> so = qvtest::RecordedSoFar(file + ".part");
                return !so.empty() && so.back().input.paused;
            }));
        }
        const bool paused = keys.size() > 1;
        Press(keys);
        ASSERT_TRUE(ShowsTheView(kW, kH, paused));
        // 700 / 2.4 rows down, over the left bar.
        EXPECT_TRUE(pointerReaches(10, 700, 0, 291));
        Press(keys);
        ASSERT_TRUE(ShowsTheView(800, 600, paused));
        EXPECT_TRUE(pointerReaches(799, 599, 799, 599));
        EXPECT_TRUE(pointerReaches(400, 300, 400, 300));
    }
    QuitCleanly();
    Demo recorded;
    std::string error;
    ASSERT_TRUE(ReadDemo(file, recorded, error)) << error;
    // Playing, then paused once for good.
    size_t changes = 0;
    for (size_t i = 1; i < recorded.frames.size(); ++i)
        changes += recorded.frames[i].input.paused != recorded.frames[i - 1].input.paused;
    ASSERT_FALSE(recorded.frames.empty());
    EXPECT_FALSE(recorded.frames.front().input.paused);
    EXPECT_TRUE(recorded.frames.back().input.paused);
    EXPECT_EQ(changes, 1u) << "of " << recorded.frames.size() << " frames";
}

// The window goes full screen and back under a pointer that does not move:
// the server tells of no motion then, and the run sees the pointer where it
// stands on the view as now placed, not where it stood on the old placement.
TEST_F(OnALargeDesktop, APointerLeftStillIsSeenWhereItStandsAfterEachToggle) {
    const qvtest::TempDir folder("qv_desktop_still");
    ASSERT_TRUE(folder.Ok());
    const std::string file = (folder / "still.qvd").string();
    ASSERT_NO_FATAL_FAILURE(StartRecording(file));
    const auto [ox, oy] = WindowOnRoot();
    Press({"p"});
    ASSERT_TRUE(game.Point(200, 150));
    ASSERT_TRUE(SeesThePointerWhereItStands(file, 800, 600));

    Press({"F11"});
    ASSERT_TRUE(ShowsTheView(kW, kH, true));
    EXPECT_TRUE(SeesThePointerWhereItStands(file, kW, kH));

    // Put over the spot where the window will stand again, and left there.
    ASSERT_TRUE(game.Point(ox + 600, oy + 450));
    ASSERT_TRUE(SeesThePointerWhereItStands(file, kW, kH));
    Press({"F11"});
    ASSERT_TRUE(ShowsTheView(800, 600, true));
    const auto [nx, ny] = WindowOnRoot();
    ASSERT_TRUE(nx < ox + 600 && ox + 600 < nx + 800 && ny < oy + 450 && oy + 450 < ny + 600)
        << "the window came back at " << nx << "," << ny << ", away from the pointer";
    EXPECT_TRUE(SeesThePointerWhereItStands(file, 800, 600));
    QuitCleanly();
}

// The window opens under a pointer the player leaves alone: the game moves
// no pointer, then or later (the input library's start-up bookkeeping warps
// it to its own idea of where it is), and the run sees it where it stands.
TEST_F(OnALargeDesktop, APointerTheWindowOpensUnderStaysWhereThePlayerLeftIt) {
    const qvtest::TempDir folder("qv_desktop_left");
    ASSERT_TRUE(folder.Ok());
    const std::string file = (folder / "left.qvd").string();
    auto onRoot = [&] { return PointerIn(DefaultRootWindow(x)); };
    // The screen's middle, where the window manager opens the window.
    const std::pair<int, int> left{kW / 2, kH / 2};
    ASSERT_TRUE(qvtest::Xdo("mousemove " + std::to_string(left.first) + " " +
                                std::to_string(left.second),
                            server.display));
    ASSERT_TRUE(qvtest::WaitFor(5.0, [&] { return onRoot() == left; }));
    ASSERT_NO_FATAL_FAILURE(StartRecording(file));
    const auto [ox, oy] = WindowOnRoot();
    ASSERT_TRUE(left.first >= ox && left.first < ox + 800 && left.second >= oy &&
                left.second < oy + 600)
        << "the window opened at " << ox << "," << oy << ", away from the pointer";
    // 120 frames of play, long past the bookkeeping's end (a quarter second).
    const qvtest::RecordingWatch recording(file);
    ASSERT_TRUE(recording.Played(120));
    EXPECT_EQ(onRoot(), left);
    EXPECT_TRUE(SeesThePointerWhereItStands(file, 800, 600));
    QuitCleanly();
}

// Whatever size the window is given, the whole view shows in it, scaled and
// centred between black bars.
TEST_F(OnALargeDesktop, AResizedWindowShowsTheWholeViewFillingIt) {
    Open({}, 800, 600);
    ASSERT_TRUE(ShowsTheView(800, 600));
    const std::pair<int, int> sizes[] = {{1200, 900}, {1000, 900}, {1400, 700}, {600, 450}};
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        ASSERT_TRUE(qvtest::Xdo("windowsize " + std::to_string(game.window) + " " +
                                    std::to_string(w) + " " + std::to_string(h),
                                server.display));
        EXPECT_TRUE(ShowsTheView(w, h));
    }
    // Too small a size gives way to the least the game asks for.
    ASSERT_TRUE(qvtest::Xdo("windowsize " + std::to_string(game.window) + " 200 150",
                            server.display));
    EXPECT_TRUE(ShowsTheView(400, 300));
    // The window manager's maximise.
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = game.window;
    e.xclient.message_type = XInternAtom(x, "_NET_WM_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 1;
    e.xclient.data.l[1] = static_cast<long>(XInternAtom(x, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    e.xclient.data.l[2] = static_cast<long>(XInternAtom(x, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    e.xclient.data.l[3] = 1;
    XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &e);
    XSync(x, False);
    qvtest::XConnection look(server.display);
    ASSERT_TRUE(qvtest::WaitFor(10.0, [&] { return look.Size(game.window).first == kW; }))
        << look.Size(game.window).first;
    const auto [w, h] = look.Size(game.window);
    EXPECT_TRUE(ShowsTheView(w, h));
    QuitCleanly();
}

// A played demo's world does not depend on how a window shows it. The
// committed one, cut to its first 150 frames to spare the software renderer.
TEST_F(OnALargeDesktop, ADemoReplaysAlikeHeadlessScaledAndFullScreen) {
    Demo played;
    std::string error;
    ASSERT_TRUE(ReadDemo(QV_TEST_DEMOS "/played.qvd", played, error)) << error;
    ASSERT_GT(played.frames.size(), 150u);
    const qvtest::TempDir folder("qv_desktop_demo");
    ASSERT_TRUE(folder.Ok());
    const std::string demo = (folder / "cut.qvd").string();
    DemoWriter writer;
    ASSERT_TRUE(writer.Open(demo, played.header, error)) << error;
    for (size_t i = 0; i < 150; ++i) writer.Add(played.frames[i]);
    ASSERT_TRUE(writer.Finish(error)) << error;

    auto digest = [&](const std::vector<std::string>& how) {
        GameProcess run;
        run.display = server.display;
        std::vector<std::string> args = {"time", demo};
        args.insert(args.end(), how.begin(), how.end());
        if (!run.Start(args, qvtest::kDemo)) return std::string();
        EXPECT_EQ(run.WaitExit(300.0), 0) << run.Stderr();
        EXPECT_EQ(run.Stderr(), "");
        return DigestOf(run.Stdout());
    };
    const std::string headless = digest({"--headless"});
    ASSERT_FALSE(headless.empty());
    EXPECT_EQ(digest({"-scale", "2"}), headless);
    EXPECT_EQ(digest({"-f"}), headless);
}

}  // namespace
