// The X server killed while the game or the demo recorder is still starting
// (connecting, inside Allegro's and the GL driver's set-up, loading): every
// run ends with one line and status 1, never an abort or a core dump, and a
// recorder leaves a demo that agrees with itself or, when it recorded
// nothing, the demo that had the name before, untouched.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "demo/demofile.h"
#include "window/game_process.h"
#include "window/own_x_server.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using qvtest::Contains;
using qvtest::GameProcess;
using qvtest::Lines;
using qvtest::OwnXServer;

// Ending must come from the process itself; this only tells it from a hang.
constexpr double kEndSeconds = 30.0;
constexpr int kRuns = 21;

// Kill moments spread over the first half second from a fixed seed: before
// the connection, inside set_gfx_mode, while assets load.
TEST(LostDisplayDuringStartUp, EveryRunEndsWithOneLineAndStatusOne) {
    const qvtest::TempDir temp("qv_lost_start");
    ASSERT_TRUE(temp.Ok());
    const fs::path dir = temp.Path();
    srand(20261214u);
    // The player's earlier recording, which a run that records nothing keeps.
    Demo before;
    before.frames.resize(85);
    const std::vector<unsigned char> bytes = EncodeDemo(before);
    const std::string earlier(bytes.begin(), bytes.end());
    qvtest::SkipLeakScanInChildren();
    for (int run = 0; run < kRuns; ++run) {
        const bool record = run % 3 == 2;
        const double killAt = 0.5 * (rand() % 1000) / 1000.0;
        SCOPED_TRACE("run " + std::to_string(run) + (record ? " (record)" : " (game)") +
                     ", killed at " + std::to_string(killAt) + " s");
        OwnXServer server;
        ASSERT_TRUE(server.Ok()) << "no Xvfb of our own";
        const std::string demo = (dir / ("r" + std::to_string(run) + ".qvd")).string();
        if (record) std::ofstream(demo, std::ios::binary).write(earlier.data(), earlier.size());
        GameProcess game;
        game.display = server.display;
        if (record)
            ASSERT_TRUE(game.Start({"record", demo}, QV_DEMO_BINARY));
        else
            ASSERT_TRUE(game.Start({}));
        qvtest::Sleep(killAt);
        server.End(SIGKILL);

        const int status = game.WaitExit(kEndSeconds);
        const std::string err = game.Stderr();
        EXPECT_EQ(status, 1) << "stderr:\n" << err;
        // The program says why it ends, once, and nothing else: the kit's
        // own lines are for -v.
        const std::string program = record ? "quorvane-demo: " : "quorvane: ";
        std::vector<std::string> said;
        for (const std::string& line : Lines(err)) {
            if (line.rfind(program, 0) == 0)
                said.push_back(line);
            else
                ADD_FAILURE() << "stray line: " << line;
        }
        ASSERT_EQ(said.size(), 1u) << err;
        // Killed before the program reached it, the server was never there
        // for it; from then on the loss is what it says, and a recorder
        // that had no frame yet says it recorded nothing.
        const std::string lost = program + "lost the connection to the X display";
        const bool opened = !Contains(said[0], "cannot open the screen");
        const bool nothing = said[0] == lost + "; nothing was recorded";
        if (!opened) {
            EXPECT_TRUE(Contains(said[0], "cannot be reached")) << err;
        } else if (!record || !nothing) {
            EXPECT_EQ(said[0], lost);
        }
        EXPECT_FALSE(Contains(err, "Sanitizer")) << err;
        if (record) {
            EXPECT_FALSE(fs::exists(demo + ".part"));
            std::ifstream in(demo, std::ios::binary);
            const std::string now(std::istreambuf_iterator<char>(in), {});
            if (!opened || nothing) {
                EXPECT_EQ(now, earlier) << "the earlier demo was replaced";
            } else {
                Demo kept;
                std::string error;
                EXPECT_TRUE(ReadDemo(demo, kept, error)) << error;
                EXPECT_GT(kept.frames.size(), 0u);
            }
        }
    }
}

}  // namespace

