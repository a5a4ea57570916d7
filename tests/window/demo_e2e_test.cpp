// quorvane-demo in a real window, driven as a player would drive it: a
// recorded run replays to the same world in a window and without one.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "demo/demofile.h"
#include "window/demo_writer.h"
#include "window/game_process.h"
#include "window/own_x_server.h"
#include "window/recorded_so_far.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using qvtest::DigestOf;
using qvtest::GameProcess;
using qvtest::kDemo;

// Runs the demo program to its end, with no input from anyone.
std::string RunToEnd(const std::vector<std::string>& args, int* status) {
    GameProcess run;
    if (!run.Start(args, kDemo)) return "";
    *status = run.WaitExit(300.0);
    return run.Stdout() + run.Stderr();
}

class DemoInAWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (e.g. Xvfb)";
        ASSERT_TRUE(temp.Ok());
        dir = temp.Path();
    }
    qvtest::TempDir temp{"qv_demo_e2e"};
    fs::path dir;
    qvtest::XConnection x;
};

TEST_F(DemoInAWindow, RecordedPlayReplaysAlikeInAWindowAndWithout) {
    const std::string file = (dir / "played.qvd").string();
    GameProcess game;
    ASSERT_TRUE(game.Start({"record", file, "-hi"}, kDemo));
    ASSERT_NE(game.FindWindow(), 0u) << "no window; stderr:\n" << game.Stderr();
    EXPECT_EQ(x.Size(game.window), std::make_pair(1024, 768));
    // Fly about firing, turning the aim, a second's frames each way, then
    // quit with Escape.
    const qvtest::RecordingWatch recording(file);
    ASSERT_TRUE(game.Point(900, 200));
    ASSERT_TRUE(game.ButtonDown(1));
    ASSERT_TRUE(game.KeyDown("d"));
    ASSERT_TRUE(recording.Played(85));
    game.Point(300, 600);
    game.KeyUp("d");
    ASSERT_TRUE(game.KeyDown("Down"));
    ASSERT_TRUE(recording.Played(85));
    game.KeyUp("Down");
    game.ButtonUp(1);
    // Until the run ends the demo is only being written.
    EXPECT_FALSE(fs::exists(file));
    ASSERT_TRUE(game.KeyDown("Escape"));
    ASSERT_EQ(game.WaitExit(), 0) << game.Stderr();
    game.KeyUp("Escape");
    ASSERT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(file + ".part"));
    const std::string recorded = DigestOf(game.Stdout());
    ASSERT_FALSE(recorded.empty()) << game.Stdout();

    int status = -1;
    EXPECT_EQ(DigestOf(RunToEnd({"play", file, "--headless"}, &status)), recorded);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(DigestOf(RunToEnd({"time", file}, &status)), recorded);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(DigestOf(RunToEnd({"play", file}, &status)), recorded);
    EXPECT_EQ(status, 0);
}

TEST_F(DemoInAWindow, ReplayShowsTheDemosScreenAndStopsOnEscape) {
    // Two minutes at its recorded pace of 85 frames a second.
    const std::string file = qvtest::WriteStillDemo(dir / "long.qvd", 10200, 1.0f);

    GameProcess watch;
    ASSERT_TRUE(watch.Start({"play", file}, kDemo));
    ASSERT_NE(watch.FindWindow(), 0u) << "no window; stderr:\n" << watch.Stderr();
    EXPECT_EQ(x.Title(watch.window), "Quorvane");
    EXPECT_EQ(x.Size(watch.window), std::make_pair(800, 600));
    qvtest::Sleep(1.0);
    ASSERT_TRUE(watch.Running()) << "the replay should still be going";
    ASSERT_TRUE(watch.Point(400, 300));
    ASSERT_TRUE(watch.KeyDown("Escape"));
    EXPECT_EQ(watch.WaitExit(), 0) << watch.Stderr();
    watch.KeyUp("Escape");
    EXPECT_NE(watch.Stdout().find("(stopped)"), std::string::npos) << watch.Stdout();
}

