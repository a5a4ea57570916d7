/*
 * Checks an enemy's whole life: how it is built, fades in, steers, shoots or chases, is hit, dies,
 * and how the spawner makes new ones. Most tests put an enemy into Enemies, run FinishSpawnIn and
 * then call a single step such as ThinkMove, ThinkShoot or ThinkCollide; others run the whole
 * ThinkEnemies pass. What they read and set is the game's global state: Enemies, Shots, EShots,
 * Emitters, P1, Delta, Kills, Exp and the random sequence. A loop over cases therefore has to
 * clear what it left behind wherever the next case counts it. Creating an enemy already makes two
 * emitters, so tests that count sparks or sprays clear Emitters after building the enemy.
 */
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "game/fixture.h"
#include "shots/laser.h"
#include "shots/proton.h"
#include "shots/shotpass.h"

namespace {

// Enemies as the game makes them.
CEnemyShooter* NewShooter(int sides, float x = 400.0f, float y = 300.0f, int colour = 1) {
    // NewEnemy's first argument picks the class, 0 for a shooter and 1 for a chaser. The cast is
    // unchecked, so number and type must be changed together.
    return static_cast<CEnemyShooter*>(NewEnemy(0, sides, x, y, colour));
}

CEnemyChaser* NewChaser(float x = 400.0f, float y = 300.0f) {
    return static_cast<CEnemyChaser*>(NewEnemy(1, 0, x, y, 0));
}

// The ship the game starts with, of another size.
CPlayer* SizedShip(float x, float y, float radius) {
    CPlayer* ship = NewShip(x, y);
    ship->radius = radius;
    return ship;
}

// Runs only the fade-in, so the enemy has not yet moved, drawn a target or fired when this
// returns. The fade counts calls and not time, so the loop also ends while Delta is 0.
void FinishSpawnIn(CEnemy* e) {
    while (!e->spawned) e->ThinkSpawn();
}

// The mean of the corners as they stand after rotation and movement. For a regular polygon that is
// its centre, whichever way it is turned.
ol::Vec2D BodyCentre(const CEnemy& e) {
    const std::vector<ol::Vec2D> v = e.body->GetTransformedVertices();
    double sx = 0, sy = 0;
    for (const ol::Vec2D& p : v) {
        sx += p.x;
        sy += p.y;
    }
    return ol::Vec2D(static_cast<float>(sx / v.size()), static_cast<float>(sy / v.size()));
}

// Speed 4 and the default heading of 30 matter to the tests: the spray of a hit takes its speed
// and its reversed direction from the shot.
CProton* NewProton(float x, float y, float damage = 1.0f, float angle = 30.0f) {
    return new CProton(0, x, y, 32.0f, angle, 0.8f, 4.0f, ol::Rgba(0.5, 0.5, 1.0, 0.8), 60.0f,
                       damage);
}

// A laser whose head has run to (headX, headY).
CLaser* NewLaserWithHead(float headX, float headY, float damage = 0.02f) {
    CLaser* l = new CLaser(0, headX - 100.0f, headY, 5.0f, 0.0f, 0.8f, 20.0f,
                           ol::Rgba(255, 50, 0, 230), 60.0f, damage);
    // Set by hand so that no frames need to run before the laser reaches its target. The tail
    // stays 100 pixels to the left, outside an enemy at the head.
    l->headX = headX;
    l->headY = headY;
    return l;
}

size_t ParticlesIn(const CEmitter* em) { return em->particles.size(); }

}  // namespace

using EnemyTest = WorldTest;

TEST_F(EnemyTest, ShooterBodyGrowsWithCorners) {
    struct Case {
        int sides;
        float radius, health, speed, turnRate;
    };
    // Each corner above three multiplies health by 2.5 and adds 0.035 to the speed and 0.5 to the
    // turn rate. The radius is 15 + 1.2^(sides - 3): for five corners 15 + 1.44 = 16.44, with
    // health 2.5 * 2.5 = 6.25.
    const Case cases[] = {
        {3, 16.0f, 1.0f, 1.0f, 2.0f},         {4, 16.2f, 2.5f, 1.035f, 2.5f},
        {5, 16.44f, 6.25f, 1.07f, 3.0f},      {6, 16.728f, 15.625f, 1.105f, 3.5f},
        {7, 17.0736f, 39.0625f, 1.14f, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sides);
        CEnemyShooter* e = NewShooter(c.sides, 300.0f, 200.0f);
        Enemies.push_back(e);
        EXPECT_EQ(e->sides, c.sides);
        EXPECT_NEAR(e->radius, c.radius, 1e-4);
        EXPECT_NEAR(e->health, c.health, 1e-4);
        EXPECT_FLOAT_EQ(e->maxHealth, e->health);
        EXPECT_NEAR(e->speed, c.speed, 1e-5);
        EXPECT_NEAR(e->turnRate, c.turnRate, 1e-5);

        // Corners on the circle, 360/sides apart, the last straight to the right.
        const std::vector<ol::Vec2D>& v = e->body->GetVertices();
        ASSERT_EQ(v.size(), static_cast<size_t>(c.sides));
        for (size_t k = 0; k < v.size(); ++k) {
            // Corner k sits at (k + 1) steps, so the last one lands on a full 360 degrees. Other
            // tests rely on back() being the corner that points right before any rotation.
            const double a = (k + 1) * 2.0 * kPi / c.sides;
            EXPECT_NEAR(v[k].x, 300.0 + std::cos(a) * e->radius, 1e-3);
            EXPECT_NEAR(v[k].y, 200.0 + std::sin(a) * e->radius, 1e-3);
        }
        EXPECT_NEAR(v.back().x, 300.0f + e->radius, 1e-3);
        EXPECT_NEAR(v.back().y, 200.0f, 1e-3);
        EXPECT_NEAR(e->body->GetPivot().x, 300.0f, 1e-3);
        EXPECT_NEAR(e->body->GetPivot().y, 200.0f, 1e-3);
        EXPECT_NEAR(BodyCentre(*e).x, 300.0f, 1e-3);
        EXPECT_NEAR(BodyCentre(*e).y, 200.0f, 1e-3);
    }
}

TEST_F(EnemyTest, ChaserKeepsItsHealthAndGetsOnePixel) {
    CEnemyChaser* e = NewChaser(100.0f, 120.0f);
    Enemies.push_back(e);
    EXPECT_EQ(e->sides, 3);
    // One pixel on top of 7.5, as a three-cornered shooter gets one on top of 15. Health is not
    // scaled for a chaser.
    EXPECT_FLOAT_EQ(e->radius, 8.5f);
    EXPECT_FLOAT_EQ(e->health, 0.5f);
    EXPECT_FLOAT_EQ(e->maxHealth, 0.5f);
    EXPECT_FLOAT_EQ(e->speed, 1.0f);
    EXPECT_FLOAT_EQ(e->normalSpeed, 1.0f);
    EXPECT_FLOAT_EQ(e->turnRate, 2.0f);
    EXPECT_FLOAT_EQ(e->chaseRange, 300.0f);
    EXPECT_NEAR(e->body->GetVertices().back().x, 108.5f, 1e-3);
    EXPECT_NEAR(e->body->GetVertices().back().y, 120.0f, 1e-3);
}

