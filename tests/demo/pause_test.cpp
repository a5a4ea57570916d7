// Paused frames change nothing of the world, whatever is held during them,
// and play resumes exactly: a demo with pauses ends in the world of the same
// demo without them, frame for frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "demo/demofile.h"
#include "demo/digest.h"
#include "demo/feeds.h"
#include "demo/world_run.h"
#include "effects/emitter.h"
#include "enemies/enemy.h"
#include "pickups/bonus.h"
#include "player/player.h"
#include "player/weapon.h"
#include "shots/shot.h"

namespace {

// What the digest leaves out and a pause must also keep: every clock,
// spin and glow, the cursor's angle and the loop's spawn clocks.
std::vector<float> Clocks(const LoopState& loop) {
    std::vector<float> v = {loop.spawnClock, loop.bonusTimer, mAngle};
    if (P1 != nullptr) {
        v.insert(v.end(), {P1->vx, P1->vy, P1->aimAngle, P1->glow});
        if (P1->weapon != nullptr) v.push_back(P1->weapon->cooldown);
    }
    for (const CEnemy* e : Enemies)
        v.insert(v.end(), {e->heading, e->alpha, e->glow, e->spawnTimer, e->shotTimer});
    for (const std::vector<CShot*>* list : {&Shots, &EShots})
        for (const CShot* s : *list) v.insert(v.end(), {s->spin, s->age, s->opacity});
    for (const CBonus* b : Bonus) v.insert(v.end(), {b->size, b->spin, b->glow, b->opacity});
    for (const CEmitter* e : Emitters)
        for (const CParticle* p : e->particles) v.insert(v.end(), {p->x, p->y, p->age});
    return v;
}

struct FrameState {
    std::string digest;
    std::vector<float> clocks;
    float camX, camY;
};

FrameState StateNow(const LoopState& loop) { return {WorldDigest(), Clocks(loop), CamX, CamY}; }

// The camera as the next frame's clamp leaves it: a scroll may overshoot the
// world's edge by one step, and a paused frame still clamps it back.
float Clamped(float cam, float most) { return std::min(std::max(cam, 0.0f), most); }

// Plays frames from the header's fresh world, keeping the state after each.
std::vector<FrameState> Play(const DemoHeader& header, const std::vector<DemoFrame>& frames) {
    StartRun(header);
    return StatesAfterEachFrame(frames, StateNow);
}

// Paused frames as a player makes them: steering, firing, aiming about,
// at all sorts of frame rates.
std::vector<DemoFrame> PausedFrames(int count) {
    std::vector<DemoFrame> frames(count);
    for (int i = 0; i < count; ++i) {
        DemoFrame& f = frames[i];
        f.delta = 0.5f + 0.25f * (i % 7);
        f.input.paused = true;
        f.input.keys = (i % 3 == 0 ? IK_RIGHT | IK_UP : IK_S) | (i % 11 == 0 ? IK_PAUSE : 0u);
        f.input.mouseX = 37 * i % 800;
        f.input.mouseY = 53 * i % 600;
        f.input.buttons = i % 2;
    }
    return frames;
}

class PauseTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(ReadDemo(std::string(QV_TEST_DEMOS) + "/played.qvd", demo, error)) << error;
        ASSERT_GT(demo.frames.size(), 600u);
    }
    void TearDown() override { Exit(); }
    Demo demo;
};

