// The pad's rumble follows the ship in live play only: a short, lighter shake
// when it is hit, a full one when it is destroyed, a stop when the game
// pauses, and nothing at all while a demo replays the same frames.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "demo/world_run.h"
#include "enemies/enemy.h"
#include "game/silent_bus.h"
#include "game/virtual_pad.h"
#include "pickups/bonus.h"
#include "platform/screensaver.h"
#include "player/player.h"
#include "shell/ending.h"
#include "shell/input.h"
#include "shell/livepad.h"
#include "shell/startup.h"
#include "shots/proton.h"
#include "shots/shot.h"

namespace {

using Shake = std::pair<Uint16, Uint16>;

class PadRumbleTest : public testing::Test {
protected:
    void SetUp() override {
        OnlyTestPads();
        DemoHeader header;
        header.seed = 7;
        StartRun(header);
        // Only the shots placed here touch the ship.
        KillEnemies();
        KillBonuses();
        StartLivePad();
        pad = std::make_unique<VirtualPad>(NamedPad());
        ASSERT_TRUE(pad->PluggedIn()) << SDL_GetError();
        pad->Trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.0f);
        pad->Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0f);
    }
    void TearDown() override {
        pad.reset();
        Exit();
        ResetLiveInput();
    }

    // An enemy proton on the ship, hitting it in the next frame's shot pass.
    static void ShootShip(float damage) {
        EShots.push_back(new CProton(0, P1->x, P1->y, 24.0f, 0.0f, 1.0f, 0.0f,
                                     ol::Rgba(1.0, 0.0, 0.0, 0.5), 60.0f, damage));
    }

    // What the motors were told during frame, run live (feed null) or fed.
    std::vector<Shake> ShakesOf(LoopState& loop) {
        const size_t before = pad->shakes.size();
        RunFrame(loop);
        return {pad->shakes.begin() + before, pad->shakes.end()};
    }

    std::unique_ptr<VirtualPad> pad;
};

bool Moving(const Shake& s) { return s.first > 0 || s.second > 0; }

// The shakes that start the motors; one that stops them may come whenever
// the last shake's time is up, which a busy machine can reach in any frame.
std::vector<Shake> Starts(const std::vector<Shake>& shakes) {
    std::vector<Shake> moving;
    for (const Shake& s : shakes)
        if (Moving(s)) moving.push_back(s);
    return moving;
}

TEST_F(PadRumbleTest, LivePlayShakesOnAHitAndHarderOnTheDestruction) {
    LoopState live;
    for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(ShakesOf(live).empty());

    ShootShip(1.0f);
    const std::vector<Shake> hit = ShakesOf(live);
    ASSERT_EQ(hit.size(), 1u);
    EXPECT_TRUE(Moving(hit[0]));
    EXPECT_TRUE(Starts(ShakesOf(live)).empty());

    ASSERT_NE(P1, nullptr);
    ShootShip(P1->health + 1.0f);
    const std::vector<Shake> destroyed = Starts(ShakesOf(live));
    ASSERT_EQ(destroyed.size(), 1u);
    EXPECT_GT(destroyed[0].first, hit[0].first);
    EXPECT_GT(destroyed[0].second, hit[0].second);
    // The ship is gone a frame later; that is no second destruction.
    EXPECT_TRUE(Starts(ShakesOf(live)).empty());
    EXPECT_EQ(P1, nullptr);
}

TEST_F(PadRumbleTest, APauseStopsTheShakeAndPausedFramesStayStill) {
    LoopState live;
    ShakesOf(live);
    ShootShip(1.0f);
    ASSERT_EQ(ShakesOf(live).size(), 1u);
    pad->Button(SDL_CONTROLLER_BUTTON_START, true);
    const std::vector<Shake> paused = ShakesOf(live);
    ASSERT_TRUE(Input.paused);
    ASSERT_EQ(paused.size(), 1u);
    EXPECT_FALSE(Moving(paused[0]));
    pad->Button(SDL_CONTROLLER_BUTTON_START, false);
    for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(ShakesOf(live).empty());
}

// The same hits, fed from a demo: the pad stays still, even one the game
// took up in a live frame before.
TEST_F(PadRumbleTest, AReplayNeverShakesThePad) {
    LoopState live;
    ShakesOf(live);
    std::vector<DemoFrame> frames(6);
    for (DemoFrame& f : frames) f.delta = 1.0f;
    ReplayFeed feed(frames);
    LoopState replay;
    replay.feed = &feed;
    ShakesOf(replay);
    ASSERT_NE(P1, nullptr);
    const float health = P1->health;
    ShootShip(1.0f);
    EXPECT_TRUE(ShakesOf(replay).empty());
    ASSERT_NE(P1, nullptr);
    EXPECT_LT(P1->health, health);
    ShootShip(P1->health + 1.0f);
    EXPECT_TRUE(ShakesOf(replay).empty());
    EXPECT_TRUE(ShakesOf(replay).empty());
    EXPECT_EQ(P1, nullptr);
}