TEST_F(EnemyTest, ChaserWithMoreCornersGetsTheirSpeedButKeepsItsHealth) {
    // Five corners are two above three: 1 + 2 * 0.035 = 1.07 for the speed, while the 0.5 of
    // health passed in stays as it is.
    CEnemyChaser* e = new CEnemyChaser(5, 100.0f, 120.0f, 7.5f, 1.0f, 1.0f, 2.0f, 0.5f, Colors[0]);
    Enemies.push_back(e);
    EXPECT_FLOAT_EQ(e->health, 0.5f);
    EXPECT_FLOAT_EQ(e->maxHealth, 0.5f);
    EXPECT_FLOAT_EQ(e->speed, 1.07f);
    EXPECT_FLOAT_EQ(e->normalSpeed, 1.07f);  // the speed it chases from
}

TEST_F(EnemyTest, TooFewCornersBecomeThree) {
    for (int sides : {2, 1, 0, -4}) {
        SCOPED_TRACE(sides);
        CEnemyShooter* e = NewShooter(sides);
        Enemies.push_back(e);
        EXPECT_EQ(e->sides, 3);
        EXPECT_EQ(e->body->GetVertices().size(), 3u);
        // Radius and health must come from the corrected count. Worked out from -4 corners, health
        // would be 2.5^-7, almost nothing.
        EXPECT_FLOAT_EQ(e->radius, 16.0f);
        EXPECT_FLOAT_EQ(e->health, 1.0f);
    }
}

TEST_F(EnemyTest, ArrivalBurstsConvergeOnTheNewEnemy) {
    struct Case {
        bool chaser;
        size_t second;
        int secondCap;
    };
    // A shooter arrives with 50 + 50 particles and a chaser with 50 + 25.
    // SpawnerDrawsInItsOrderForBothKinds counts random draws by these totals, so a change here has
    // to be made there too.
    for (const Case& c : {Case{false, 50, 100}, Case{true, 25, 50}}) {
        SCOPED_TRACE(c.chaser);
        // Leaves only the bursts of the enemy made next, so the emitters can be checked by
        // position.
        KillEmitters();
        Enemies.push_back(c.chaser ? static_cast<CEnemy*>(NewChaser(250.0f, 260.0f))
                                   : NewShooter(3, 250.0f, 260.0f));
        ASSERT_EQ(Emitters.size(), 2u);
        for (CEmitter* em : Emitters) {
            EXPECT_EQ(em->dir, PD_INWARD);
            EXPECT_FLOAT_EQ(em->x, 250.0f);
            EXPECT_FLOAT_EQ(em->y, 260.0f);
        }
        EXPECT_EQ(ParticlesIn(Emitters[0]), 50u);
        EXPECT_EQ(ParticlesIn(Emitters[1]), c.second);
        EXPECT_EQ(Emitters[1]->maxParticles, c.secondCap);
    }
}

TEST_F(EnemyTest, DestructorFreesBodyAndPlacementOnly) {
    Enemies.push_back(NewShooter(4));
    const size_t emitters = Emitters.size();
    KillEnemies();
    EXPECT_TRUE(Enemies.empty());
    // Clearing the list is not a death: the kill count, the experience and the outward burst come
    // only from ThinkEnemies finding an enemy without health.
    EXPECT_EQ(Emitters.size(), emitters);
    EXPECT_EQ(Kills, 0);
    KillEnemies();  // an empty list stays empty
    EXPECT_TRUE(Enemies.empty());
}

TEST_F(EnemyTest, SpawnInTakes68FramesWhateverTheFrameRate) {
    for (float delta : {1.0f, 0.0f, 2.5f}) {
        SCOPED_TRACE(delta);
        Delta = delta;
        CEnemyShooter* e = NewShooter(3);
        Enemies.push_back(e);
        // The same 67 calls at Delta 1, 0 and 2.5 must reach the same point, since the fade goes
        // by calls.
        for (int i = 0; i < 67; ++i) e->Think();
        EXPECT_FALSE(e->spawned);
        EXPECT_GT(e->alpha, 1.0f);  // just over: the last fade step overshoots
        EXPECT_LT(e->alpha, 1.01f);
        EXPECT_NEAR(e->glow, e->alpha / 2.0f, 1e-6);
        e->Think();
        EXPECT_TRUE(e->spawned);
        EXPECT_FLOAT_EQ(e->spawnTimer, 0.0f);
        // Fading in neither moves nor turns the enemy.
        EXPECT_FLOAT_EQ(e->x, 400.0f);
        EXPECT_FLOAT_EQ(e->y, 300.0f);
        EXPECT_FLOAT_EQ(e->heading, 0.0f);
    }
}

TEST_F(EnemyTest, NearTargetDrawsANewOneAndStaysPut) {
    for (bool chaser : {false, true}) {
        SCOPED_TRACE(chaser);
        CEnemy* e = chaser ? static_cast<CEnemy*>(NewChaser()) : NewShooter(3);
        Enemies.push_back(e);
        FinishSpawnIn(e);
        // The first active frame only draws a target: it starts on the enemy itself.
        e->Think();
        EXPECT_FLOAT_EQ(e->x, 400.0f);
        EXPECT_FLOAT_EQ(e->heading, 0.0f);
        EXPECT_FALSE(e->targetX == 400.0f && e->targetY == 300.0f);

        // Exactly 10 pixels away still counts as arrived.
        e->targetX = e->x + 6.0f;
        e->targetY = e->y + 8.0f;
        const float rotation = e->body->GetPlacement().GetRotation();
        e->ThinkMove();
        EXPECT_FLOAT_EQ(e->x, 400.0f);
        EXPECT_FLOAT_EQ(e->y, 300.0f);
        EXPECT_FLOAT_EQ(e->heading, 0.0f);
        // A frame that only picks a new target leaves the body alone too, even the shooter's,
        // which otherwise spins with each move.
        EXPECT_FLOAT_EQ(e->body->GetPlacement().GetRotation(), rotation);
        EXPECT_FALSE(e->targetX == 406.0f && e->targetY == 308.0f);

        // Just beyond 10 pixels it steers and moves.
        e->targetX = e->x + 10.01f;
        e->targetY = e->y;
        e->ThinkMove();
        EXPECT_NE(e->x, 400.0f);
    }
}

TEST_F(EnemyTest, NewTargetsLieInsideTheWorld) {
    SetScreenSize(1024, 768);
    CEnemyShooter* e = NewShooter(3);
    Enemies.push_back(e);
    FinishSpawnIn(e);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (int i = 0; i < 5000; ++i) {
        // With the target on the enemy itself, each call counts as an arrival: it draws again and
        // does not move, giving 5000 plain samples of the target range.
        e->targetX = e->x;
        e->targetY = e->y;
        e->ThinkMove();
        EXPECT_EQ(e->targetX, std::floor(e->targetX));
        EXPECT_EQ(e->targetY, std::floor(e->targetY));
        minX = std::min(minX, e->targetX);
        maxX = std::max(maxX, e->targetX);
        minY = std::min(minY, e->targetY);
        maxY = std::max(maxY, e->targetY);
    }
    // 50 pixels inside the left and top edges, 51 inside the right and bottom ones.
    EXPECT_GE(minX, 50.0f);
    // The world is one and a half screens each way, here 1536 by 1152. Targets are whole pixels,
    // so the largest x is 1536 - 51 = 1485.
    EXPECT_LE(maxX, 1536.0f - 51.0f);
    EXPECT_GE(minY, 50.0f);
    EXPECT_LE(maxY, 1152.0f - 51.0f);
    EXPECT_LT(minX, 100.0f);  // the whole range is used
    EXPECT_GT(maxX, 1436.0f);
    EXPECT_LT(minY, 100.0f);
    EXPECT_GT(maxY, 1052.0f);
}

