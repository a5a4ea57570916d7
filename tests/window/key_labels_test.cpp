// The game's commands by the label the player sees: on French (AZERTY),
// German (QWERTZ) and Dvorak layouts the key labelled P pauses and the key
// labelled Z takes a screenshot, as on a US board, and the keys in P's and Z's
// US places do neither; on AZERTY the key labelled Z steers (it is in W's
// place), so there the screenshot stays in Z's US place, the key labelled W.
// Judged by the recorded frames. Z saves sshot.png beside the game, so these
// take turns with the other tests that hold it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "demo/demofile.h"
#include "temp_dir.h"
#include "window/game_process.h"
#include "window/own_x_server.h"
#include "window/recorded_so_far.h"
#include "world/world.h"

namespace {

using qvtest::GameProcess;
using qvtest::OwnXServer;

struct Press {
    const char* key;  // xdotool's name of the label: it presses the key that carries it
    unsigned gives;   // the snapshot's bits while it is held; 0: none of the game's
};

struct Layout {
    const char* name;
    const char* setxkbmap;  // setxkbmap's arguments
    std::vector<Press> presses;
    const char* helpPause;  // how --help names the pause key and the screenshot key
    const char* helpShot;
};

void PrintTo(const Layout& layout, std::ostream* os) { *os << layout.name; }

class KeyLabels : public testing::TestWithParam<Layout> {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Ok()) << "no Xvfb of our own";
        int status = -1;
        qvtest::Shell("setxkbmap -display " + server.display + " " + GetParam().setxkbmap + " 2>&1",
                      &status);
        ASSERT_EQ(status, 0);
        ASSERT_TRUE(dir.Ok());
        demo = (dir / "run.qvd").string();
    }

    std::vector<DemoFrame> Recorded() const { return qvtest::RecordedSoFar(demo + ".part"); }

    // Waits until a frame recorded from `from` on passes test; the index of
    // the first that does, or -1.
    template <class Test>
    long WaitForFrame(size_t from, Test test) {
        long found = -1;
        qvtest::WaitFor(qvtest::kStartSeconds, [&] {
            const std::vector<DemoFrame> frames = Recorded();
            for (size_t i = from; i < frames.size(); ++i)
                if (test(frames[i].input)) {
                    found = static_cast<long>(i);
                    return true;
                }
            return false;
        });
        return found;
    }

    OwnXServer server;
    qvtest::TempDir dir{"qv_labels"};
    std::string demo;
};

// A key that gives a command is held until a frame shows its bit. A key that
// gives nothing is held while Left is pressed after it: by the frame that
// shows Left, the key's press has been read too, and no frame until then may
// show anything else.
TEST_P(KeyLabels, CommandsGoByTheLabelSteeringByThePlace) {
    GameProcess game;
    game.display = server.display;
    ASSERT_TRUE(game.Start({"record", demo}, qvtest::kDemo));
    ASSERT_NE(game.FindWindow(), 0u) << "no window; stderr:\n" << game.Stderr();
    ASSERT_TRUE(game.Point(400, 300));
    ASSERT_GE(WaitForFrame(0, [](const InputSnapshot&) { return true; }), 0) << game.Stderr();
    bool paused = false;
    for (const Press& press : GetParam().presses) {
        SCOPED_TRACE(std::string("the key labelled ") + press.key);
        const size_t from = Recorded().size();
        ASSERT_TRUE(game.KeyDown(press.key));
        if (press.gives != 0) {
            EXPECT_GE(
                WaitForFrame(from, [&](const InputSnapshot& in) { return in.keys == press.gives; }),
                0);
            ASSERT_TRUE(game.KeyUp(press.key));
        } else {
            ASSERT_TRUE(game.KeyDown("Left"));
            const long seen =
                WaitForFrame(from, [](const InputSnapshot& in) { return in.Held(IK_LEFT); });
            ASSERT_GE(seen, 0);
            const std::vector<DemoFrame> frames = Recorded();
            for (long i = static_cast<long>(from); i <= seen; ++i)
                EXPECT_EQ(frames[i].input.keys & ~unsigned{IK_LEFT}, 0u) << "frame " << i;
            ASSERT_TRUE(game.KeyUp("Left"));
            ASSERT_TRUE(game.KeyUp(press.key));
        }
        EXPECT_GE(WaitForFrame(from, [](const InputSnapshot& in) { return in.keys == 0; }), 0);
        if (press.gives == IK_PAUSE) {
            paused = !paused;
            const size_t now = Recorded().size();
            EXPECT_GE(
                WaitForFrame(now, [&](const InputSnapshot& in) { return in.paused == paused; }), 0)
                << "the pause toggled";
        }
    }
    ASSERT_TRUE(game.KeyDown("Escape"));
    const int status = game.WaitExit();
    game.KeyUp("Escape");
    EXPECT_EQ(status, 0) << game.Stderr();
}

// --help names the keys as the layout on the display labels them.
TEST_P(KeyLabels, HelpNamesTheCommandKeysByTheirLabels) {
    GameProcess game;
    game.display = server.display;
    ASSERT_TRUE(game.Start({"--help"}));
    ASSERT_EQ(game.WaitExit(), 0) << game.Stderr();
    const std::string help = game.Stdout();
    EXPECT_TRUE(qvtest::Contains(help, std::string("\n  ") + GetParam().helpPause + " or Pause "))
        << help;
    EXPECT_TRUE(qvtest::Contains(
        help, std::string("\n  ") + GetParam().helpShot + "                       save sshot.png"))
        << help;
}

const Press kPauseKey{"p", IK_PAUSE}, kShotKey{"z", IK_Z};

INSTANTIATE_TEST_SUITE_P(
    Layouts, KeyLabels,
    testing::Values(
        Layout{"US", "-layout us", {kShotKey, {"w", IK_W}, kPauseKey, kPauseKey}, "P", "Z"},
        Layout{"French",
               "-layout fr",
               {{"w", IK_Z}, {"z", IK_W}, {"q", IK_A}, kPauseKey, kPauseKey},
               "P",
               "W"},
        Layout{"German", "-layout de", {kShotKey, {"y", 0}, kPauseKey, kPauseKey}, "P", "Z"},
        Layout{"Dvorak",
               "-layout us -variant dvorak",
               {kShotKey, {"semicolon", 0}, {"l", 0}, {"comma", IK_W}, kPauseKey, kPauseKey},
               "P",
               "Z"}),
    [](const testing::TestParamInfo<Layout>& info) { return info.param.name; });

}  // namespace
