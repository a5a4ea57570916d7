// The ship: aim, thrust, speed limit, edges, friction, camera follow, hits and death.
#include <cmath>

#include "game/fixture.h"
#include "player/weapon.h"
#include "shots/laser.h"
#include "shots/proton.h"

namespace {

// The expected colour of the ship's sparks and death burst. The burst keeps the red, green and
// blue but has an alpha of 0.5.
const ol::Rgba kShipColor(1.0, 0.7, 0.0, 1.0);

// Each test starts with a ship at rest in the world, at (400, 300), with a radius of 25, a health
// of 5 and a top speed of 2 per axis. The expected numbers below follow from these.
class PlayerTest : public WorldTest {
protected:
    // The base class sets up the world first, because the ship is placed into it.
    void SetUp() override {
        WorldTest::SetUp();
        P1 = NewShip(400, 300);
    }
    // One ship step with the pointer kept over the ship's centre, so that the
    // aim does not matter.
    void Step() { P1->ThinkMove(); }
    // Keys are bits in the shared input, so several can be held at once. A key stays down over any
    // number of steps until it is released here.
    void Hold(InputKey k, bool down = true) {
        if (down)
            Input.keys |= k;
        else
            Input.keys &= ~k;
    }
    // An enemy proton of the given damage, appended to EShots.
    void AddEnemyShot(float x, float y, float damage) {
        EShots.push_back(new CProton(0, x, y, 24.0f, 0.0f, 1.0f, 1.0f, ol::Rgba(1.0, 0.0, 0.0, 0.5),
                                     60.0f, damage));
    }
};

// The angle is atan2's in degrees, except that results from 90 up to 180 come out 360 lower.
// Straight below is 90 - 360 = -270 and below to the left is 135 - 360 = -225, while 45 stays as
// it is.
TEST_F(PlayerTest, AimPointsAtThePointerWithinMinus270To90) {
    struct Case {
        int mx, my;
        float expected;
    };
    const Case cases[] = {
        {500, 300, 0.0f},  {400, 400, -270.0f}, {400, 200, -90.0f}, {300, 300, -180.0f},
        {500, 400, 45.0f}, {300, 200, -135.0f}, {500, 200, -45.0f}, {300, 400, -225.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pointer " << c.mx << "," << c.my);
        Input.mouseX = c.mx;
        Input.mouseY = c.my;
        Step();
        EXPECT_NEAR(P1->aimAngle, c.expected, 1e-4);
    }
}

TEST_F(PlayerTest, AimUsesTheShipsScreenPositionUnderAScrolledCamera) {
    // The ship at world (400, 300) shows at screen (250, 180).
    CamX = 150;
    CamY = 120;
    for (int mx = 0; mx < 800; mx += 37) {
        for (int my = 0; my < 600; my += 41) {
            Input.mouseX = mx;
            Input.mouseY = my;
            Step();
            const float dx = mx - 250.0f, dy = my - 180.0f;
            if (dx == 0 && dy == 0) continue;
            SCOPED_TRACE(testing::Message() << "pointer " << mx << "," << my);
            EXPECT_GE(P1->aimAngle, -270.0f);
            EXPECT_LE(P1->aimAngle, 90.0f);
            // Comparing cosine and sine checks the direction without caring about full turns;
            // which turn the angle lies in is checked by the range above.
            const double a = P1->aimAngle * M_PI / 180.0;
            const double len = std::sqrt(dx * dx + dy * dy);
            EXPECT_NEAR(std::cos(a), dx / len, 1e-4);
            EXPECT_NEAR(std::sin(a), dy / len, 1e-4);
        }
    }
}

// A step adds a thrust of 0.2, caps the velocity at 2, moves the ship and then takes off 0.08 of
// friction. The net gain is 0.12 a frame, so frame 15 moves it by 1.88 and frame 16 by 0.2 + 15 *
// 0.12 = 2.
TEST_F(PlayerTest, HeldKeyReachesTheSpeedCapAfter16FramesAndCoastsToRest) {
    // Pointer over the ship; the keys of both layouts must work.
    for (InputKey k : {IK_RIGHT, IK_D}) {
        SCOPED_TRACE(k);
        P1->x = 100;
        P1->vx = 0;
        Hold(k);
        float lastStep = 0;
        for (int frame = 1; frame <= 30; ++frame) {
            const float before = P1->x;
            Step();
            lastStep = P1->x - before;
            if (frame < 16) {
                EXPECT_NEAR(lastStep, 0.2f + 0.12f * (frame - 1), 1e-4) << "frame " << frame;
                EXPECT_LT(lastStep, 1.999f) << "frame " << frame;
            } else {
                EXPECT_NEAR(lastStep, 2.0f, 1e-4) << "frame " << frame;
            }
        }
        EXPECT_NEAR(P1->vx, 1.92f, 1e-4);  // capped, then friction

        Hold(k, false);
        const float releasedAt = P1->x;
        int frames = 0;
        // Coasting from 1.92 at 0.08 a frame takes 24 frames and covers 1.92 + 1.84 + ... + 0.08 =
        // 24 pixels. Rounding can leave a tiny remainder that needs one more frame.
        while (P1->vx != 0 && frames < 100) {
            const float v = P1->vx;
            Step();
            EXPECT_LT(P1->vx, v);
            EXPECT_GE(P1->vx, 0.0f);
            ++frames;
        }
        EXPECT_EQ(P1->vx, 0.0f);
        EXPECT_NEAR(frames, 24, 1);
        EXPECT_NEAR(P1->x - releasedAt, 24.0f, 1.0f);
        const float restX = P1->x;
        Step();
        EXPECT_EQ(P1->x, restX);
    }
}

TEST_F(PlayerTest, EachDirectionThrustsAlongItsAxis) {
    struct Case {
        InputKey arrow, letter;
        float vx, vy;  // sign of the velocity after one frame
    };
    const Case cases[] = {
        {IK_LEFT, IK_A, -1, 0},
        {IK_RIGHT, IK_D, 1, 0},
        {IK_UP, IK_W, 0, -1},
        {IK_DOWN, IK_S, 0, 1},
    };
    for (const Case& c : cases) {
        for (InputKey k : {c.arrow, c.letter}) {
            SCOPED_TRACE(k);
            // Position and velocity are reset for each key, so that what the previous one left
            // behind does not add to the result.
            P1->x = 400;
            P1->y = 300;
            P1->vx = P1->vy = 0;
            Hold(k);
            Step();
            Hold(k, false);
            // Thrust 0.2 less friction 0.08.
            EXPECT_NEAR(P1->vx, c.vx * 0.12f, 1e-5);
            EXPECT_NEAR(P1->vy, c.vy * 0.12f, 1e-5);
            EXPECT_NEAR(P1->x, 400 + c.vx * 0.2f, 1e-4);
            EXPECT_NEAR(P1->y, 300 + c.vy * 0.2f, 1e-4);
        }
    }
}

TEST_F(PlayerTest, EdgeRuleWithholdsThrustButTheShipCoastsOn) {
    // World 1200 x 900; thrust stops within radius + 5 = 30 of an edge.
    struct Case {
        InputKey key;
        float startX, startY;
        // Points at the live coordinate of the ship, so the loop reads the current position along
        // the axis under test.
        float* pos;
        float edge;  // the world edge the ship heads to
    };
    const Case cases[] = {
        {IK_LEFT, 200, 300, &P1->x, 0},
        {IK_RIGHT, 1000, 300, &P1->x, 1200},
        {IK_UP, 400, 200, &P1->y, 0},
        {IK_DOWN, 400, 700, &P1->y, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        P1->x = c.startX;
        P1->y = c.startY;
        P1->vx = P1->vy = 0;
        Hold(c.key);
        float closest = 1e9f;
        // About 170 pixels to the margin at 2 a frame, plus speeding up and coasting, take well
        // under 400 frames, so the ship is at rest by the end.
        for (int frame = 0; frame < 400; ++frame) {
            Step();
            closest = std::min(closest, std::fabs(*c.pos - c.edge));
        }
        Hold(c.key, false);
        // It passed the 30-pixel line at full speed and coasted about 24 more
        // pixels, but never reached the edge; then it rests with the key held.
        EXPECT_LT(closest, 30.0f);
        // The last thrust happens more than 30 from the edge. That frame moves the ship by at most
        // 2 and the coasting by about 24 more, so roughly 4 pixels remain.
        EXPECT_GT(closest, 2.0f);
        EXPECT_EQ(P1->vx, 0.0f);
        EXPECT_EQ(P1->vy, 0.0f);
    }
}

TEST_F(PlayerTest, NoThrustTowardsAnEdgeFromInsideTheMargin) {
    // Exactly radius + 5 from the left edge: "greater than" fails.
    P1->x = 30;
    Hold(IK_LEFT);
    Step();
    EXPECT_EQ(P1->vx, 0.0f);
    EXPECT_EQ(P1->x, 30.0f);
    // Thrust away from that edge still works.
    Hold(IK_LEFT, false);
    Hold(IK_RIGHT);
    Step();
    // The margin blocks just the thrust towards its own edge; otherwise a ship that coasted into
    // it could not leave.
    EXPECT_GT(P1->vx, 0.0f);
}

// Each pair mixes an arrow with a letter of the other layout, so the two layouts must act on the
// same axis. The thrusts cancel before friction, and a ship at rest stays at rest.
TEST_F(PlayerTest, OppositeKeysCancel) {
    Hold(IK_LEFT);
    Hold(IK_D);
    Hold(IK_UP);
    Hold(IK_S);
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_EQ(P1->vx, 0.0f);
    EXPECT_EQ(P1->vy, 0.0f);
    EXPECT_FLOAT_EQ(P1->x, 400.0f);
    EXPECT_FLOAT_EQ(P1->y, 300.0f);

    // A moving ship with both keys held is slowed by friction alone.
    P1->vx = 1.5f;
    Step();
    EXPECT_NEAR(P1->vx, 1.42f, 1e-5);
}

// Taking 0.08 from 0.079 would give -0.001 and let the ship creep backwards for good. Friction
// therefore sets a velocity smaller than its step to exactly 0, for both signs.
TEST_F(PlayerTest, FrictionStopsAVelocityBelowItsStep) {
    // maxSpeed 2: friction step 0.08. The ship still moves by the velocity
    // before friction acts.
    struct Case {
        float v, after;
    };
    const Case cases[] = {
        {0.079f, 0.0f}, {-0.079f, 0.0f}, {0.5f, 0.42f}, {-0.5f, -0.42f}, {0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        P1->x = 400;
        P1->y = 300;
        P1->vx = c.v;
        P1->vy = c.v;
        Step();
        EXPECT_NEAR(P1->vx, c.after, 1e-6);
        EXPECT_NEAR(P1->vy, c.after, 1e-6);
        EXPECT_NEAR(P1->x, 400 + c.v, 1e-4);
        EXPECT_NEAR(P1->y, 300 + c.v, 1e-4);
    }
}

// Each axis is cut on its own: 5 becomes 2 and -7 becomes -2. On a diagonal the ship thus moves
// about 2.83 a frame, more than along one axis.
TEST_F(PlayerTest, SpeedIsCappedPerAxis) {
    P1->vx = 5;
    P1->vy = -7;
    Step();
    EXPECT_FLOAT_EQ(P1->x, 402.0f);
    EXPECT_FLOAT_EQ(P1->y, 298.0f);
}

TEST_F(PlayerTest, CameraFollowsOnlyInTheOuterThirdTheShipHeadsTo) {
    // 800 x 600: horizontal thirds at 266 and 532, vertical at 200 and 400.
    // Positions are on screen after the move; velocity 2 per frame.
    struct Case {
        float screenAfterMove;
        float v;
        bool follows;
    };
    // Both conditions are needed: the ship is beyond the third's line and moves further out. At
    // 700 with velocity -2 it heads back to the middle and the camera rests; exactly on 266 or 532
    // it rests too.
    const Case horizontal[] = {
        {200, -2, true}, {200, 2, false}, {265.5f, -2, true}, {266, -2, false}, {400, -2, false},
        {400, 2, false}, {532, 2, false}, {532.5f, 2, true},  {700, 2, true},   {700, -2, false},
    };
    for (const Case& c : horizontal) {
        SCOPED_TRACE(testing::Message() << "x " << c.screenAfterMove << " v " << c.v);
        CamX = 100;
        CamY = 50;
        // The start is set back by one step so that the ship lands on the wanted screen position.
        // For 200 and -2 it starts at world 302 and ends at 300, which is screen 200 with the
        // camera at 100.
        P1->x = CamX + c.screenAfterMove - c.v;
        P1->y = CamY + 300;
        P1->vx = c.v;
        P1->vy = 0;
        Step();
        // The camera moves by the full 2 that the ship moved, not by the 1.92 left after friction.
        // Otherwise the ship would drift across the screen.
        EXPECT_FLOAT_EQ(CamX, c.follows ? 100 + c.v : 100);
        EXPECT_FLOAT_EQ(CamY, 50.0f);
    }
    const Case vertical[] = {
        {150, -2, true}, {150, 2, false}, {200, -2, false}, {300, 2, false},
        {400, 2, false}, {450, 2, true},  {450, -2, false},
    };
    for (const Case& c : vertical) {
        SCOPED_TRACE(testing::Message() << "y " << c.screenAfterMove << " v " << c.v);
        CamX = 100;
        CamY = 50;
        P1->x = CamX + 400;
        P1->y = CamY + c.screenAfterMove - c.v;
        P1->vx = 0;
        P1->vy = c.v;
        Step();
        EXPECT_FLOAT_EQ(CamY, c.follows ? 50 + c.v : 50);
        EXPECT_FLOAT_EQ(CamX, 100.0f);
    }
}

// The shot counts as a point against the ship's radius of 25, rim included. The offset (-15, 20)
// is exactly 25 long and hits; (18, 18) is about 25.46 long and misses.
TEST_F(PlayerTest, ShotOnTheRimHitsAndOneJustOutsideMisses) {
    struct Case {
        float dx, dy;
        bool hits;
    };
    const Case cases[] = {
        {25, 0, true}, {-15, 20, true}, {0, -25, true}, {25.01f, 0, false}, {18, 18, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        P1->health = 5;
        // Sparks from an earlier hit would break the count of one emitter below.
        KillEmitters();
        AddEnemyShot(400 + c.dx, 300 + c.dy, 1.0f);
        P1->ThinkGetHit(0);
        if (c.hits) {
            EXPECT_FLOAT_EQ(P1->health, 4.0f);
            EXPECT_TRUE(EShots.empty());
            ASSERT_EQ(Emitters.size(), 1u);
            const CEmitter* sparks = Emitters[0];
            EXPECT_EQ(sparks->particles.size(), 5u);
            EXPECT_FLOAT_EQ(sparks->x, 400 + c.dx);
            EXPECT_FLOAT_EQ(sparks->y, 300 + c.dy);
            // Sprayed outwards, away from the ship's centre.
            EXPECT_NEAR(sparks->angle, std::atan2(c.dy, c.dx) * 180 / M_PI, 1e-3);
            EXPECT_EQ(sparks->dir, PD_OUTWARD);
            EXPECT_FLOAT_EQ(sparks->color.g, kShipColor.g);
        } else {
            EXPECT_FLOAT_EQ(P1->health, 5.0f);
            EXPECT_EQ(EShots.size(), 1u);
            EXPECT_TRUE(Emitters.empty());
            // A shot that missed is still in EShots and would be counted again in the next case.
            KillShots();
        }
    }
}

TEST_F(PlayerTest, NullEnemyShotIsIgnored) {
    EShots.push_back(nullptr);
    P1->ThinkGetHit(0);
    EXPECT_EQ(EShots.size(), 1u);
    EXPECT_FLOAT_EQ(P1->health, 5.0f);
    EShots.clear();
}

TEST_F(PlayerTest, HealthStopsAtZeroAndTheShipDiesOnTheNextThinkPlayer) {
    // The damage of 7 exceeds the health of 5, so the health must stop at 0 and not reach -2.
    AddEnemyShot(400, 300, 7.0f);
    P1->ThinkGetHit(0);
    EXPECT_EQ(P1->health, 0.0f);

    // The last Think still runs: the dying ship fires before it is removed.
    KillEmitters();
    LB_Down = true;
    Input.mouseX = 600;
    Input.mouseY = 300;
    // The ship thinks first and the death test comes after it, so the held button still fires a
    // beam in this call. P1 is null from then on.
    ThinkPlayer();
    EXPECT_EQ(P1, nullptr);
    ASSERT_EQ(Shots.size(), 1u);
    EXPECT_NE(dynamic_cast<CParticleBeam*>(Shots[0]), nullptr);

    // The death burst is the last emitter, after the beam's two sprays.
    ASSERT_FALSE(Emitters.empty());
    const CEmitter* burst = Emitters.back();
    EXPECT_EQ(burst->particles.size(), 200u);
    EXPECT_EQ(burst->maxParticles, 200);
    EXPECT_FLOAT_EQ(burst->x, 400.0f);
    EXPECT_FLOAT_EQ(burst->y, 300.0f);
    EXPECT_FLOAT_EQ(burst->color.a, 0.5f);
    EXPECT_FLOAT_EQ(burst->color.r, kShipColor.r);

    // Nothing happens without a ship.
    ThinkPlayer();
    EXPECT_EQ(P1, nullptr);
}

TEST_F(PlayerTest, ShipWithHealthLeftSurvivesThinkPlayer) {
    P1->health = 0.001f;
    ThinkPlayer();
    ASSERT_NE(P1, nullptr);
}

// With Delta at 0 thrust, friction and movement all come to nothing, but the aim depends on
// positions alone. It still turns to the pointer straight below, which is -270.
TEST_F(PlayerTest, DeltaZeroFreezesMovementButNotTheAim) {
    Delta = 0;
    Hold(IK_RIGHT);
    Hold(IK_DOWN);
    Input.mouseX = 400;
    Input.mouseY = 500;
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_EQ(P1->x, 400.0f);
    EXPECT_EQ(P1->y, 300.0f);
    EXPECT_EQ(P1->vx, 0.0f);
    EXPECT_EQ(P1->vy, 0.0f);
    EXPECT_EQ(CamX, 0.0f);
    EXPECT_NEAR(P1->aimAngle, -270.0f, 1e-4);
}

TEST_F(PlayerTest, ShipStartsWithAReadyParticleCannon) {
    const CParticleCannon* gun = dynamic_cast<const CParticleCannon*>(P1->weapon);
    ASSERT_NE(gun, nullptr);
    EXPECT_FLOAT_EQ(gun->fireDelay, 20.0f);
    EXPECT_FLOAT_EQ(gun->shotLife, 60.0f);
    EXPECT_EQ(gun->cooldown, 0.0f);
    EXPECT_FLOAT_EQ(P1->health, 5.0f);
}

TEST_F(PlayerTest, WeaponFiresFromTheMovedShipAlongTheStartOfFrameAim) {
    // The ship holds a single weapon through this pointer, so the old one is freed before the new
    // one takes its place.
    delete P1->weapon;
    P1->weapon = new CLaserGun(0.5f, 50.0f);
    LB_Down = true;
    Input.mouseX = 400;
    Input.mouseY = 500;  // straight below: -270
    P1->vx = 2;
    // The aim is taken first, then the ship moves, then the weapon fires. From the moved ship at
    // 402 the pointer would lie at about -269.4, so an exact -270 shows that the angle dates from
    // before the move.
    P1->Think();
    ASSERT_EQ(Shots.size(), 1u);
    EXPECT_FLOAT_EQ(Shots[0]->x, 402.0f);
    EXPECT_FLOAT_EQ(Shots[0]->y, 300.0f);
    EXPECT_FLOAT_EQ(Shots[0]->angle, -270.0f);
}

}  // namespace
