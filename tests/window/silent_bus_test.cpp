// The game on a desktop whose D-Bus takes connections and never answers
// (session and system bus alike): SDL's pad layer and the screen saver's hold
// both ask it, and neither may hold up the first frame or the end.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "game/silent_bus.h"
#include "window/game_process.h"
#include "window/recorded_so_far.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using qvtest::GameProcess;

// Far below the time a silent bus holds a blocking call (without end here:
// the socket never closes), far above a slow sanitizer build's start and end.
constexpr double kPromptSeconds = 30.0;
const char kLateNote[] = "gamepads: SDL's layer is slow to start";

enum class EndBy { Escape, StopSignal, StopSignalInStartUp };

struct Case {
    const char* name;
    EndBy end;
};

class SilentBusGame : public testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (e.g. Xvfb)";
        ASSERT_TRUE(dir.Ok());
        demo = (dir / "run.qvd").string();
    }

    size_t Recorded() const { return qvtest::RecordedSoFar(demo + ".part").size(); }

    qvtest::TempDir dir{"qv_silent"};
    std::string demo;
};

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_P(SilentBusGame, FramesComeAndTheEndIsPrompt) {
    SilentBus bus;
    ASSERT_TRUE(bus.Ok());
    const BusesAt buses(bus.Address());
    GameProcess game;
    ASSERT_TRUE(game.Start({"record", demo, "-v"}, qvtest::kDemo));
    const EndBy end = GetParam().end;
    ASSERT_NE(game.FindWindow(kPromptSeconds), 0u) << "no window; stderr:\n" << game.Stderr();
    if (end == EndBy::StopSignalInStartUp) {
        // The window opens before the pads start, which asks the buses.
        ASSERT_TRUE(game.Signal(SIGTERM));
    } else {
        ASSERT_TRUE(qvtest::WaitFor(kPromptSeconds, [&] { return Recorded() >= 2; }))
            << "no frame while the bus is silent; stderr:\n"
            << game.Stderr();
        // Frames go on while SDL's start waits for the bus, and -v says so once.
        ASSERT_TRUE(qvtest::WaitFor(kPromptSeconds, [&] {
            return qvtest::Contains(game.Stderr(), kLateNote);
        })) << game.Stderr();
        const size_t seen = Recorded();
        ASSERT_TRUE(qvtest::WaitFor(kPromptSeconds, [&] { return Recorded() > seen + 2; }));
        if (end == EndBy::Escape) {
            ASSERT_TRUE(game.Point(400, 300));
            ASSERT_TRUE(game.KeyDown("Escape"));
        } else {
            ASSERT_TRUE(game.Signal(SIGTERM));
        }
    }
    const int status = game.WaitExit(kPromptSeconds);
    game.KeyUp("Escape");
    const std::string err = game.Stderr();
    qvtest::ExpectNoSanitizerReport(err);
    EXPECT_LE(Count(err, kLateNote), 1u) << err;
    if (end != EndBy::StopSignalInStartUp) {
        EXPECT_EQ(status, 0) << "stderr:\n" << err;
        EXPECT_TRUE(fs::exists(demo)) << err;
    } else if (fs::exists(demo)) {
        // The stop came once the run had begun: a demo of its first frames.
        EXPECT_EQ(status, 0) << "stderr:\n" << err;
    } else {
        // The stop came before the first frame: nothing to keep, and said so.
        EXPECT_EQ(status, 1) << "stderr:\n" << err;
        EXPECT_TRUE(qvtest::Contains(err, "nothing was recorded")) << err;
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, SilentBusGame,
                         testing::Values(Case{"Escape", EndBy::Escape},
                                         Case{"StopSignal", EndBy::StopSignal},
                                         Case{"StopSignalInStartUp", EndBy::StopSignalInStartUp}),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