TEST_F(EnemyTest, TurnsTowardsTheTargetsSideAndStepsAlongTheNewHeading) {
    struct Case {
        float targetDx, targetDy, heading;  // target relative to the enemy; heading before
        float turn;                         // expected change of heading
    };
    // The turn has one size, the turn rate of 2 degrees times Delta, and only its sign depends on
    // the target's side. There is no dead zone: even with the target dead ahead the enemy turns,
    // so it weaves around a straight course.
    const Case cases[] = {
        {200.0f, 0.0f, 0.0f, -2.0f},   // dead ahead: towards decreasing angles
        {0.0f, 200.0f, 0.0f, 2.0f},    // below on screen: clockwise
        {0.0f, -200.0f, 0.0f, -2.0f},  // above
        {-200.0f, 1.0f, 0.0f, 2.0f},   // behind, a little below
        {200.0f, 0.0f, 90.0f, -2.0f},  // right of an enemy flying down
        {-200.0f, 0.0f, 90.0f, 2.0f},  // left of it
        {0.0f, 200.0f, 720.0f, 2.0f},  // headings are never wrapped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.targetDx << "," << c.targetDy << " @" << c.heading);
        for (float delta : {1.0f, 2.0f}) {
            Delta = delta;
            CEnemyShooter* e = NewShooter(3);
            Enemies.push_back(e);
            FinishSpawnIn(e);
            // Heading and target are set after the fade-in and straight before the one move under
            // test, so nothing redraws them in between.
            e->heading = c.heading;
            e->targetX = e->x + c.targetDx;
            e->targetY = e->y + c.targetDy;
            e->ThinkMove();
            // The enemy turns first and then steps along the new heading. With the target below
            // and Delta 2, heading 0 becomes 4, and the step of 2 pixels ends near (401.995,
            // 300.14); stepping first would end at (402, 300).
            const float h = c.heading + c.turn * delta;
            EXPECT_FLOAT_EQ(e->heading, h);
            EXPECT_NEAR(e->x, 400.0 + std::cos(h * kPi / 180.0) * delta, 1e-4);
            EXPECT_NEAR(e->y, 300.0 + std::sin(h * kPi / 180.0) * delta, 1e-4);
            KillEnemies();
        }
    }
}

TEST_F(EnemyTest, ZeroDeltaFreezesMovementButNotTheSpin) {
    Delta = 0.0f;
    CEnemyShooter* e = NewShooter(3);
    Enemies.push_back(e);
    FinishSpawnIn(e);
    e->targetX = 900.0f;
    e->targetY = 700.0f;
    for (int i = 0; i < 10; ++i) e->ThinkMove();
    EXPECT_FLOAT_EQ(e->x, 400.0f);
    EXPECT_FLOAT_EQ(e->y, 300.0f);
    EXPECT_FLOAT_EQ(e->heading, 0.0f);
    // The first move turns the body by 0.015 and each of the nine after it by 0.03, which makes
    // 0.285. Delta has no part in the spin.
    EXPECT_NEAR(e->body->GetPlacement().GetRotation(), 0.015 + 9 * 0.03, 1e-5);
}

TEST_F(EnemyTest, BodyStaysCentredOnTheEnemyWhileItFlies) {
    for (bool chaser : {false, true}) {
        SCOPED_TRACE(chaser);
        CEnemy* e = chaser ? static_cast<CEnemy*>(NewChaser(500.0f, 400.0f))
                           : NewShooter(5, 500.0f, 400.0f);
        Enemies.push_back(e);
        FinishSpawnIn(e);
        for (int frame = 0; frame < 2000; ++frame) {
            // Runs through 0.5 to 2.0 in steps of 0.25 and starts again every seven frames.
            Delta = 0.5f + (frame % 7) * 0.25f;  // an uneven frame rate
            e->ThinkMove();
            const ol::Vec2D c = BodyCentre(*e);
            // Checked in each frame, because an offset between body and position could build up
            // slowly and cancel out again by the end.
            ASSERT_NEAR(c.x, e->x, 0.05) << "frame " << frame;
            ASSERT_NEAR(c.y, e->y, 0.05) << "frame " << frame;
        }
        // Makes sure the enemy did fly; one standing still would pass the checks above for
        // nothing.
        EXPECT_GT(std::fabs(e->x - 500.0f) + std::fabs(e->y - 400.0f), 1.0f);
    }
}

TEST_F(EnemyTest, ChaserNosePointsAlongItsHeading) {
    CEnemyChaser* e = NewChaser(500.0f, 400.0f);
    Enemies.push_back(e);
    FinishSpawnIn(e);
    int moving = 0;
    for (int frame = 0; frame < 600; ++frame) {
        const float x0 = e->x, y0 = e->y;
        e->ThinkMove();
        // On such a frame only the target changes, so there is no new heading to compare the nose
        // with.
        if (e->x == x0 && e->y == y0) continue;  // a retargeting frame
        ++moving;
        // The corner made at 360 degrees is the nose.
        const ol::Vec2D nose = e->body->GetTransformedVertices().back();
        const double h = e->heading * kPi / 180.0;
        ASSERT_NEAR(nose.x, e->x + std::cos(h) * e->radius, 0.05) << "frame " << frame;
        ASSERT_NEAR(nose.y, e->y + std::sin(h) * e->radius, 0.05) << "frame " << frame;
    }
    // Keeps the test from passing with most frames skipped by the check above.
    EXPECT_GT(moving, 500);
}

TEST_F(EnemyTest, ShooterBodySpinsByFixedStepsWhateverItsHeading) {
    for (float delta : {1.0f, 3.0f}) {
        Delta = delta;
        CEnemyShooter* e = NewShooter(3);
        Enemies.push_back(e);
        FinishSpawnIn(e);
        // Far enough that the twelve moves below never arrive; an arrival would skip a spin step
        // and upset the sums.
        e->targetX = 1100.0f;
        e->targetY = 850.0f;
        e->ThinkMove();
        EXPECT_NEAR(e->body->GetPlacement().GetRotation(), 0.015, 1e-6);
        e->ThinkMove();
        EXPECT_NEAR(e->body->GetPlacement().GetRotation(), 0.045, 1e-6);
        for (int i = 0; i < 10; ++i) e->ThinkMove();
        // Twelve moves in all: 0.015 + 11 * 0.03 = 0.345, at Delta 3 just as at Delta 1.
        EXPECT_NEAR(e->body->GetPlacement().GetRotation(), 0.345, 1e-5);
        KillEnemies();
    }
}