// A frame that took the recording machine a long time (a Delta of 1000 would
// be nearly 12 s) is shown for a second at most, and the player can still stop
// the replay at once.
TEST_F(DemoInAWindow, LongRecordedFramesAreShownBrieflyAndStopAtOnce) {
    const std::string slow = qvtest::WriteStillDemo(dir / "slow.qvd", 6, 1000.0f);
    GameProcess whole;
    ASSERT_TRUE(whole.Start({"play", slow}, kDemo));
    // Unbounded it would take 70 s.
    EXPECT_EQ(whole.WaitExit(40.0), 0) << whole.Stderr();
    EXPECT_NE(whole.Stdout().find("frames 6 of 6"), std::string::npos) << whole.Stdout();

    const std::string endless = qvtest::WriteStillDemo(dir / "endless.qvd", 500, 1000.0f);
    for (const char* how : {"Escape", "SIGTERM"}) {
        SCOPED_TRACE(how);
        GameProcess watch;
        ASSERT_TRUE(watch.Start({"play", endless}, kDemo));
        ASSERT_NE(watch.FindWindow(), 0u) << "no window; stderr:\n" << watch.Stderr();
        qvtest::Sleep(1.5);
        if (std::string(how) == "Escape") {
            ASSERT_TRUE(watch.Point(400, 300));
            ASSERT_TRUE(watch.KeyDown("Escape"));
        } else {
            ASSERT_TRUE(watch.Signal(SIGTERM));
        }
        // A waiting replay notices within half a second; the rest is exit, on a
        // busy machine too. Unbounded, it would still be waiting out its 11.8 s frame.
        EXPECT_EQ(watch.WaitExit(10.0), 0) << watch.Stderr();
        watch.KeyUp("Escape");
        EXPECT_NE(watch.Stdout().find("(stopped)"), std::string::npos) << watch.Stdout();
    }
}

// However a recording ends, the demo it leaves holds exactly the frames its
// header counts and plays; only a kill that allows no last word leaves the
// .part file, which the player refuses as unfinished.
TEST_F(DemoInAWindow, EveryEndOfARecordingKeepsADemoThatAgreesWithItself) {
    struct EndCase {
        const char* name;
        int sig;  // 0: Escape; -1: the X server killed
        int status;
    };
    const EndCase cases[] = {
        {"Escape", 0, 0},          {"SIGTERM", SIGTERM, 0}, {"SIGHUP", SIGHUP, 0},
        {"SIGQUIT", SIGQUIT, 0},   {"SIGINT", SIGINT, 0},   {"lost display", -1, 1},
        {"SIGKILL", SIGKILL, 137},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = (dir / (std::string(c.name) + ".qvd")).string();
        qvtest::OwnXServer server;
        GameProcess game;
        if (c.sig == -1) {
            ASSERT_TRUE(server.Ok()) << "no Xvfb of our own";
            game.display = server.display;
        }
        ASSERT_TRUE(game.Start({"record", file}, kDemo));
        ASSERT_NE(game.FindWindow(), 0u) << "no window; stderr:\n" << game.Stderr();
        ASSERT_TRUE(game.Point(600, 200));
        // Ended once frames are on disk, however slowly a busy machine starts the game.
        ASSERT_TRUE(qvtest::WaitFor(qvtest::kStartSeconds, [&] {
            std::error_code missing;
            return fs::file_size(file + ".part", missing) > kDemoHeaderBytes && !missing;
        })) << game.Stderr();
        ASSERT_TRUE(qvtest::RecordingWatch(file).Played(15)) << game.Stderr();
        if (c.sig == 0)
            ASSERT_TRUE(game.KeyDown("Escape"));
        else if (c.sig == -1)
            server.End(SIGKILL);
        else
            ASSERT_TRUE(game.Signal(c.sig));
        EXPECT_EQ(game.WaitExit(30.0), c.status) << game.Stderr();
        if (c.sig == 0) game.KeyUp("Escape");

        int status = -1;
        if (c.sig == SIGKILL) {
            ASSERT_TRUE(fs::exists(file + ".part"));
            const std::string out = RunToEnd({"play", file + ".part", "--headless"}, &status);
            EXPECT_EQ(status, 1);
            EXPECT_NE(out.find("an unfinished recording"), std::string::npos) << out;
            continue;
        }
        EXPECT_FALSE(fs::exists(file + ".part"));
        Demo kept;
        std::string error;
        ASSERT_TRUE(ReadDemo(file, kept, error)) << error;
        EXPECT_GT(kept.frames.size(), 0u);
        const std::string out = RunToEnd({"play", file, "--headless"}, &status);
        EXPECT_EQ(status, 0) << out;
        const std::string all = std::to_string(kept.frames.size());
        EXPECT_NE(out.find("frames " + all + " of " + all), std::string::npos) << out;
    }
}

}  // namespace
