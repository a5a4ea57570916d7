// The pause in the real game, played through its window: P stops the world
// and P again resumes it; a focus change to another X window pauses and
// coming back does not resume. Judged by replaying the recorded demo frame by
// frame: paused frames change nothing, even with keys and the button held,
// and without its paused frames the demo ends in the same world.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "demo/demofile.h"
#include "demo/digest.h"
#include "demo/world_run.h"
#include "ol/core/FpsWindow.h"
#include "player/player.h"
#include "player/weapon.h"
#include "shell/frame.h"
#include "shell/startup.h"
#include "window/game_process.h"
#include "window/recorded_so_far.h"
#include "window/screen_once.h"
#include "temp_dir.h"
#include "world/world.h"

namespace {

namespace fs = std::filesystem;
using qvtest::DigestOf;
using qvtest::GameProcess;
using qvtest::kDemo;

std::string ReplayDigest(const std::vector<std::string>& args) {
    GameProcess run;
    if (!run.Start(args, kDemo)) return "";
    EXPECT_EQ(run.WaitExit(300.0), 0) << run.Stderr();
    return DigestOf(run.Stdout());
}

// A small top-level window of another client, to take the focus away.
class OtherWindow {
public:
    OtherWindow() : display(XOpenDisplay(nullptr)) {
        if (display == nullptr) return;
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, 120, 80, 0, 0,
                                     0xffffff);
        XSelectInput(display, window, StructureNotifyMask);
        XMapWindow(display, window);
        XEvent e;
        do XNextEvent(display, &e);
        while (e.type != MapNotify);
    }
    ~OtherWindow() {
        if (display == nullptr) return;
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;

    bool TakeFocus() {
        if (display == nullptr) return false;
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XSync(display, False);
        Window focused = 0;
        int revert = 0;
        XGetInputFocus(display, &focused, &revert);
        return focused == window;
    }

private:
    Display* display;
    Window window = 0;
};

// Stretches of consecutive paused frames, as [first, last] indices.
std::vector<std::pair<size_t, size_t>> PausedStretches(const std::vector<DemoFrame>& frames) {
    std::vector<std::pair<size_t, size_t>> stretches;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (!frames[i].input.paused) continue;
        if (i == 0 || !frames[i - 1].input.paused)
            stretches.push_back({i, i});
        else
            stretches.back().second = i;
    }
    return stretches;
}

// The recording as runs of alike frames, e.g. "40 play, 25 paused P D click,
// ...", for a failure to show what the game saw.
std::string Timeline(const std::vector<DemoFrame>& frames) {
    std::ostringstream out;
    std::string last;
    int run = 0;
    auto flush = [&] {
        if (run > 0) out << run << ' ' << last << ", ";
    };
    for (const DemoFrame& f : frames) {
        std::string now = f.input.paused ? "paused" : "play";
        if (f.input.Held(IK_PAUSE)) now += " P";
        if (f.input.Held(IK_D)) now += " D";
        if (f.input.buttons & 1) now += " click";
        if (now != last) {
            flush();
            last = now;
            run = 0;
        }
        ++run;
    }
    flush();
    return out.str();
}

// The world after a frame: the digest, and the clocks it leaves out.
struct WorldNow {
    std::string digest;
    std::vector<float> clocks;
    bool operator==(const WorldNow& o) const { return digest == o.digest && clocks == o.clocks; }
};

WorldNow Look(const LoopState& loop) {
    WorldNow now{WorldDigest(), {loop.spawnClock, loop.bonusTimer, mAngle}};
    if (P1 != nullptr) {
        now.clocks.insert(now.clocks.end(), {P1->vx, P1->vy, P1->glow, P1->aimAngle});
        if (P1->weapon != nullptr) now.clocks.push_back(P1->weapon->cooldown);
    }
    return now;
}

class PauseInAWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (e.g. Xvfb)";
        ASSERT_TRUE(temp.Ok());
        dir = temp.Path();
        file = (dir / "paused.qvd").string();
    }
    void TearDown() override { Exit(); }

    template <class Test>
    bool WaitForFrame(Test test) {
        return qvtest::RecordingWatch(file).WaitForFrame(test);
    }
    // Lets the game play n more frames.
    bool Play(size_t n) { return qvtest::RecordingWatch(file).Played(n); }
    // Holds P until a frame has seen it, then lets go until one has seen that.
    bool PressP(GameProcess& game) {
        return game.KeyDown("p") &&
               WaitForFrame([](const InputSnapshot& in) { return in.Held(IK_PAUSE); }) &&
               game.KeyUp("p") &&
               WaitForFrame([](const InputSnapshot& in) { return !in.Held(IK_PAUSE); });
    }

    // Replays frames in this process's window from the header's seed,
    // returning the world after each frame.
    std::vector<WorldNow> Replay(const DemoHeader& header, const std::vector<DemoFrame>& frames) {
        EXPECT_TRUE(EnsureScreen());
        ScreenW = header.width;
        ScreenH = header.height;
        RestartRun(header.seed);
        return StatesAfterEachFrame(frames, Look);
    }

    qvtest::TempDir temp{"qv_pause_e2e"};
    fs::path dir;
    std::string file;
};