TEST_F(EnemyTest, ShooterFiresOnlyWithinRangeOfTheShip) {
    struct Case {
        float distance;
        bool fires;
    };
    // 300 pixels of proton flight plus the ship's radius of 25.
    for (const Case& c :
         {Case{324.9f, true}, Case{325.1f, false}, Case{10.0f, true}, Case{2000.0f, false}}) {
        SCOPED_TRACE(c.distance);
        EShots.clear();
        // (0.6, -0.8) has length 1, so the ship stands exactly c.distance away, off both axes.
        P1 = NewShip(400.0f + c.distance * 0.6f, 300.0f - c.distance * 0.8f);
        CEnemyShooter* e = NewShooter(3);
        Enemies.push_back(e);
        FinishSpawnIn(e);
        e->ThinkShoot();
        ASSERT_EQ(EShots.size(), c.fires ? 1u : 0u);
        // Firing sets the timer to 15, and the same call already takes 0.1 off it. Out of range it
        // rests at 0.
        EXPECT_FLOAT_EQ(e->shotTimer, c.fires ? 14.9f : 0.0f);
        KillShots();
        KillEnemies();
        delete P1;
        P1 = nullptr;
    }
}

TEST_F(EnemyTest, ShooterProtonIsSlowAndAimedAtTheShip) {
    P1 = NewShip(500.0f, 400.0f);
    CEnemyShooter* e = NewShooter(4, 400.0f, 300.0f, 4);
    Enemies.push_back(e);
    FinishSpawnIn(e);
    std::set<int> errors;
    for (int i = 0; i < 2000; ++i) {
        // Skips the reload, so every round fires and the aiming error gets 2000 samples.
        e->shotTimer = 0.0f;
        e->ThinkShoot();
        ASSERT_EQ(EShots.size(), 1u);
        CShot* s = EShots[0];
        ASSERT_NE(dynamic_cast<CProton*>(s), nullptr);
        EXPECT_FLOAT_EQ(s->x, 400.0f);
        EXPECT_FLOAT_EQ(s->y, 300.0f);
        EXPECT_FLOAT_EQ(s->size, 24.0f);
        EXPECT_FLOAT_EQ(s->opacity, 1.0f);
        EXPECT_FLOAT_EQ(s->speed, 1.0f);
        EXPECT_FLOAT_EQ(s->life, 60.0f);
        EXPECT_FLOAT_EQ(s->damage, 0.1f);
        EXPECT_EQ(s->generation, 0);
        EXPECT_FLOAT_EQ(s->color.r, Colors[4].r);
        EXPECT_FLOAT_EQ(s->color.g, Colors[4].g);
        EXPECT_FLOAT_EQ(s->color.a, 0.5f);
        // The error is a whole number of degrees from -10 to 9.
        const float error = s->angle - 45.0f;
        ASSERT_NEAR(error, std::round(error), 1e-3);
        errors.insert(static_cast<int>(std::lround(error)));
        KillShots();
    }
    std::set<int> all;
    for (int k = -10; k <= 9; ++k) all.insert(k);
    // All twenty errors must turn up, and ASSERT_NEAR above has already ruled out fractions. 10
    // itself is not among them.
    EXPECT_EQ(errors, all);
}

// The aim's arc tangent is taken in double precision; a single-precision one
// differs in the last place for some directions, which these positions include.
TEST_F(EnemyTest, ShooterAimUsesADoublePrecisionArcTangent) {
    CEnemyShooter* e = NewShooter(3, 400.0f, 300.0f);
    Enemies.push_back(e);
    FinishSpawnIn(e);
    for (int px = 240; px <= 290; ++px) {
        SCOPED_TRACE(px);
        P1 = NewShip(static_cast<float>(px), 150.5f);
        // The differences are taken in float and widened only for the arc tangent. Taking them in
        // double would change the expected value and defeat the exact comparison below.
        const float dx = P1->x - e->x;
        const float dy = P1->y - e->y;
        const float aim = static_cast<float>(
            std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 180.0 / kPi);
        e->shotTimer = 0.0f;
        e->ThinkShoot();
        ASSERT_EQ(EShots.size(), 1u);
        bool matched = false;
        // Compares with == on purpose: a tolerance would hide a difference in the last place,
        // which is all this test looks for.
        for (int k = -10; k <= 9; ++k) matched = matched || EShots[0]->angle == aim + k;
        EXPECT_TRUE(matched) << EShots[0]->angle << " vs aim " << aim;
        KillShots();
        delete P1;
        P1 = nullptr;
    }
}

TEST_F(EnemyTest, ShooterReloadsIn150FramesAndWaitsReadyOutOfRange) {
    P1 = NewShip(450.0f, 300.0f);
    CEnemyShooter* e = NewShooter(3);
    Enemies.push_back(e);
    FinishSpawnIn(e);
    std::vector<int> shotFrames;
    for (int frame = 0; frame < 400; ++frame) {
        const size_t before = EShots.size();
        // Only the shooting step runs, so the enemy stays 50 pixels from the ship and the range
        // never interferes with the count.
        e->ThinkShoot();
        if (EShots.size() > before) shotFrames.push_back(frame);
    }
    // A reload of 15 at 0.1 a frame is 150 frames.
    EXPECT_EQ(shotFrames, (std::vector<int>{0, 150, 300}));

    // Out of range the timer runs down to 0 and stays; back in range it fires at once.
    P1->x = 1100.0f;
    for (int frame = 0; frame < 500; ++frame) e->ThinkShoot();
    EXPECT_FLOAT_EQ(e->shotTimer, 0.0f);
    const size_t before = EShots.size();
    P1->x = 450.0f;
    e->ThinkShoot();
    EXPECT_EQ(EShots.size(), before + 1);

    // A frozen clock holds the reload.
    Delta = 0.0f;
    for (int frame = 0; frame < 300; ++frame) e->ThinkShoot();
    // The shot just fired left the timer almost full; at Delta 0 it does not run down, however
    // many frames pass.
    EXPECT_EQ(EShots.size(), before + 1);
}

TEST_F(EnemyTest, NobodyShootsOrChasesWithoutAShip) {
    CEnemyShooter* s = NewShooter(3, 400.0f, 300.0f);
    CEnemyChaser* c = NewChaser(420.0f, 300.0f);
    Enemies = {s, c};
    // Done before the pass starts, so all 300 frames below are active ones and a shot or a chase
    // would have had time to show.
    FinishSpawnIn(s);
    FinishSpawnIn(c);
    for (int frame = 0; frame < 300; ++frame) ThinkEnemies();
    EXPECT_TRUE(EShots.empty());
    EXPECT_FLOAT_EQ(c->speed, 1.0f);
    EXPECT_NE(s->x, 400.0f);  // both still wander
    EXPECT_NE(c->x, 420.0f);
}

TEST_F(EnemyTest, ChaserRamsTheShipAtDoubleSpeed) {
    P1 = NewShip(600.0f, 300.0f);
    CEnemyChaser* e = NewChaser(400.0f, 300.0f);
    Enemies.push_back(e);
    FinishSpawnIn(e);
    e->Think();
    // The chaser sets its target to the ship's position and moves within the same Think, so the
    // first step already goes the ship's way.
    EXPECT_FLOAT_EQ(e->targetX, 600.0f);
    EXPECT_FLOAT_EQ(e->targetY, 300.0f);
    // Normal speed 1, doubled for the chase, at Delta 1.
    EXPECT_NEAR(std::hypot(e->x - 400.0f, e->y - 300.0f), 2.0, 1e-4);
    EXPECT_FLOAT_EQ(e->speed, 1.0f);  // restored after the move
    EXPECT_FLOAT_EQ(e->normalSpeed, 1.0f);

    // It reaches the ship and sits on it.
    for (int frame = 0; frame < 600; ++frame) e->Think();
    // Within 10 pixels the ship's position counts as reached, so the chaser stops there and not at
    // the exact centre.
    EXPECT_LE(std::hypot(e->x - 600.0f, e->y - 300.0f), 10.0 + 1e-3);
    const float x = e->x, y = e->y;
    // Having arrived, the move only draws a random target, and the next Think puts the ship's
    // position back before moving. The chaser therefore never sets off for the random one.
    e->Think();
    EXPECT_FLOAT_EQ(e->x, x);
    EXPECT_FLOAT_EQ(e->y, y);
}

