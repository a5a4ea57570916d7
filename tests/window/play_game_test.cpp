// The game's own frame, fed by demos, in a real window with every image
// drawn, judged from the world state by frame number: the ship flees to the
// far corner with the button held, the camera follows it there and the
// particle cannon fires one beam every 200 frames; steered over weapon
// pick-ups, the ship takes the gun each one offers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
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
#include "shell/frame.h"
#include "shell/startup.h"
#include "shots/laser.h"
#include "shots/proton.h"
#include "window/frame_reader.h"
#include "window/screen_once.h"
#include "world/world.h"

namespace {

class PlayGame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnsureScreen()) << "needs DISPLAY (an Xvfb server)";
        ASSERT_TRUE(LoadNumbered("projectiles", 3, BMPSHOT));
        ASSERT_TRUE(LoadNumbered("weapons", 5, BMPWEAPON));
        ASSERT_TRUE(LoadNumbered("bonuses", 1, BMPPOWERUP));
        ASSERT_TRUE(LoadNumbered("bombs", 1, BMPBOMB));
        const std::string data = std::string(QV_BUILD_DIR) + "/data/";
        BmpBG = new ol::Bitmap(data + "backgrounds/1.png", 0);
        BmpCursor = new ol::Bitmap(data + "cursor.png", data + "cursor_a.png", 0);
        ASSERT_TRUE(BmpBG->IsValid());
        ScreenW = kFrameW;
        ScreenH = kFrameH;
    }
    void TearDown() override {
        Exit();
        CamX = CamY = 0.0f;
        Input = InputSnapshot();
        LB_Down = false;
        Delta = 1.0f;
    }

    // Plays demo from its start in the window, calling after(n) once frame n
    // (from 1) is over; returns the frames played.
    template <class After>
    long Play(FrameFeed& feed, const DemoHeader& header, long frames, After after) {
        RestartRun(header.seed);
        return RunFrames(feed, frames, after);
    }
};

// A beam fired this frame: shot by ThinkPlayer, aged once by ThinkShots.
int BeamsFiredThisFrame() {
    int fired = 0;
    for (const CShot* s : Shots)
        fired += dynamic_cast<const CParticleBeam*>(s) != nullptr && s->age == 0.5f;
    return fired;
}

TEST_F(PlayGame, FleeingShipScrollsToTheFarCornerAndFiresABeamEvery200Frames) {
    // Aim back up-left, over the opening enemies, and run for the lower right
    // corner with the button held: diagonally the ship outruns the chasers.
    Demo demo;
    demo.header.seed = 20261213;
    DemoFrame frame;
    frame.delta = 1.0f;
    frame.input.keys = IK_RIGHT | IK_DOWN;
    frame.input.mouseX = 100;
    frame.input.mouseY = 100;
    frame.input.buttons = 1;
    demo.frames.assign(700, frame);
    ReplayFeed feed(demo.frames);

    std::vector<long> beams;
    long cornerReached = 0;
    float shownX = 0.0f, shownY = 0.0f;
    const long played = Play(feed, demo.header, 700, [&](long n) {
        ASSERT_NE(P1, nullptr) << "the ship was destroyed at frame " << n;
        for (int b = BeamsFiredThisFrame(); b > 0; --b) beams.push_back(n);
        // The ship's scroll may overshoot by one step; the next frame's clamp
        // takes it back, so what is shown only ever moves towards the corner.
        EXPECT_LE(CamX, 400.0f + P1->maxSpeed) << "frame " << n;
        EXPECT_LE(CamY, 300.0f + P1->maxSpeed) << "frame " << n;
        const float nextX = std::min(CamX, 400.0f), nextY = std::min(CamY, 300.0f);
        EXPECT_GE(nextX, shownX) << "frame " << n;
        EXPECT_GE(nextY, shownY) << "frame " << n;
        shownX = nextX;
        shownY = nextY;
        if (cornerReached == 0 && nextX == 400.0f && nextY == 300.0f) cornerReached = n;
    });
    ASSERT_EQ(played, 700);

    // Ready at the start, then every 200 frames: cooldown 20 running down 0.1 a frame.
    ASSERT_GE(beams.size(), 3u);
    EXPECT_EQ(beams[0], 1);
    for (size_t i = 1; i < beams.size(); ++i) EXPECT_EQ(beams[i] - beams[i - 1], 200) << i;

    // From (400, 300) at 2 pixels a frame the ship needs some 400 frames to the
    // corner (the camera, starting late, a little less); there the ship coasts
    // to rest short of the edge.
    EXPECT_GT(cornerReached, 200);
    EXPECT_LT(cornerReached, 500);
    EXPECT_GT(P1->x, 1150.0f);
    EXPECT_GT(P1->y, 850.0f);
    EXPECT_LT(P1->x, 1200.0f);
    EXPECT_LT(P1->y, 900.0f);
    EXPECT_EQ(P1->vx, 0.0f);
    EXPECT_EQ(P1->vy, 0.0f);
}