// The end stops the motors first: with the screen saver's hold waiting on a
// bus that never answers, the pad is still by the time the end waits for
// the bus, and the end lets go of the bus.
TEST_F(PadRumbleTest, TheEndStopsTheShakeBeforeItWaitsForTheBus) {
    SilentBus bus;
    ASSERT_TRUE(bus.Ok());
    const BusesAt buses(bus.Address());
    LoopState live;
    ShakesOf(live);
    ShootShip(1.0f);
    ASSERT_EQ(ShakesOf(live).size(), 1u);
    platform::HoldScreenSaver(true);
    // The hold's bus thread has connected and waits for the bus's answer.
    ASSERT_TRUE(bus.TakeClient(30.0));
    bool busWaitedOnAtStop = false;
    pad->onShake = [&] { busWaitedOnAtStop = !bus.ClientGone(0.0); };
    Exit();
    pad->onShake = nullptr;
    ASSERT_FALSE(pad->shakes.empty());
    EXPECT_FALSE(Moving(pad->shakes.back()));
    EXPECT_TRUE(busWaitedOnAtStop);
    EXPECT_TRUE(bus.ClientGone(30.0));
}

// Ctrl+Z during a shake: the motors stop before the process does (SDL's
// motors run on for as long as they were told while the process is stopped).
// The game runs in a child of its own, which tells the test each shake
// through a pipe as the motors are told it: 'S' shaking, 's' still.
constexpr char kSuspendChildFd[] = "QV_SUSPEND_CHILD_FD";

// Run only by CtrlZStopsTheShakeFirst, in its child.
TEST(PadSuspend, DISABLED_ChildPart) {
    const char* fd = std::getenv(kSuspendChildFd);
    ASSERT_NE(fd, nullptr);
    const int out = std::atoi(fd);
    OnlyTestPads();
    DemoHeader header;
    header.seed = 7;
    StartRun(header);
    PrepareForOutsideEnds();
    TakeOverStopSignals();
    StartLivePad();
    VirtualPad pad(NamedPad());
    ASSERT_TRUE(pad.PluggedIn()) << SDL_GetError();
    pad.Trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.0f);
    pad.Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0f);
    pad.onShake = [&] {
        const char said = Moving(pad.shakes.back()) ? 'S' : 's';
        ASSERT_EQ(write(out, &said, 1), 1);
    };
    LoopState live;
    RunFrame(live);
    platform::RumblePad(1.0f, 60000);
    while (Game) {
        RunFrame(live);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Exit();
    ResetLiveInput();
}

TEST(PadSuspend, CtrlZStopsTheShakeFirst) {
    int told[2];
    ASSERT_EQ(pipe2(told, O_CLOEXEC), 0);
    const pid_t child = fork();
    if (child == 0) {
        // A group of its own whose parent (this test) shares its session: the
        // kernel discards a stop signal in an orphaned group, which is what
        // the test's own group is when ctest starts it in a session of its own.
        setpgid(0, 0);
        dup2(told[1], 3);
        setenv(kSuspendChildFd, "3", 1);
        for (int sig : {SIGINT, SIGTERM, SIGTSTP}) signal(sig, SIG_DFL);
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) dup2(quiet, STDOUT_FILENO);
        execl("/proc/self/exe", "demo_tests", "--gtest_also_run_disabled_tests",
              "--gtest_filter=PadSuspend.DISABLED_ChildPart", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(told[1]);
    ASSERT_GT(child, 0);
    std::string said;
    // Reads what the child says until want is said; false if it ends first.
    auto readUntil = [&](char want) {
        char c = 0;
        while (read(told[0], &c, 1) == 1) {
            said += c;
            if (c == want) return true;
        }
        return false;
    };
    ASSERT_TRUE(readUntil('S')) << said;
    ASSERT_EQ(kill(child, SIGTSTP), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    EXPECT_TRUE(WIFSTOPPED(status)) << status;
    // Everything said before the stop: the shake, then the motors' stop.
    fcntl(told[0], F_SETFL, O_NONBLOCK);
    char c = 0;
    while (read(told[0], &c, 1) == 1) said += c;
    EXPECT_EQ(said.back(), 's') << said;
    ASSERT_EQ(kill(child, SIGCONT), 0);
    ASSERT_EQ(kill(child, SIGTERM), 0);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    close(told[0]);
}

}  // namespace
