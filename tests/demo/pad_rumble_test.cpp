// The pad's rumble follows the ship in live play only: a short, lighter shake
// when it is hit, a full one when it is destroyed, a stop when the game
// pauses, and nothing at all while a demo replays the same frames.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "demo/world_run.h"
#include "enemies/enemy.h"
#include "game/virtual_pad.h"
#include "pickups/bonus.h"
#include "player/player.h"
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

}  // namespace
