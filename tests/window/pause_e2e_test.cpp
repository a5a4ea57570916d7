// The pause in the real game, played through its window: P stops the world
// and P again resumes it; a focus change to another X window pauses and
// coming back does not resume. Judged by replaying the recorded demo frame by
// frame: paused frames change nothing, even with keys and the button held,
// and without its paused frames the demo ends in the same world. And judged
// by what the window shows: a paused picture after a scroll is whole, and
// play shows again once it resumes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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
#include "window/other_window.h"
#include "window/recorded_so_far.h"
#include "window/screen_once.h"
#include "temp_dir.h"
#include "world/world.h"

namespace {

namespace fs = std::filesystem;
using qvtest::DigestOf;
using qvtest::GameProcess;
using qvtest::kDemo;
using qvtest::OtherWindow;
using qvtest::RecordedSoFar;

std::string ReplayDigest(const std::vector<std::string>& args) {
    GameProcess run;
    if (!run.Start(args, kDemo)) return "";
    EXPECT_EQ(run.WaitExit(300.0), 0) << run.Stderr();
    return DigestOf(run.Stdout());
}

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

// Kept apart from the other window tests' helpers, which a unity build puts
// in the same file.
namespace paused_picture {

constexpr int kViewW = 800, kViewH = 600;

// The game window's picture as the player sees it, grabbed in one request.
class Picture {
public:
    Picture(const qvtest::XConnection& x, Window window) {
        const auto [w, h] = x.Size(window);
        XImage* image = w > 0 ? XGetImage(x.Raw(), window, 0, 0, static_cast<unsigned>(w),
                                          static_cast<unsigned>(h), AllPlanes, ZPixmap)
                              : nullptr;
        if (image == nullptr) return;
        width = w;
        height = h;
        rgb.resize(static_cast<size_t>(w) * h * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                unsigned char* out = &rgb[(static_cast<size_t>(y) * w + x) * 3];
                out[0] = p >> 16 & 0xFF;
                out[1] = p >> 8 & 0xFF;
                out[2] = p & 0xFF;
            }
        XDestroyImage(image);
    }

    bool Ok() const { return width > 0; }
    const unsigned char* At(int x, int y) const {
        return &rgb[(static_cast<size_t>(y) * width + x) * 3];
    }
    // Text and the HUD are white; under the pause's dim nothing of the world is.
    bool White(int x, int y) const {
        const unsigned char* p = At(x, y);
        return p[0] >= 180 && p[1] >= 180 && p[2] >= 180;
    }
    // The cursor's glow is light green.
    bool Green(int x, int y) const {
        const unsigned char* p = At(x, y);
        return p[1] >= 150 && p[1] >= p[0] + 40 && p[1] >= p[2] + 40;
    }
    double Light(int x, int y) const {
        const unsigned char* p = At(x, y);
        return (p[0] + p[1] + p[2]) / 3.0;
    }