namespace {

// What the watch decides, shown by a program that faults on purpose.
class FaultWatch : public ::testing::Test {
protected:
    static bool DiedLoudly(int status, const std::string& err) {
        // Killed by the fault (or Allegro's abort), or a sanitizer's report.
        return status > 128 || Contains(err, "ERROR: AddressSanitizer");
    }
};

TEST_F(FaultWatch, AFaultWithTheDisplayAliveStillCrashes) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (e.g. Xvfb)";
    for (const char* mode : {"live", "screen"}) {
        SCOPED_TRACE(mode);
        GameProcess run;
        ASSERT_TRUE(run.Start({mode}, QV_FAULT_PROBE));
        const int status = run.WaitExit(qvtest::kExitSeconds);
        EXPECT_TRUE(Contains(run.Stdout(), "ready")) << run.Stderr();
        EXPECT_TRUE(DiedLoudly(status, run.Stderr())) << "status " << status << "\n"
                                                      << run.Stderr();
        EXPECT_FALSE(Contains(run.Stderr(), "lost the connection")) << run.Stderr();
    }
}

TEST_F(FaultWatch, AFaultWithTheServerGoneIsTheLostDisplay) {
    const qvtest::TempDir temp("qv_fault_trigger");
    ASSERT_TRUE(temp.Ok());
    const fs::path trigger = temp / "go";
    for (int sig : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(sig);
        fs::remove(trigger);
        OwnXServer server;
        ASSERT_TRUE(server.Ok()) << "no Xvfb of our own";
        GameProcess run;
        run.display = server.display;
        ASSERT_TRUE(run.Start({"lost", trigger.string()}, QV_FAULT_PROBE));
        ASSERT_TRUE(qvtest::WaitFor(qvtest::kStartSeconds, [&] {
            return Contains(run.Stdout(), "ready");
        })) << run.Stderr();
        server.End(sig);
        std::FILE* go = std::fopen(trigger.c_str(), "w");
        ASSERT_NE(go, nullptr);
        std::fclose(go);
        EXPECT_EQ(run.WaitExit(kEndSeconds), 1) << run.Stderr();
        EXPECT_EQ(Lines(run.Stderr()),
                  std::vector<std::string>{"ol: lost the connection to the X display"});
    }
}

// The fault handler takes no lock: a thread that holds the partial-file
// registry for good (a screenshot writer stuck mid-file) neither keeps the
// lost display from ending the process nor leaves its partial file behind.
TEST_F(FaultWatch, AWriterHoldingThePartialFileRegistryDoesNotKeepTheEndWaiting) {
    const qvtest::TempDir temp("qv_fault_held");
    ASSERT_TRUE(temp.Ok());
    const fs::path trigger = temp / "go", part = temp / "shot.png.part";
    OwnXServer server;
    ASSERT_TRUE(server.Ok()) << "no Xvfb of our own";
    GameProcess run;
    run.display = server.display;
    ASSERT_TRUE(run.Start({"held", trigger.string(), part.string()}, QV_FAULT_PROBE));
    ASSERT_TRUE(qvtest::WaitFor(qvtest::kStartSeconds, [&] {
        return Contains(run.Stdout(), "ready");
    })) << run.Stderr();
    ASSERT_TRUE(fs::exists(part));
    server.End(SIGKILL);
    std::FILE* go = std::fopen(trigger.c_str(), "w");
    ASSERT_NE(go, nullptr);
    std::fclose(go);
    // The handler waits two seconds for the writer; a lock would hold it for good.
    EXPECT_EQ(run.WaitExit(kEndSeconds), 1) << run.Stderr();
    EXPECT_EQ(Lines(run.Stderr()),
              std::vector<std::string>{"ol: lost the connection to the X display"});
    EXPECT_FALSE(fs::exists(part));
}

}  // namespace