TEST_F(PauseInAWindow, PAndALostFocusStopTheWorldAndPlayResumesExactly) {
    constexpr size_t kFrames = 20;
    GameProcess game;
    ASSERT_TRUE(game.Start({"record", file}, kDemo));
    ASSERT_NE(game.FindWindow(), 0u) << "no window; stderr:\n" << game.Stderr();
    // Input only once the game plays: a button pressed while it still starts
    // up can be lost.
    ASSERT_TRUE(Play(1));
    ASSERT_TRUE(game.Point(600, 300));
    // Flying right and firing, then P: held keys and button change nothing.
    // Nothing moves before the frame counter's first window has given a rate.
    ASSERT_TRUE(game.KeyDown("d"));
    ASSERT_TRUE(game.ButtonDown(1));
    ASSERT_TRUE(WaitForFrame(
        [](const InputSnapshot& in) { return in.Held(IK_D) && (in.buttons & 1) != 0; }))
        << "D and the button were never seen held";
    ASSERT_TRUE(Play(ol::kFpsMaxWindow + kFrames));
    ASSERT_TRUE(PressP(game));
    ASSERT_TRUE(Play(kFrames));
    ASSERT_TRUE(PressP(game));
    ASSERT_TRUE(Play(kFrames));
    game.KeyUp("d");
    game.ButtonUp(1);
    ASSERT_TRUE(WaitForFrame([](const InputSnapshot& in) { return in.keys == 0 && in.buttons == 0; }));
    // Another window takes the focus; coming back does not resume, P does.
    {
        OtherWindow other;
        ASSERT_TRUE(other.TakeFocus());
        ASSERT_TRUE(WaitForFrame([](const InputSnapshot& in) { return in.paused; }));
        ASSERT_TRUE(game.Point(600, 300));
        ASSERT_TRUE(Play(kFrames));
        ASSERT_TRUE(PressP(game));
        ASSERT_TRUE(Play(kFrames));
    }
    ASSERT_TRUE(game.Point(600, 300));
    ASSERT_TRUE(game.KeyDown("Escape"));
    ASSERT_EQ(game.WaitExit(), 0) << game.Stderr();
    game.KeyUp("Escape");
    const std::string recorded = DigestOf(game.Stdout());
    ASSERT_FALSE(recorded.empty()) << game.Stdout();

    Demo demo;
    std::string error;
    ASSERT_TRUE(ReadDemo(file, demo, error)) << error;
    const auto stretches = PausedStretches(demo.frames);
    SCOPED_TRACE(Timeline(demo.frames));
    ASSERT_EQ(stretches.size(), 2u);
    const DemoFrame& byKey = demo.frames[stretches[0].first];
    const DemoFrame& byFocus = demo.frames[stretches[1].first];
    // The first began with P, with D and the button still held; the second
    // with no key at all (the focus went) and lasted until P.
    EXPECT_TRUE(byKey.input.Held(IK_PAUSE));
    EXPECT_TRUE(byKey.input.Held(IK_D));
    EXPECT_EQ(byKey.input.buttons & 1, 1);
    EXPECT_FALSE(byFocus.input.Held(IK_PAUSE));
    EXPECT_TRUE(demo.frames[stretches[1].second + 1].input.Held(IK_PAUSE));
    for (const auto& s : stretches) EXPECT_GE(s.second - s.first, 10u) << s.first;
    size_t heldWhilePaused = 0;
    for (size_t i = stretches[0].first; i <= stretches[0].second; ++i)
        heldWhilePaused += demo.frames[i].input.Held(IK_D) && (demo.frames[i].input.buttons & 1);
    EXPECT_GE(heldWhilePaused, 10u);

    // Frame by frame: nothing changes while paused, and the world moves
    // again once the first pause ends.
    const std::vector<WorldNow> worlds = Replay(demo.header, demo.frames);
    ASSERT_EQ(worlds.size(), demo.frames.size());
    for (const auto& s : stretches) {
        ASSERT_GT(s.first, 0u);
        for (size_t i = s.first; i <= s.second; ++i)
            EXPECT_EQ(worlds[i], worlds[s.first - 1]) << "paused frame " << i + 1;
    }
    // (Not on the very next frame: on a slow machine the frame counter may
    // not have measured a rate yet, and until it has nothing moves.)
    bool movedAgain = false;
    for (size_t i = stretches[0].second + 1; i < stretches[1].first; ++i)
        movedAgain = movedAgain || worlds[i].digest != worlds[stretches[0].second].digest;
    EXPECT_TRUE(movedAgain);
    EXPECT_EQ(worlds.back().digest, recorded);

    // Without its paused frames the demo ends in the very same world.
    std::vector<DemoFrame> unpaused;
    for (const DemoFrame& f : demo.frames)
        if (!f.input.paused) unpaused.push_back(f);
    EXPECT_EQ(Replay(demo.header, unpaused).back().digest, recorded);

    // And the demo program replays it alike, without a window and in one.
    EXPECT_EQ(ReplayDigest({"play", file, "--headless"}), recorded);
    EXPECT_EQ(ReplayDigest({"play", file}), recorded);
}

}  // namespace