TEST_F(EnemyTest, ChaserChasesOnlyWithinRangePlusShipRadius) {
    struct Case {
        float distance;
        bool chases;
    };
    for (const Case& c : {Case{324.9f, true}, Case{325.1f, false}}) {
        SCOPED_TRACE(c.distance);
        P1 = NewShip(400.0f + c.distance, 300.0f);
        CEnemyChaser* e = NewChaser(400.0f, 300.0f);
        Enemies.push_back(e);
        FinishSpawnIn(e);
        // A new enemy's target is its own position. Left so, the chaser out of range would only
        // draw a target in this frame and not make the single step of 1 pixel checked below.
        e->targetX = 400.0f;  // far from the ship, and not yet arrived
        e->targetY = 500.0f;
        e->Think();
        EXPECT_EQ(e->targetX == P1->x, c.chases);
        // 2 pixels is the doubled chase speed and 1 the normal one, so the length of the step also
        // tells whether it chased.
        EXPECT_NEAR(std::hypot(e->x - 400.0f, e->y - 300.0f), c.chases ? 2.0 : 1.0, 1e-4);
        EXPECT_FLOAT_EQ(e->speed, 1.0f);
        KillEnemies();
        delete P1;
        P1 = nullptr;
    }
}

TEST_F(EnemyTest, SpawnerAddsAnEnemyInFrame202AndThenEvery201) {
    P1 = NewShip(400.0f, 300.0f);
    float clock = 0.0f;
    std::vector<int> frames;
    for (int frame = 1; frame <= 1000; ++frame) {
        const size_t before = Enemies.size();
        // The caller keeps the clock, and the spawner both advances and resets it through this
        // reference. One clock must therefore live across all the frames.
        SpawnEnemies(clock);
        if (Enemies.size() > before) frames.push_back(frame);
    }
    // Each call adds 0.01 at Delta 1. In frame 202 the clock stands at 2.01 from the 201 calls
    // before, which is enough; 2.00 in frame 201 was not. The spawning call adds its own 0.01
    // after the reset, so the following gaps are one frame shorter.
    EXPECT_EQ(frames, (std::vector<int>{202, 403, 604, 805}));
}

TEST_F(EnemyTest, SpawnerWaitsWithoutAShipOrWithoutTime) {
    float clock = 0.0f;
    for (int frame = 0; frame < 1000; ++frame) SpawnEnemies(clock);
    EXPECT_TRUE(Enemies.empty());
    // Without a ship the clock is not reset either: 1000 calls of 0.01 each.
    EXPECT_NEAR(clock, 10.0f, 0.01f);  // the clock keeps growing

    P1 = NewShip(400.0f, 300.0f);
    Delta = 0.0f;
    clock = 1.5f;
    for (int frame = 0; frame < 1000; ++frame) SpawnEnemies(clock);
    EXPECT_TRUE(Enemies.empty());
    EXPECT_FLOAT_EQ(clock, 1.5f);
}

TEST_F(EnemyTest, SpawnPointsAvoidTheShipAndStayInTheWorld) {
    struct Case {
        float x, y, radius;
    };
    // A huge ship makes most draws fall near it, so the redraw is really exercised.
    for (const Case& c :
         {Case{600.0f, 450.0f, 25.0f}, Case{600.0f, 450.0f, 400.0f}, Case{60.0f, 60.0f, 300.0f}}) {
        SCOPED_TRACE(c.radius);
        P1 = SizedShip(c.x, c.y, c.radius);
        // The keep-out distance grows with the ship: 50 pixels for the usual radius of 25, 425 for
        // the huge one.
        const float keepOut = c.radius + 25.0f;
        for (int i = 0; i < 500; ++i) {
            // Already past the waiting time, so the very first call makes an enemy.
            float clock = 3.0f;
            SpawnEnemies(clock);
            ASSERT_EQ(Enemies.size(), 1u);
            const CEnemy* e = Enemies[0];
            EXPECT_GT(std::hypot(e->x - c.x, e->y - c.y), keepOut);
            // Positions are drawn as whole pixels and used unchanged.
            EXPECT_EQ(e->x, std::floor(e->x));
            EXPECT_EQ(e->y, std::floor(e->y));
            EXPECT_GE(e->x, 50.0f);
            EXPECT_LE(e->x, 1200.0f - 51.0f);
            EXPECT_GE(e->y, 50.0f);
            EXPECT_LE(e->y, 900.0f - 51.0f);
            KillEnemies();
            KillEmitters();
        }
        delete P1;
        P1 = nullptr;
    }
}

TEST_F(EnemyTest, NewShootersGrowCornersWithTheKillCount) {
    struct Case {
        long kills;
        int lo, hi;
    };
    // The level is 1 + kills / 35 in whole numbers, and corners are level + 2 less a draw from 0
    // up to level - 1, but never more than 4. 34 kills are still level 1 and give 3. 315 kills are
    // level 10: 12 less 0 to 4, so 8 to 12.
    const Case cases[] = {
        {0, 3, 3}, {34, 3, 3}, {35, 3, 4}, {70, 3, 5}, {105, 3, 6}, {140, 3, 7}, {315, 8, 12},
    };
    P1 = NewShip(100.0f, 100.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kills);
        Kills = c.kills;
        std::set<int> corners;
        std::set<int> colours;
        int chasers = 0;
        for (int i = 0; i < 600; ++i) {
            // A fresh clock for each round, because a spawn resets the one it was given.
            float clock = 3.0f;
            SpawnEnemies(clock);
            const CEnemy* e = Enemies.back();
            // Chasers are kept out of the corner and colour sets, since they have three corners
            // and the first colour at any kill count and would blur the shooters' ranges.
            if (dynamic_cast<const CEnemyChaser*>(e) != nullptr) {
                ++chasers;
                EXPECT_EQ(e->sides, 3);
                EXPECT_FLOAT_EQ(e->baseColor.r, Colors[0].r);
                EXPECT_FLOAT_EQ(e->baseColor.g, Colors[0].g);
                EXPECT_FLOAT_EQ(e->baseColor.b, Colors[0].b);
                EXPECT_FLOAT_EQ(e->maxHealth, 0.5f);
            } else {
                corners.insert(e->sides);
                // The health rule of the constructor carries on past seven corners: eight have
                // 2.5^5 = 97.65625.
                EXPECT_NEAR(e->maxHealth, std::pow(2.5, e->sides - 3), 1e-3);
                for (int k = 0; k < 7; ++k)
                    if (e->baseColor.r == Colors[k].r && e->baseColor.g == Colors[k].g &&
                        e->baseColor.b == Colors[k].b)
                        colours.insert(k);
            }
            KillEnemies();
            // Also keeps the game-wide particle limit out of reach; 600 arrivals would fill it
            // many times over.
            KillEmitters();
        }
        std::set<int> allowed;
        for (int n = c.lo; n <= c.hi; ++n) allowed.insert(n);
        EXPECT_EQ(corners, allowed);
        EXPECT_EQ(colours.size(), 7u);
        // 600 even draws average 300 with a deviation of about 12, so bounds of 200 and 400 do not
        // fail by chance.
        EXPECT_GT(chasers, 200);  // either kind about half the time
        EXPECT_LT(chasers, 400);
    }
}