    int width = 0, height = 0;

private:
    std::vector<unsigned char> rgb;
};

struct Box {
    int x0, y0, x1, y1;  // up to but not including (x1, y1)
    bool Holds(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

Box Around(int x, int y, int half) { return {x - half, y - half, x + half + 1, y + half + 1}; }

// Pixels of box passing test.
template <class Test>
int Count(const Picture& p, const Box& box, Test test) {
    int n = 0;
    for (int y = std::max(box.y0, 0); y < std::min(box.y1, p.height); ++y)
        for (int x = std::max(box.x0, 0); x < std::min(box.x1, p.width); ++x) n += test(x, y);
    return n;
}

}  // namespace paused_picture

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
    ASSERT_TRUE(WaitForFrame([](const InputSnapshot& in) {
        return in.Held(IK_D) && (in.buttons & 1) != 0;
    })) << "D and the button were never seen held";
    ASSERT_TRUE(Play(ol::kFpsMaxWindow + kFrames));
    ASSERT_TRUE(PressP(game));
    ASSERT_TRUE(Play(kFrames));
    ASSERT_TRUE(PressP(game));
    ASSERT_TRUE(Play(kFrames));
    game.KeyUp("d");
    game.ButtonUp(1);
    ASSERT_TRUE(
        WaitForFrame([](const InputSnapshot& in) { return in.keys == 0 && in.buttons == 0; }));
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

// After a scroll right and down, a pause of a few seconds and a move of the
// pointer, the paused picture is whole: the world dimmed all over, the HUD,
// "Paused" and the cursor where the pointer now is; once resumed, the world
// shows undimmed and moving.
TEST_F(PauseInAWindow, AfterAScrollThePausedPictureIsWholeAndPlayShowsOnResuming) {
    using namespace paused_picture;
    constexpr int kFirstX = 650, kFirstY = 150;  // the pointer before the pause
    constexpr int kLastX = 150, kLastY = 460;    // and where it goes while paused
    GameProcess game;
    ASSERT_TRUE(game.Start({"record", file}, kDemo));
    const Window window = game.FindWindow();
    ASSERT_NE(window, 0u) << "no window; stderr:\n" << game.Stderr();
    qvtest::XConnection x;
    ASSERT_TRUE(x.Ok());
    ASSERT_TRUE(Play(1));
    ASSERT_TRUE(game.Point(kFirstX, kFirstY));
    ASSERT_TRUE(game.KeyDown("d"));
    ASSERT_TRUE(game.KeyDown("s"));
    ASSERT_TRUE(WaitForFrame([](const InputSnapshot& in) {
        return in.Held(IK_D) && in.Held(IK_S);
    })) << "D and S were never seen held";
    ASSERT_TRUE(Play(ol::kFpsMaxWindow + 85));
    game.KeyUp("d");
    game.KeyUp("s");
    ASSERT_TRUE(WaitForFrame([](const InputSnapshot& in) { return in.keys == 0; }));
    ASSERT_TRUE(Play(85));  // the ship brakes to a halt; the camera stands
    ASSERT_TRUE(PressP(game));
    ASSERT_TRUE(Play(100));  // a few seconds paused: the picture is drawn only now and then
    ASSERT_TRUE(game.Point(kLastX, kLastY));
    ASSERT_TRUE(WaitForFrame([](const InputSnapshot& in) {
        return in.paused && in.mouseX == kLastX && in.mouseY == kLastY;
    }));
    ASSERT_TRUE(Play(2));
    const Picture paused(x, window);
    ASSERT_TRUE(PressP(game));
    ASSERT_TRUE(WaitForFrame([](const InputSnapshot& in) { return !in.paused; }));
    ASSERT_TRUE(Play(3));
    const Picture resumed(x, window);
    ASSERT_TRUE(Play(40));
    const Picture later(x, window);
    ASSERT_TRUE(game.KeyDown("Escape"));
    ASSERT_EQ(game.WaitExit(), 0) << game.Stderr();
    game.KeyUp("Escape");
    ASSERT_TRUE(paused.Ok() && resumed.Ok() && later.Ok());
    ASSERT_EQ(paused.width, kViewW);
    ASSERT_EQ(paused.height, kViewH);

    // The run did scroll before the pause.
    Demo demo;
    std::string error;
    ASSERT_TRUE(ReadDemo(file, demo, error)) << error;
    SCOPED_TRACE(Timeline(demo.frames));
    const auto stretches = PausedStretches(demo.frames);
    ASSERT_EQ(stretches.size(), 1u);
    EnsureScreen();
    ScreenW = demo.header.width;
    ScreenH = demo.header.height;
    RestartRun(demo.header.seed);
    const std::vector<DemoFrame> beforePause(demo.frames.begin(),
                                             demo.frames.begin() + stretches[0].first);
    StatesAfterEachFrame(beforePause, [](const LoopState&) { return 0; });
    EXPECT_GT(CamX, 10.0f);
    EXPECT_GT(CamY, 10.0f);
    const bool shipThere = P1 != nullptr;
    const int shipX = shipThere ? static_cast<int>(P1->x - CamX) : 0;
    const int shipY = shipThere ? static_cast<int>(P1->y - CamY) : 0;

    const Box hudLeft{0, 0, 260, 50}, hudRight{560, 0, kViewW, 60};
    const Box cursor = Around(kLastX, kLastY, 60), firstCursor = Around(kFirstX, kFirstY, 30);
    const Box view{0, 0, kViewW, kViewH};
    auto outsideHudAndCursor = [&](int px, int py) {
        return !hudLeft.Holds(px, py) && !hudRight.Holds(px, py) && !cursor.Holds(px, py);
    };
    auto white = [](const Picture& p) { return [&p](int px, int py) { return p.White(px, py); }; };
    auto green = [](const Picture& p) { return [&p](int px, int py) { return p.Green(px, py); }; };

    // The HUD, "Paused" and the cursor where the pointer went.
    EXPECT_GE(Count(paused, hudLeft, white(paused)), 40) << "no Kills and Experience";
    EXPECT_GE(Count(paused, hudRight, white(paused)), 40) << "no FPS and refresh rate";
    const int text = Count(paused, view, [&](int px, int py) {
        return outsideHudAndCursor(px, py) && paused.White(px, py);
    });
    EXPECT_GE(text, 150) << "no pause text";
    if (shipThere) {
        EXPECT_EQ(Count(paused, Around(shipX, shipY, 40), white(paused)), 0)
            << "the pause text covers the ship at " << shipX << "," << shipY;
    }
    EXPECT_GE(Count(paused, Around(kLastX, kLastY, 30), green(paused)), 30) << "no cursor";
    EXPECT_LE(Count(paused, firstCursor, green(paused)), 5) << "a cursor left where it was";

    // The dim over the whole view: the world nowhere at full light, and each
    // part of it darker than the same part once play resumes (rows with text
    // left out).
    std::vector<bool> textRow(kViewH, false);
    for (int py = 0; py < kViewH; ++py)
        for (int px = 0; px < kViewW; ++px)
            if (outsideHudAndCursor(px, py) && paused.White(px, py))
                for (int r = std::max(0, py - 6); r < std::min(kViewH, py + 7); ++r)
                    textRow[r] = true;
    auto world = [&](int px, int py) { return outsideHudAndCursor(px, py) && !textRow[py]; };
    int bright = 0;
    for (int py = 0; py < kViewH; ++py)
        for (int px = 0; px < kViewW; ++px) {
            const unsigned char* p = paused.At(px, py);
            bright += world(px, py) && std::max({p[0], p[1], p[2]}) > 120;
        }
    EXPECT_EQ(bright, 0) << "world pixels at full light under the pause";
    // By the median of each 100-pixel square, the background's light there,
    // which a few sparks or an enemy moving on after the pause hardly shift:
    // a square or two may still differ, a band left undimmed does not.
    auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    int judged = 0;
    std::vector<std::string> undimmed;
    std::vector<double> dim, lit;
    for (int cy = 0; cy < kViewH; cy += 100)
        for (int cx = 0; cx < kViewW; cx += 100) {
            dim.clear();
            lit.clear();
            for (int py = cy; py < cy + 100; ++py)
                for (int px = cx; px < cx + 100; ++px) {
                    if (!world(px, py)) continue;
                    dim.push_back(paused.Light(px, py));
                    lit.push_back(resumed.Light(px, py));
                }
            if (dim.size() < 5000) continue;
            const double dimmed = median(dim), playing = median(lit);
            if (playing < 3.0) continue;  // too dark to tell
            ++judged;
            if (dimmed > 0.7 * playing + 1.0)
                undimmed.push_back(std::to_string(cx) + "," + std::to_string(cy) + ": " +
                                   std::to_string(dimmed) + " paused, " + std::to_string(playing) +
                                   " playing");
        }
    EXPECT_GE(judged, 12);
    EXPECT_LE(undimmed.size() * 10, static_cast<size_t>(judged))
        << "squares not dimmed: " << ::testing::PrintToString(undimmed);

    // Resumed, the world moves on screen.
    const int moved = Count(resumed, view, [&](int px, int py) {
        return outsideHudAndCursor(px, py) &&
               std::abs(resumed.Light(px, py) - later.Light(px, py)) > 30.0;
    });
    EXPECT_GE(moved, 200) << "nothing moves once play resumes";
}

// Paused at the start, with the ship at the view's centre: "Paused" and the
// line below it stand clear of the ship.
TEST_F(PauseInAWindow, ThePauseTextStandsClearOfTheShip) {
    using namespace paused_picture;
    GameProcess game;
    ASSERT_TRUE(game.Start({"record", file}, kDemo));
    const Window window = game.FindWindow();
    ASSERT_NE(window, 0u) << "no window; stderr:\n" << game.Stderr();
    qvtest::XConnection x;
    ASSERT_TRUE(x.Ok());
    ASSERT_TRUE(Play(1));
    ASSERT_TRUE(game.Point(700, 550));
    ASSERT_TRUE(PressP(game));
    ASSERT_TRUE(Play(2));
    const Picture paused(x, window);
    ASSERT_TRUE(game.KeyDown("Escape"));
    ASSERT_EQ(game.WaitExit(), 0) << game.Stderr();
    game.KeyUp("Escape");
    ASSERT_TRUE(paused.Ok());
    ASSERT_EQ(paused.width, kViewW);
    auto white = [&](int px, int py) { return paused.White(px, py); };
    // The ship has not moved: it starts at the centre.
    EXPECT_EQ(Count(paused, Around(kViewW / 2, kViewH / 2, 45), white), 0);
    EXPECT_GE(Count(paused, Box{0, 60, kViewW, kViewH}, white), 150) << "no pause text";
}

// Every frame leaves the kit's transform stack as it found it, drawn or
// not: a player's paused loop skips drawing most frames, and a frame that
// skips it still drops its world shift.
TEST(PausedFrames, LeaveNoPlacementPushedInAnyLoop) {
    using paused_picture::kViewH;
    using paused_picture::kViewW;
    ASSERT_TRUE(EnsureScreen()) << "needs DISPLAY (an Xvfb server)";
    const struct {
        const char* name;
        bool live, paused;
    } loops[] = {
        {"a player's loop, paused", true, true},
        {"a player's loop, playing", true, false},
        {"a replay, paused", false, true},
        {"a replay, playing", false, false},
    };
    for (const auto& c : loops) {
        SCOPED_TRACE(c.name);
        ScreenW = kViewW;
        ScreenH = kViewH;
        RestartRun(7);
        CamX = 200.0f;
        CamY = 150.0f;
        InputSnapshot input;
        input.paused = c.paused;
        SteadyFeed feed(1.0f, input);
        LoopState loop;
        loop.feed = &feed;
        loop.live = c.live;
        for (int frame = 1; frame <= 12; ++frame) {
            RunFrame(loop);
            ASSERT_EQ(ol::Transforms::Depth(), 0) << "after frame " << frame;
        }
    }
    Exit();
}

}  // namespace
