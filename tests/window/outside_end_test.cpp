// The real game ended from outside, as a hostile world would: its X server
// killed under it, the stop signals at any moment from start-up on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "window/game_process.h"
#include "window/own_x_server.h"

namespace {

namespace fs = std::filesystem;
using qvtest::Contains;
using qvtest::ExpectNoSanitizerReport;
using qvtest::GameLines;
using qvtest::GameProcess;
using qvtest::kGame;
using qvtest::kShot;
using qvtest::OwnXServer;

const fs::path kPartialShot = kGame.parent_path() / "sshot.png.part";
const char kLostLine[] = "quorvane: lost the connection to the X display";
// Ending is one thread noticing and the process leaving, under the sanitizers
// too; the bound only has to tell that from a hang.
constexpr double kLostExitSeconds = 30.0;
constexpr double kStopExitSeconds = 30.0;

// Seconds in [0, most), from the test's seeded rand().
double RandomSeconds(double most) { return most * (rand() % 1000) / 1000.0; }

// Twenty runs, each on its own server, killed at a different moment of play
// while Z is held: every frame is writing a screenshot aside when it dies.
class LostDisplay : public ::testing::TestWithParam<int> {};

TEST_P(LostDisplay, EndsWithOneLineAndStatusOneLeavingNoPartialFile) {
    srand(static_cast<unsigned>(GetParam()) * 7919u + 1u);
    qvtest::SkipLeakScanInChildren();
    OwnXServer server;
    ASSERT_TRUE(server.Ok()) << "no Xvfb of our own";
    GameProcess game;
    game.display = server.display;
    ASSERT_TRUE(game.Start({}));
    ASSERT_NE(game.FindWindow(), 0u) << "no window; stderr:\n" << game.Stderr();
    ASSERT_TRUE(game.Point(700, 520));
    fs::remove(kShot);
    ASSERT_TRUE(game.KeyDown("z"));
    ASSERT_TRUE(qvtest::WaitFor(qvtest::kStartSeconds, [] { return fs::exists(kShot); }))
        << game.Stderr();
    qvtest::Sleep(RandomSeconds(1.0));

    server.End(GetParam() % 2 == 0 ? SIGKILL : SIGTERM);
    const int status = game.WaitExit(kLostExitSeconds);
    const std::string err = game.Stderr();
    EXPECT_EQ(status, 1) << "stderr:\n" << err;
    const std::vector<std::string> lines = GameLines(err);
    ASSERT_EQ(lines.size(), 1u) << err;
    EXPECT_EQ(lines[0], kLostLine);
    ExpectNoSanitizerReport(err);
    EXPECT_FALSE(fs::exists(kPartialShot));
}

INSTANTIATE_TEST_SUITE_P(Runs, LostDisplay, ::testing::Range(0, 20));

struct StopCase {
    int sig;
    bool duringStartUp;  // else while frames run and screenshots are written
};

// Sixteen runs: SIGTERM, SIGINT, SIGHUP (a closed terminal) and SIGQUIT, each
// four times, half of them at a random moment of start-up (from the moment
// the game takes the signal over, so before its window exists too), half at
// a random moment of play.
class StopSignal : public ::testing::TestWithParam<int> {
protected:
    static StopCase Case(int run) {
        const int signals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
        return {signals[run % 4], run % 8 < 4};
    }
};

TEST_P(StopSignal, EndsTheRunAsEscapeDoesWithStatusZero) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "these tests need an X display (e.g. Xvfb)";
    srand(static_cast<unsigned>(GetParam()) * 104729u + 3u);
    const StopCase c = Case(GetParam());
    GameProcess game;
    ASSERT_TRUE(game.Start({}));
    if (c.duringStartUp) {
        ASSERT_TRUE(qvtest::WaitFor(qvtest::kStartSeconds, [&] { return game.Catches(c.sig); }))
            << "status " << game.WaitExit(0.0) << "; stderr:\n"
            << game.Stderr();
        qvtest::Sleep(RandomSeconds(1.5));
    } else {
        ASSERT_NE(game.FindWindow(), 0u) << "no window; stderr:\n" << game.Stderr();
        ASSERT_TRUE(game.Point(700, 520));
        fs::remove(kShot);
        ASSERT_TRUE(game.KeyDown("z"));
        ASSERT_TRUE(qvtest::WaitFor(qvtest::kStartSeconds, [] { return fs::exists(kShot); }))
            << game.Stderr();
        qvtest::Sleep(RandomSeconds(1.0));
    }
    ASSERT_TRUE(game.Signal(c.sig)) << "ended before the signal; stderr:\n" << game.Stderr();
    const int status = game.WaitExit(kStopExitSeconds);
    const std::string err = game.Stderr();
    // A leak report would make the status non-zero as well.
    EXPECT_EQ(status, 0) << "stderr:\n" << err;
    EXPECT_TRUE(GameLines(err).empty()) << err;
    ExpectNoSanitizerReport(err);
    EXPECT_FALSE(fs::exists(kPartialShot));
}

INSTANTIATE_TEST_SUITE_P(Runs, StopSignal, ::testing::Range(0, 16));

}  // namespace