// Replays the spawner's draws in their order: position pairs, colour, kind,
// corners (drawn for chasers too), then the two arrival bursts' particles
// (two draws each). Whatever kind came out, the next draw must line up.
TEST_F(EnemyTest, SpawnerDrawsInItsOrderForBothKinds) {
    // The large radius makes some seeds draw the position more than once, so the repeated pairs
    // are covered as well.
    P1 = SizedShip(600.0f, 450.0f, 200.0f);
    Kills = 200;  // level 6: the corners draw is Rand() % 5
    std::set<bool> kindsSeen;
    for (unsigned seed = 1; seed < 40; ++seed) {
        KillEnemies();
        // Needed for the count of draws: refused particles draw no numbers, so bursts piling up to
        // the limit of 1501 would make the replay below run ahead.
        KillEmitters();
        SeedRand(seed);
        float clock = 3.0f;
        SpawnEnemies(clock);
        // The next number after the spawn. Comparing it with the replay shows that nothing was
        // drawn too often or too seldom.
        const int afterSpawn = Rand();
        ASSERT_EQ(Enemies.size(), 1u);
        const CEnemy* e = Enemies[0];

        SeedRand(seed);
        float px, py;
        do {
            px = static_cast<float>(Rand() % 1100 + 50);
            // A refused position is redrawn whole, x and y together. 225 is the ship's radius of
            // 200 plus 25, and a point exactly that far away is refused too.
            py = static_cast<float>(Rand() % 800 + 50);
        } while ((px - 600.0f) * (px - 600.0f) + (py - 450.0f) * (py - 450.0f) <= 225.0f * 225.0f);
        const int c = Rand() % 7;
        const int k = Rand() % 2;
        // 200 kills are level 6. A draw of 3 gives 6 - 3 + 2 = 5 corners, and the range is 4 to 8.
        const int n = 6 - Rand() % 5 + 2;
        const int particles = k == 0 ? 100 : 75;
        // Two for each particle, its heading and its size.
        for (int i = 0; i < 2 * particles; ++i) Rand();

        kindsSeen.insert(k == 1);
        EXPECT_EQ(dynamic_cast<const CEnemyChaser*>(e) != nullptr, k == 1);
        EXPECT_FLOAT_EQ(e->x, px);
        EXPECT_FLOAT_EQ(e->y, py);
        EXPECT_EQ(e->sides, k == 0 ? n : 3);
        EXPECT_FLOAT_EQ(e->baseColor.g, Colors[k == 0 ? c : 0].g);
        EXPECT_EQ(afterSpawn, Rand());
    }
    EXPECT_EQ(kindsSeen.size(), 2u);
}

TEST_F(EnemyTest, DeadChaserGivesAKill125ExperienceAndABurst) {
    CEnemyChaser* e = NewChaser(300.0f, 200.0f);
    Enemies.push_back(e);
    // Set while the enemy is still fading in: ThinkEnemies removes it all the same.
    e->health = 0.0f;
    const size_t emitters = Emitters.size();
    ThinkEnemies();
    EXPECT_TRUE(Enemies.empty());
    EXPECT_EQ(Kills, 1);
    // Three corners leave nothing to share out at random, so a chaser is always worth exactly 125.
    EXPECT_FLOAT_EQ(Exp, 125.0f);
    ASSERT_EQ(Emitters.size(), emitters + 1);
    const CEmitter* burst = Emitters.back();
    EXPECT_EQ(burst->dir, PD_OUTWARD);
    EXPECT_FLOAT_EQ(burst->x, 300.0f);
    EXPECT_FLOAT_EQ(burst->y, 200.0f);
    EXPECT_FLOAT_EQ(burst->speed, 1.0f);
    EXPECT_FLOAT_EQ(burst->size, 16.0f);
    EXPECT_EQ(ParticlesIn(burst), 15u);
    EXPECT_FLOAT_EQ(burst->color.r, Colors[0].r);
}

TEST_F(EnemyTest, ExperienceForAShooterDependsOnItsCorners) {
    struct Case {
        int sides;
        float base;     // (sides - 2) * 125
        int numerator;  // 100 * sides - 300, shared out by r in -6..5 without 0
    };
    for (const Case& c : {Case{3, 125.0f, 0}, Case{4, 250.0f, 100}, Case{5, 375.0f, 200}}) {
        SCOPED_TRACE(c.sides);
        std::set<float> allowed;
        for (int r = -6; r <= 5; ++r)
            if (r != 0) allowed.insert(c.base + c.numerator / r);
        std::set<float> seen;
        for (int i = 0; i < 600; ++i) {
            Exp = 0.0f;
            Kills = 0;
            CEnemyShooter* e = NewShooter(c.sides, 700.0f, 500.0f, 2);
            Enemies.push_back(e);
            e->health = 0.0f;
            ThinkEnemies();
            // Each round must end with an empty list, or an enemy left over would add to the next
            // round's Exp and Kills.
            ASSERT_TRUE(Enemies.empty());
            EXPECT_EQ(Kills, 1);
            EXPECT_EQ(allowed.count(Exp), 1u) << Exp;
            seen.insert(Exp);
            const CEmitter* burst = Emitters.back();
            EXPECT_FLOAT_EQ(burst->speed, 2.0f);
            EXPECT_EQ(ParticlesIn(burst), 25u);
            EXPECT_FLOAT_EQ(burst->color.g, Colors[2].g);
            // Every round adds 100 arrival particles and 25 for the death. Without this the
            // particle limit would soon cut the burst short of the 25 checked above.
            KillEmitters();
        }
        // Both ways at once: no value outside the rule, and each value it allows seen at least
        // once. For three corners that is the single value 125.
        EXPECT_EQ(seen, allowed);
    }
}

TEST_F(EnemyTest, EnemyMovedIntoARemovedPlaceWaitsAFrame) {
    P1 = NewShip(100.0f, 100.0f);
    CEnemyShooter* a = NewShooter(3, 500.0f, 500.0f);
    CEnemyShooter* b = NewShooter(3, 100.0f, 110.0f);  // dead, and touching the ship
    CEnemyShooter* c = NewShooter(3, 700.0f, 500.0f);
    CEnemyShooter* d = NewShooter(3, 800.0f, 500.0f);
    a->health = 0.0f;
    b->health = 0.0f;
    // The order is the point of the test: the two dead ones stand side by side in front, so
    // removing a moves b into the place just handled.
    Enemies = {a, b, c, d};

    ThinkEnemies();
    // a went; b slid into its place unseen: not thought, not dead yet, no contact.
    ASSERT_EQ(Enemies.size(), 3u);
    EXPECT_EQ(Enemies[0], b);
    EXPECT_EQ(Kills, 1);
    EXPECT_FLOAT_EQ(b->spawnTimer, 0.0f);
    EXPECT_FLOAT_EQ(P1->health, 5.0f);
    EXPECT_GT(c->spawnTimer, 0.0f);
    EXPECT_GT(d->spawnTimer, 0.0f);

    // b is first now and is removed in turn, which makes c the one to be passed over this time.
    ThinkEnemies();
    ASSERT_EQ(Enemies.size(), 2u);
    EXPECT_EQ(Enemies[0], c);
    EXPECT_EQ(Kills, 2);
    EXPECT_FLOAT_EQ(P1->health, 5.0f);  // b died before its contact test
}