// Steers for the nearest weapon pick-up at Delta 1, veering away from any
// enemy that comes close, aiming at the nearest one with the button held;
// what it does is written to a demo.
class PickupSeeker : public FrameFeed {
public:
    float NextDelta(float) override { return 1.0f; }
    InputSnapshot NextInput() override {
        InputSnapshot input;
        input.buttons = 1;
        input.mouseX = kFrameW / 2;
        input.mouseY = kFrameH / 2;
        if (P1 == nullptr) return input;
        const CBonus* goal = nullptr;
        for (const CBonus* b : Bonus)
            if (dynamic_cast<const CWeaponBonus*>(b) != nullptr &&
                (goal == nullptr || Distance(b->x, b->y) < Distance(goal->x, goal->y)))
                goal = b;
        const CEnemy* target = nullptr;
        for (const CEnemy* e : Enemies)
            if (target == nullptr || Distance(e->x, e->y) < Distance(target->x, target->y))
                target = e;
        float gx = goal != nullptr ? goal->x : 600.0f, gy = goal != nullptr ? goal->y : 450.0f;
        if (target != nullptr && Distance(target->x, target->y) < 150.0f) {
            gx = 2 * P1->x - target->x;
            gy = 2 * P1->y - target->y;
        }
        if (gx < P1->x - 8) input.keys |= IK_A;
        if (gx > P1->x + 8) input.keys |= IK_D;
        if (gy < P1->y - 8) input.keys |= IK_W;
        if (gy > P1->y + 8) input.keys |= IK_S;
        if (target != nullptr) {
            input.mouseX = std::clamp(static_cast<int>(target->x - CamX), 0, kFrameW - 1);
            input.mouseY = std::clamp(static_cast<int>(target->y - CamY), 0, kFrameH - 1);
        }
        return input;
    }

private:
    static float Distance(float x, float y) { return std::hypot(x - P1->x, y - P1->y); }
};

// The gun a weapon pick-up of this type gives.
bool IsGunOfType(const CWeapon* w, int type) {
    return w != nullptr && static_cast<int>(KindOf(*w)) == type;
}

TEST_F(PlayGame, ShipTakesTheGunOfEachWeaponPickupItReaches) {
    DemoHeader header;
    // A run whose ship reaches its first weapon pick-up some 500 frames in.
    header.seed = 17;
    // Named by process, so that test runs side by side keep to their own file.
    const std::string path = "/tmp/qv_play_pickups_" + std::to_string(getpid()) + ".qvd";
    DemoWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(path, header, error)) << error;
    PickupSeeker seeker;
    RecordingFeed feed(writer, &seeker);

    struct Seen {
        const CBonus* bonus;
        int type;
        float x, y;
    };
    std::vector<Seen> before;
    const CWeapon* gun = nullptr;
    int taken = 0;
    Play(feed, header, 4000, [&](long n) {
        if (P1 == nullptr || taken >= 1) {
            Game = false;
            return;
        }
        if (gun != nullptr && P1->weapon != gun) {
            // The weapon changed: a weapon pick-up in reach has gone this frame.
            const Seen* took = nullptr;
            for (const Seen& s : before) {
                const bool gone = std::find(Bonus.begin(), Bonus.end(), s.bonus) == Bonus.end();
                const float reach = 32.0f + P1->radius;
                if (gone && std::hypot(s.x - P1->x, s.y - P1->y) <= reach + 0.01f) took = &s;
            }
            ASSERT_NE(took, nullptr) << "the gun changed at frame " << n << " with no pick-up";
            EXPECT_TRUE(IsGunOfType(P1->weapon, took->type))
                << "frame " << n << ": pick-up type " << took->type;
            ++taken;
        }
        gun = P1->weapon;
        before.clear();
        for (const CBonus* b : Bonus)
            if (dynamic_cast<const CWeaponBonus*>(b) != nullptr)
                before.push_back({b, b->type, b->x, b->y});
    });
    ASSERT_TRUE(writer.Finish(error)) << error;
    EXPECT_GE(taken, 1) << "the ship reached no weapon pick-up; demo in " << path;
    if (!HasFailure()) std::remove(path.c_str());
}

}  // namespace