TEST_F(PauseTest, PausedFramesChangeNothingAndPlayResumesExactly) {
    const std::vector<FrameState> plain = Play(demo.header, demo.frames);
    ASSERT_EQ(plain.size(), demo.frames.size());

    // Pauses at the very start, mid-fight and one frame long.
    const struct {
        size_t after;  // plain frames before the pause
        int length;
    } pauses[] = {{0, 20}, {300, 150}, {301, 1}, {550, 40}};
    std::vector<DemoFrame> frames;
    std::vector<size_t> plainIndex;  // per frame: the plain frame it matches, or npos
    size_t next = 0;
    for (const auto& p : pauses) {
        for (; next < p.after; ++next) {
            frames.push_back(demo.frames[next]);
            plainIndex.push_back(next);
        }
        for (const DemoFrame& f : PausedFrames(p.length)) {
            frames.push_back(f);
            plainIndex.push_back(std::string::npos);
        }
    }
    for (; next < demo.frames.size(); ++next) {
        frames.push_back(demo.frames[next]);
        plainIndex.push_back(next);
    }

    StartRun(demo.header);
    ReplayFeed feed(frames);
    LoopState loop;
    loop.feed = &feed;
    FrameState before = StateNow(loop);
    for (size_t n = 0; n < frames.size(); ++n) {
        SCOPED_TRACE("frame " + std::to_string(n + 1));
        ASSERT_TRUE(Game);
        RunFrame(loop);
        EXPECT_EQ(ol::Transforms::Depth(), 0);  // the world shift is gone, drawn or not
        const FrameState now = StateNow(loop);
        if (plainIndex[n] == std::string::npos) {
            EXPECT_EQ(Delta, 0.0f);
            EXPECT_EQ(now.digest, before.digest);
            EXPECT_EQ(now.clocks, before.clocks);
            EXPECT_EQ(now.camX, Clamped(before.camX, 0.5f * ScreenW));
            EXPECT_EQ(now.camY, Clamped(before.camY, 0.5f * ScreenH));
        } else {
            const FrameState& want = plain[plainIndex[n]];
            EXPECT_EQ(now.digest, want.digest);
            EXPECT_EQ(now.clocks, want.clocks);
            EXPECT_EQ(now.camX, want.camX);
            EXPECT_EQ(now.camY, want.camY);
        }
        before = now;
    }
    EXPECT_EQ(before.digest, plain.back().digest);
}

TEST_F(PauseTest, APausedRunStandsStillAndStillEndsOnEscape) {
    std::vector<DemoFrame> frames(demo.frames.begin(), demo.frames.begin() + 200);
    std::vector<DemoFrame> paused = PausedFrames(60);
    paused.back().input.keys |= IK_ESC;
    frames.insert(frames.end(), paused.begin(), paused.end());
    const std::vector<FrameState> states = Play(demo.header, frames);
    ASSERT_EQ(states.size(), frames.size());
    EXPECT_FALSE(Game);
    for (size_t n = 200; n < states.size(); ++n) {
        EXPECT_EQ(states[n].digest, states[199].digest) << "frame " << n + 1;
        EXPECT_EQ(states[n].clocks, states[199].clocks) << "frame " << n + 1;
    }
}

// The frame counter's own Delta, and inputs from a script.
class MeasuredFeed : public FrameFeed {
public:
    explicit MeasuredFeed(std::vector<InputSnapshot> inputs) : inputs(std::move(inputs)) {}
    float NextDelta(float measured) override { return measured; }
    InputSnapshot NextInput() override { return inputs[next++]; }

private:
    std::vector<InputSnapshot> inputs;
    size_t next = 0;
};

// Frames 10 ms apart on a test clock, with a pause in which the loop stalls
// for five seconds: the frames after it still run at the rate measured
// before it, not at one frame per pause.
TEST_F(PauseTest, LeavingAPauseKeepsTheRateMeasuredBeforeIt) {
    long now = 0;
    ol::FpsCounter::SetClock([&now] { return now; });
    ol::FpsCounter::Start(85.0f);
    std::vector<InputSnapshot> inputs(300);
    for (size_t i = 120; i < 150; ++i) inputs[i].paused = true;
    MeasuredFeed feed(inputs);
    StartRun(demo.header);
    LoopState loop;
    loop.feed = &feed;
    for (size_t n = 0; n < inputs.size(); ++n) {
        now += n == 135 ? 5000 : 10;
        RunFrame(loop);
        if (n < 50) continue;  // before the first measurement
        EXPECT_FLOAT_EQ(Delta, inputs[n].paused ? 0.0f : 0.85f) << "frame " << n + 1;
    }
    ol::FpsCounter::SetClock({});
}

}  // namespace