TEST_F(EnemyTest, TouchingEnemiesDrainTheShipEvenWhileSpawningIn) {
    struct Case {
        float dx;   // enemy centre right of the ship's
        int count;  // enemies there
        float drain;
    };
    // Contact reach: ship radius 25 + shooter radius 16.
    for (const Case& c : {Case{0.0f, 1, 0.05f}, Case{41.0f, 1, 0.05f}, Case{41.1f, 1, 0.0f},
                          Case{20.0f, 3, 0.15f}}) {
        SCOPED_TRACE(testing::Message() << c.dx << " x" << c.count);
        P1 = NewShip(400.0f, 300.0f);
        for (int i = 0; i < c.count; ++i) Enemies.push_back(NewShooter(3, 400.0f + c.dx, 300.0f));
        // Drops the arrival bursts, so that every emitter left after the pass comes from a
        // contact.
        KillEmitters();
        ThinkEnemies();
        // Each touching enemy takes a hundredth of the ship's full health of 5 per frame at Delta
        // 1, which is 0.05. Three of them add up to 0.15. At a distance of exactly 41 they still
        // touch.
        EXPECT_NEAR(P1->health, 5.0f - c.drain, 1e-5);
        EXPECT_EQ(Emitters.size(), c.drain > 0 ? static_cast<size_t>(c.count) : 0u);
        for (const CEmitter* sparks : Emitters) {
            // The sparks lie halfway between the two centres: 20 pixels apart puts them at x =
            // 410.
            EXPECT_FLOAT_EQ(sparks->x, 400.0f + c.dx / 2.0f);
            EXPECT_FLOAT_EQ(sparks->y, 300.0f);
            EXPECT_EQ(ParticlesIn(sparks), 2u);
            EXPECT_EQ(sparks->maxParticles, 10);
            EXPECT_FLOAT_EQ(sparks->color.g, 0.7f);
            EXPECT_FLOAT_EQ(sparks->color.a, 0.5f);
        }
        for (const CEnemy* e : Enemies) {
            EXPECT_FALSE(e->spawned);
            EXPECT_FLOAT_EQ(e->health, 1.0f);  // contact costs the enemy nothing
        }
        KillEnemies();
        delete P1;
        P1 = nullptr;
    }
}

TEST_F(EnemyTest, ContactDrainFollowsTheFrameTime) {
    P1 = NewShip(400.0f, 300.0f);
    Enemies.push_back(NewChaser(410.0f, 300.0f));
    Delta = 2.0f;
    // The chaser is still fading in for all ten frames, so it stays within reach of the ship
    // without moving.
    for (int frame = 0; frame < 10; ++frame) ThinkEnemies();
    // 0.05 * Delta 2 is 0.1 a frame, so ten frames cost 1.
    EXPECT_NEAR(P1->health, 4.0f, 1e-4);
}

TEST_F(EnemyTest, ProtonIsUsedUpWithASprayBackAlongItsPath) {
    CEnemyShooter* e = NewShooter(4, 400.0f, 300.0f, 3);
    Enemies.push_back(e);
    FinishSpawnIn(e);
    Shots.push_back(NewProton(405.0f, 298.0f, 1.0f, 30.0f));
    // The enemy's arrival bursts would otherwise be counted along with the spray.
    KillEmitters();
    e->ThinkCollide();
    EXPECT_TRUE(Shots.empty());
    // Four corners start with 2.5, less the proton's damage of 1.
    EXPECT_FLOAT_EQ(e->health, 1.5f);
    ASSERT_EQ(Emitters.size(), 1u);
    const CEmitter* spray = Emitters[0];
    EXPECT_EQ(spray->dir, PD_OUTWARD);
    EXPECT_FLOAT_EQ(spray->x, 405.0f);
    EXPECT_FLOAT_EQ(spray->y, 298.0f);
    EXPECT_FLOAT_EQ(spray->speed, 4.0f);
    // The shot's heading of 30 turned by 180 degrees, so the particles fly back to where it came
    // from.
    EXPECT_FLOAT_EQ(spray->angle, 210.0f);
    EXPECT_FLOAT_EQ(spray->angleSpread, 60.0f);
    EXPECT_EQ(ParticlesIn(spray), 5u);
    // The spray takes the enemy's own colour, not the flash.
    EXPECT_FLOAT_EQ(spray->color.r, Colors[3].r);
    EXPECT_FLOAT_EQ(spray->color.b, Colors[3].b);
}

TEST_F(EnemyTest, PointShotsHitWithinTheRadiusOnly) {
    struct Case {
        float dx;
        bool hits;
    };
    // A three-cornered shooter ends with radius 16.
    for (const Case& c : {Case{16.0f, true}, Case{16.01f, false}, Case{-15.0f, true}}) {
        SCOPED_TRACE(c.dx);
        CEnemyShooter* e = NewShooter(3);
        Enemies.push_back(e);
        FinishSpawnIn(e);
        Shots.push_back(NewProton(400.0f + c.dx, 300.0f, 0.25f));
        e->ThinkCollide();
        // The same radius decides both the damage and whether the shot goes; at exactly 16 pixels
        // it still hits.
        EXPECT_EQ(Shots.empty(), c.hits);
        EXPECT_FLOAT_EQ(e->health, c.hits ? 0.75f : 1.0f);
        KillShots();
        KillEnemies();
    }
}

TEST_F(EnemyTest, LaserBurnsWithItsHeadAndIsNeverUsedUp) {
    CEnemyShooter* e = NewShooter(3);
    Enemies.push_back(e);
    FinishSpawnIn(e);
    CLaser* inside = NewLaserWithHead(405.0f, 300.0f, 0.1f);
    CLaser* tailOnly = NewLaserWithHead(600.0f, 300.0f, 0.1f);
    tailOnly->x = 400.0f;  // only its tail lies in the enemy
    Shots = {inside, tailOnly};
    KillEmitters();
    // A laser deals its damage again in each frame its head is inside: three times 0.1 takes 1
    // down to 0.7. The second laser adds nothing, so the tail does not count.
    for (int frame = 0; frame < 3; ++frame) e->ThinkCollide();
    EXPECT_EQ(Shots.size(), 2u);
    EXPECT_NEAR(e->health, 0.7f, 1e-5);
    // Unlike a proton, a burning laser makes no spray.
    EXPECT_TRUE(Emitters.empty());
}

TEST_F(EnemyTest, BeamFiredFromInsideAnEnemyIsUsedUpLikeAProton) {
    CEnemyShooter* e = NewShooter(3);
    Enemies.push_back(e);
    FinishSpawnIn(e);
    // The beam starts about 2 pixels from the centre and is tested before it has flown at all.
    Shots.push_back(new CParticleBeam(0, 402.0f, 301.0f, 5.0f, 0.0f, 0.8f, 20.0f,
                                      ol::Rgba(100, 50, 255, 230), 60.0f, 0.1f));
    KillEmitters();
    e->ThinkCollide();
    EXPECT_TRUE(Shots.empty());
    EXPECT_NEAR(e->health, 0.9f, 1e-5);
    ASSERT_EQ(Emitters.size(), 1u);
    EXPECT_EQ(ParticlesIn(Emitters[0]), 5u);
    // The spray takes over the shot's speed, 20 for this beam as it was 4 for a proton.
    EXPECT_FLOAT_EQ(Emitters[0]->speed, 20.0f);
}

