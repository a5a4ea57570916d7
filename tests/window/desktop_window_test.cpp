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
#include "window/game_process.h"
#include "window/own_x_server.h"
#include "window/recorded_so_far.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using qvtest::DigestOf;
using qvtest::GameProcess;

// A child program on the given display, ended (SIGTERM, then reaped) with the test.
class Helper {
public:
    Helper(const std::vector<std::string>& args, const std::string& display) {
        pid = fork();
        if (pid == 0) {
            setenv("DISPLAY", display.c_str(), 1);
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) {
                dup2(null, 1);
                dup2(null, 2);
            }
            std::vector<char*> argv;
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
    }
    ~Helper() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

private:
    pid_t pid = -1;
};

// True once an EWMH window manager has announced itself on the root window.
bool ManagerRuns(Display* d) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    const bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &after, &data) == Success &&
                       count == 1;
    if (data != nullptr) XFree(data);
    return found;
}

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

// How lit the view, its edge columns and the bars beside it are in one frame.
// 800x600 scaled 2.4 times is 1920x1440: 320 pixels left over on each side.
struct Placement {
    double view = 0, leftEdge = 0, rightEdge = 0, leftBar = 0, rightBar = 0;

    // The picture fills the view to its edge columns and nothing shows beside
    // it. The kit's start-up frames light the whole window for a moment, so a
    // lit middle alone does not mean the picture shows.
    bool BetweenBars() const {
        return view > 0.9 && leftEdge > 0.5 && rightEdge > 0.5 && leftBar == 0.0 && rightBar == 0.0;
    }
};

std::ostream& operator<<(std::ostream& out, const Placement& p) {
    return out << "lit: view " << p.view << ", its edge columns " << p.leftEdge << " and "
               << p.rightEdge << ", the bars " << p.leftBar << " and " << p.rightBar;
}

class OnALargeDesktop : public ::testing::Test {
protected:
    static constexpr int kW = 2560, kH = 1440;

    void SetUp() override {
        ASSERT_TRUE(server.Ok()) << "Xvfb did not start";
        ASSERT_NE(x, nullptr);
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

    // Escape is held until the game has seen it and ended.
    void QuitCleanly() {
        ASSERT_TRUE(game.KeyDown("Escape"));
        EXPECT_EQ(game.WaitExit(), 0) << game.Stderr();
        game.KeyUp("Escape");
        EXPECT_EQ(game.Stderr(), "");
    }

    // Waits up to 10 s for the view to show between black bars.
    ::testing::AssertionResult ShowsBetweenBars() {
        Placement seen;
        const bool shown = qvtest::WaitFor(10.0, [&] {
            const Screen screen(x, kW, kH);
            seen = {screen.LitShare(320, 0, 1920, kH), screen.LitShare(320, 0, 4, kH),
                    screen.LitShare(kW - 324, 0, 4, kH), screen.LitShare(0, 0, 320, kH),
                    screen.LitShare(kW - 320, 0, 320, kH)};
            return seen.BetweenBars();
        });
        if (shown) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << seen << "; stderr:\n" << game.Stderr();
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
