// The game's keys by their place on the board: on French (AZERTY), German
// (QWERTZ) and Dvorak layouts the keys in W's, A's, S's and D's places on a
// US board steer as W, A, S and D do there, and none of them takes a
// screenshot (on AZERTY the key in W's place is labelled Z).
#include <gtest/gtest.h>
#include <stdlib.h>

// After GoogleTest: Xlib defines names (None, Bool) its headers use.
#include <X11/XKBlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "demo/demofile.h"
#include "window/game_process.h"
#include "window/own_x_server.h"
#include "temp_dir.h"
#include "window/recorded_so_far.h"
#include "world/world.h"

namespace {

namespace fs = std::filesystem;
using qvtest::GameProcess;
using qvtest::OwnXServer;

struct Layout {
    const char* name;
    const char* setxkbmap;  // setxkbmap's arguments
};

struct Place {
    int keycode;  // X key code (evdev's numbering, as Xvfb uses)
    InputKey bit;
};

// W's, A's, S's and D's places on a US board.
constexpr Place kSteeringPlaces[] = {{25, IK_W}, {38, IK_A}, {39, IK_S}, {40, IK_D}};

class KeyPlaces : public testing::TestWithParam<Layout> {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Ok()) << "no Xvfb of our own";
        int status = -1;
        qvtest::Shell("setxkbmap -display " + server.display + " " + GetParam().setxkbmap +
                          " 2>&1",
                      &status);
        ASSERT_EQ(status, 0);
        ASSERT_TRUE(dir.Ok());
        demo = (dir / "run.qvd").string();
    }

    // The symbol the layout puts on the key at keycode, as xdotool names it:
    // xdotool presses the key that carries it.
    std::string LabelAt(int keycode) const {
        qvtest::XConnection x(server.display);
        if (!x.Ok()) return "";
        const KeySym sym = XkbKeycodeToKeysym(x.Raw(), static_cast<KeyCode>(keycode), 0, 0);
        const char* name = XKeysymToString(sym);
        return name != nullptr ? name : "";
    }

    std::vector<DemoFrame> Recorded() const { return qvtest::RecordedSoFar(demo + ".part"); }

    // Waits until a frame recorded from now on passes test.
    template <class Test>
    bool WaitForFrame(Test test) {
        const size_t from = Recorded().size();
        return qvtest::WaitFor(qvtest::kStartSeconds, [&] {
            const std::vector<DemoFrame> frames = Recorded();
            for (size_t i = from; i < frames.size(); ++i)
                if (test(frames[i].input)) return true;
            return false;
        });
    }

    OwnXServer server;
    qvtest::TempDir dir{"qv_places"};
    std::string demo;
};

TEST_P(KeyPlaces, TheKeysInWASDsPlacesSteerAndNoneTakesAScreenshot) {
    GameProcess game;
    game.display = server.display;
    ASSERT_TRUE(game.Start({"record", demo}, qvtest::kDemo));
    ASSERT_NE(game.FindWindow(), 0u) << "no window; stderr:\n" << game.Stderr();
    ASSERT_TRUE(game.Point(400, 300));
    ASSERT_TRUE(WaitForFrame([](const InputSnapshot&) { return true; })) << game.Stderr();
    for (const Place& place : kSteeringPlaces) {
        const std::string label = LabelAt(place.keycode);
        ASSERT_FALSE(label.empty());
        SCOPED_TRACE("the key at " + std::to_string(place.keycode) + ", labelled " + label);
        ASSERT_TRUE(game.KeyDown(label));
        EXPECT_TRUE(WaitForFrame([&](const InputSnapshot& in) { return in.Held(place.bit); }));
        ASSERT_TRUE(game.KeyUp(label));
        EXPECT_TRUE(WaitForFrame([](const InputSnapshot& in) { return in.keys == 0; }));
    }
    ASSERT_TRUE(game.KeyDown("Escape"));
    const int status = game.WaitExit();
    game.KeyUp("Escape");
    EXPECT_EQ(status, 0) << game.Stderr();
    Demo recorded;
    std::string error;
    ASSERT_TRUE(ReadDemo(demo, recorded, error)) << error;
    for (const DemoFrame& frame : recorded.frames) {
        EXPECT_FALSE(frame.input.Held(IK_Z));
        EXPECT_FALSE(frame.input.Held(IK_PAUSE));
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, KeyPlaces,
                         testing::Values(Layout{"French", "-layout fr"},
                                         Layout{"German", "-layout de"},
                                         Layout{"Dvorak", "-layout us -variant dvorak"}),
                         [](const testing::TestParamInfo<Layout>& info) {
                             return info.param.name;
                         });

}  // namespace