TEST_F(EnemyTest, ShotMovedIntoAUsedUpPlaceWaitsAFrame) {
    CEnemyShooter* e = NewShooter(3);
    Enemies.push_back(e);
    FinishSpawnIn(e);
    CProton* first = NewProton(400.0f, 300.0f, 0.1f);
    CProton* second = NewProton(401.0f, 300.0f, 0.1f);
    CProton* third = NewProton(402.0f, 300.0f, 0.1f);
    // All three lie within the radius of 16, so only their places in the list decide which of them
    // is tested.
    Shots = {first, second, third};
    e->ThinkCollide();
    // first went; second slid into place 0 untested; third, now at 1, was hit.
    ASSERT_EQ(Shots.size(), 1u);
    EXPECT_EQ(Shots[0], second);
    EXPECT_NEAR(e->health, 0.8f, 1e-5);
    e->ThinkCollide();
    EXPECT_TRUE(Shots.empty());
}

TEST_F(EnemyTest, SpawningInEnemyIgnoresShots) {
    CEnemyChaser* e = NewChaser();
    Enemies.push_back(e);
    Shots = {NewProton(400.0f, 300.0f), NewLaserWithHead(400.0f, 300.0f)};
    // Short of the 68 frames a fade-in takes, as the assertion below confirms.
    for (int frame = 0; frame < 60; ++frame) e->Think();
    ASSERT_FALSE(e->spawned);
    EXPECT_EQ(Shots.size(), 2u);
    EXPECT_FLOAT_EQ(e->health, 0.5f);
}

TEST_F(EnemyTest, HitFlashSaturatesAndFades) {
    // Seven corners have about 39 health, so three hits of 0.5 leave the enemy alive to show its
    // colour.
    CEnemyShooter* e = NewShooter(7, 400.0f, 300.0f, 5);  // purple (138, 0, 173)
    Enemies.push_back(e);
    FinishSpawnIn(e);
    for (int i = 0; i < 3; ++i) {
        Shots.push_back(NewProton(400.0f, 300.0f, 0.5f));
        e->ThinkCollide();
    }
    EXPECT_FLOAT_EQ(e->color.r, 1.0f);
    EXPECT_FLOAT_EQ(e->color.g, 1.0f);
    EXPECT_FLOAT_EQ(e->color.b, 1.0f);
    EXPECT_FLOAT_EQ(e->color.a, Colors[5].a);

    // Each channel walks back 0.01 a frame and stops within one step of its own colour.
    for (int frame = 0; frame < 120; ++frame) e->ThinkRestoreCol();
    EXPECT_LE(e->color.r, Colors[5].r);
    EXPECT_GT(e->color.r, Colors[5].r - 0.01f - 1e-5f);
    EXPECT_LE(e->color.g, 0.0f);
    EXPECT_GT(e->color.g, -0.01f - 1e-5f);
    const ol::Rgba settled = e->color;
    // A channel steps down only while it is above its own colour, so it may end up to 0.01 below
    // it. It must then rest there and not swing around the value.
    for (int frame = 0; frame < 50; ++frame) e->ThinkRestoreCol();
    EXPECT_FLOAT_EQ(e->color.r, settled.r);
    EXPECT_FLOAT_EQ(e->color.g, settled.g);
    EXPECT_FLOAT_EQ(e->color.b, settled.b);
}

TEST_F(EnemyTest, FlashOfPoint4FadesIn40Frames) {
    CEnemyShooter* e = NewShooter(3, 400.0f, 300.0f, 3);  // blue: r = g = 0
    Enemies.push_back(e);
    FinishSpawnIn(e);
    Shots.push_back(NewProton(400.0f, 300.0f, 0.1f));
    e->ThinkCollide();
    EXPECT_FLOAT_EQ(e->color.r, 0.4f);
    // Blue was full already and cannot rise, so the flash shows only in the other channels.
    EXPECT_FLOAT_EQ(e->color.b, 1.0f);
    // 0.4 at 0.01 a frame takes 40 frames; after 39 a little must be left.
    for (int frame = 0; frame < 39; ++frame) e->ThinkRestoreCol();
    EXPECT_GT(e->color.r, 0.0f);
    e->ThinkRestoreCol();
    EXPECT_NEAR(e->color.r, 0.0f, 1e-5);
    EXPECT_FLOAT_EQ(e->color.b, 1.0f);  // at its base: untouched
}

TEST_F(EnemyTest, GetHitStopsHealthAtZeroAndIgnoresMissingShots) {
    CEnemyChaser* e = NewChaser();
    Enemies.push_back(e);
    FinishSpawnIn(e);
    // The missing shot comes first and the real one second, so both calls below go by place in the
    // list.
    Shots = {nullptr, NewProton(0.0f, 0.0f, 100.0f)};
    const size_t emitters = Emitters.size();
    e->ThinkGetHit(0, 400.0f, 300.0f, 1.0f, 5);
    EXPECT_FLOAT_EQ(e->health, 0.5f);
    EXPECT_FLOAT_EQ(e->color.g, Colors[0].g);
    EXPECT_EQ(Emitters.size(), emitters);

    // The hit does not remove the shot; particleCount 0 makes no spray.
    e->ThinkGetHit(1, 400.0f, 300.0f, 0.0f, 0);
    // 0.5 less 100 stops at 0 and does not go negative.
    EXPECT_FLOAT_EQ(e->health, 0.0f);
    // Taking a used-up shot off the list is left to ThinkCollide, which walks that list and knows
    // the place.
    EXPECT_EQ(Shots.size(), 2u);
    EXPECT_EQ(Emitters.size(), emitters);
}

TEST_F(EnemyTest, ProtonKillsAnEnemyThroughThePass) {
    // About 640 pixels from the enemy, outside the chase range, so the target set below is not
    // replaced by the ship's position.
    P1 = NewShip(100.0f, 100.0f);
    CEnemyChaser* e = NewChaser(600.0f, 500.0f);
    Enemies.push_back(e);
    FinishSpawnIn(e);
    e->targetX = 600.0f;  // so that it stays put this frame
    e->targetY = 500.0f;
    Shots.push_back(NewProton(600.0f, 500.0f, 1.0f));
    ThinkEnemies();
    // The hit and the removal fall in one pass: the shot takes 1.0 from a health of 0.5, and the
    // enemy is found dead straight after its own Think.
    EXPECT_TRUE(Enemies.empty());
    EXPECT_TRUE(Shots.empty());
    EXPECT_EQ(Kills, 1);
    EXPECT_FLOAT_EQ(Exp, 125.0f);
}

TEST_F(EnemyTest, LaserStopsAtAnEnemyStillSpawningIn) {
    CEnemyShooter* e = NewShooter(3);
    Enemies.push_back(e);
    CLaser* l = NewLaserWithHead(404.0f, 300.0f);
    Shots.push_back(l);
    // An enemy fading in takes no damage from shots, yet it already blocks a laser whose head is
    // inside it, here 4 pixels from the centre.
    LaserStopTest(l);
    EXPECT_FALSE(e->spawned);
    EXPECT_TRUE(l->stopped);
}
