// Projectiles: the four kinds, the shot pass and its hit tests.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

#include "game/fixture.h"
#include "shots/laser.h"
#include "shots/proton.h"
#include "shots/shotpass.h"

namespace {

// Checks how player and enemy shots move, age, expire, split and hit, by building small worlds and
// stepping them frame by frame. The tests share global lists of shots, enemy shots, enemies and
// emitters, along with the global frame step Delta, the random seed and the ship. A test fills
// those lists with raw pointers, runs the shot pass one or more times, then reads the same lists
// back. Positions in a list matter: removing a shot shifts the later ones down, so pointers are
// saved before a pass that may remove something. Tests that loop over cases empty the lists
// between cases.
constexpr double kPi = 3.141592653589793;
const ol::Rgba kStarColor(0.5, 1.0, 1.0, 0.5);
const ol::Rgba kLaserColor(255, 50, 0, 230);
const ol::Rgba kBeamColor(100, 50, 255, 230);

// Shot angles are in degrees while the standard functions take radians. Working in double keeps
// the rounding of the expected value far below the 1e-3 or so allowed for the float positions.
double CosDeg(double a) { return std::cos(a * kPi / 180.0); }
double SinDeg(double a) { return std::sin(a * kPi / 180.0); }

// One recorded call of ThinkGetHit. The fields stand in the order of its parameters, because the
// record is filled by brace initialisation.
struct Hit {
    // The index of the shot in Shots at the time of the hit, not an identity: it goes stale once
    // an earlier shot is removed.
    int shot;
    float x, y, speed;
    int count;
};

// A still target that records the hits it is told of.
class TargetEnemy : public CEnemy {
public:
    TargetEnemy(float x, float y, float radius)
        : CEnemy(3, x, y, radius, 1.0f, 0.0f, 0.0f, 10.0f, ol::Rgba(1.0, 0.0, 0.0, 1.0)) {
        body = nullptr;
        placement = nullptr;
    }
    void CreateNGon() override {}
    void ThinkSpawn() override {}
    void ThinkMove() override {}
    void ThinkShoot() override {}
    // Only records the call. Health is left alone, so a target can be hit on many frames without
    // dying and the number of hits can be counted exactly.
    void ThinkGetHit(int shotIndex, float hitX, float hitY, float particleSpeed,
                     int particleCount) override {
        hits.push_back({shotIndex, hitX, hitY, particleSpeed, particleCount});
    }
    void ThinkRestoreCol() override {}
    void ThinkCollide() override {}
    void Think() override {}
    void Draw() override {}

    std::vector<Hit> hits;
};

class ShotsTest : public WorldTest {
protected:
    // The enemy goes into the global Enemies list, and the returned pointer is for moving it or
    // reading its hits. It must not be used after KillEnemies.
    TargetEnemy* AddTarget(float x, float y, float radius) {
        auto* enemy = new TargetEnemy(x, y, radius);
        Enemies.push_back(enemy);
        return enemy;
    }

    // Size 80, speed 2, life 60 and damage 1. Splitting halves the size and damage, so the tests
    // expect 40 and 0.5 in the children.
    static CStar* NewStar(int generation, float x, float y, float angle) {
        return new CStar(generation, x, y, 80, angle, 0.8f, 2, kStarColor, 60, 1.0f);
    }
    // Protons fly along x at speed 1 and deal 0.1 damage. They age 0.2 per frame when Delta is 1,
    // so a life of 1 lasts five frames and the default 60 outlasts these tests.
    static CProton* NewProton(float x, float y, float life = 60) {
        return new CProton(0, x, y, 24, 0, 1.0f, 1.0f, kStarColor, life, 0.1f);
    }
    // Lasers age 0.5 per frame when Delta is 1, faster than stars and protons, so the default life
    // lasts 120 frames.
    static CLaser* NewLaser(float x, float y, float angle, float speed, float life = 60) {
        return new CLaser(0, x, y, 5, angle, 0.8f, speed, kLaserColor, life, 0.02f);
    }
    // Building a beam already lays its points, adds its two side emitters and draws random
    // numbers. Delta, the seed and the number of live particles must therefore be set before this
    // call.
    static CParticleBeam* NewBeam(float x, float y, float angle) {
        return new CParticleBeam(0, x, y, 5, angle, 0.8f, 20, kBeamColor, 60, 0.1f);
    }

    // Lays a beam along a path of our choosing.
    static void SetPath(CShot* beam, const std::vector<ol::Vec2D>& path) {
        // The constructor has laid 80 points by now, so they are dropped first. The beam's own x
        // and y stay at the firing point, which need not lie on the new path.
        beam->points.clear();
        for (const ol::Vec2D& p : path) beam->points.push_back(std::make_unique<ol::Vec2D>(p));
    }

    // Particles alive beyond what a test makes: fills the game up to `alive`.
    static void FillParticles(int alive) {
        // This emitter takes the next place in Emitters. In a test that starts with none it is
        // number 0, and a beam's two sprays follow as 1 and 2.
        Emitters.push_back(new CEmitter(PD_OUTWARD, 0, 0, 10, 2, 1, 0, 360, 5000, 5,
                                        ol::Rgba(1.0, 1.0, 1.0, 1.0)));
        Emitters.back()->AddParticles(alive - LiveParticleCount());
        // A fatal assertion can only be used in a function returning void, which is why the helper
        // hands nothing back.
        ASSERT_EQ(LiveParticleCount(), alive);
    }
};

TEST_F(ShotsTest, AGenerationZeroStarSplitsIntoTenHalfStarsAndABurst) {
    Shots.push_back(NewProton(0, 0));
    // The star sits between two protons so that its removal shifts a later shot, which shows
    // whether the older shots keep their order.
    Shots.push_back(NewStar(0, 500, 300, 30));
    Shots.push_back(NewProton(10, 10));
    CShot* older[] = {Shots[0], Shots[2]};

    KillShot(1);

    // Three shots less the star plus ten children make twelve.
    ASSERT_EQ(Shots.size(), 12u);
    EXPECT_EQ(Shots[0], older[0]);
    EXPECT_EQ(Shots[1], older[1]) << "the children come behind all older shots";
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        auto* child = dynamic_cast<CStar*>(Shots[2 + i]);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->generation, 1);
        EXPECT_EQ(child->size, 40.0f);
        EXPECT_EQ(child->damage, 0.5f);
        // The children fan out evenly from the parent's own heading: 30, 66, 102 and so on up to
        // 354 degrees.
        EXPECT_EQ(child->angle, 30.0f + 36 * i);
        EXPECT_EQ(child->speed, 2.0f);
        EXPECT_EQ(child->life, 60.0f);
        EXPECT_EQ(child->age, 0.0f);
        EXPECT_EQ(child->opacity, 0.8f);
        // Each child starts 20 pixels out along its own heading. The first, at 30 degrees, is at
        // about (517.32, 310).
        EXPECT_NEAR(child->x, 500 + 20 * CosDeg(child->angle), 1e-3);
        EXPECT_NEAR(child->y, 300 + 20 * SinDeg(child->angle), 1e-3);
    }

    ASSERT_EQ(Emitters.size(), 1u);
    const CEmitter* burst = Emitters[0];
    EXPECT_EQ(burst->particles.size(), 20u);
    EXPECT_EQ(burst->dir, PD_OUTWARD);
    EXPECT_EQ(burst->x, 500.0f);
    EXPECT_EQ(burst->color.g, kStarColor.g);
}

TEST_F(ShotsTest, ChildrenNeverMultiply) {
    // Generation 1 is what a split produces. Such a star leaves neither children nor a burst,
    // which is what ends the chain.
    Shots.push_back(NewStar(1, 500, 300, 0));
    KillShot(0);
    EXPECT_TRUE(Shots.empty());
    EXPECT_TRUE(Emitters.empty());
}

TEST_F(ShotsTest, KillShotsDeletesTheChildrenOfTheStarsItDeletes) {
    Shots.push_back(NewStar(0, 500, 300, 0));
    Shots.push_back(NewProton(0, 0));
    Shots.push_back(NewStar(0, 100, 100, 90));
    EShots.push_back(NewProton(50, 50));

    // Killing a generation-0 star appends ten more shots while the list is being emptied, so the
    // clearing has to cover shots that were not there when it began. The bursts stay: two stars at
    // 20 particles each give 40.
    KillShots();

    EXPECT_TRUE(Shots.empty());
    EXPECT_TRUE(EShots.empty());
    ASSERT_EQ(Emitters.size(), 2u) << "each generation-0 star still bursts";
    EXPECT_EQ(LiveParticleCount(), 40);
}

TEST_F(ShotsTest, PointShotsFlySpinAndFade) {
    struct Case {
        bool star;
        float angle, speed, delta;
        int frames;
    };
    const Case cases[] = {
        {false, 0.0f, 4.0f, 1.0f, 10},
        {true, 135.0f, 2.0f, 0.5f, 40},
        {false, -90.0f, 1.0f, 2.0f, 7},
        {true, 60.0f, 2.0f, 0.0f, 100},  // before the first measurement nothing moves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        // Shots go before emitters, since the death of a shot can add an emitter that the second
        // call then clears.
        KillShots();
        KillEmitters();
        Delta = c.delta;
        CShot* shot =
            c.star ? static_cast<CShot*>(
                         new CStar(1, 200, 200, 40, c.angle, 0.8f, c.speed, kStarColor, 60, 0.5f))
                   : new CProton(0, 200, 200, 32, c.angle, 0.8f, c.speed, kStarColor, 60, 1.0f);
        Shots.push_back(shot);
        for (int frame = 0; frame < c.frames; ++frame) ThinkShots();
        ASSERT_EQ(Shots.size(), 1u);
        // In the first case 10 frames at speed 4 and Delta 1 give 40 pixels, so the shot ends at x
        // 240 with spin 0.5 and age 2.
        const double travelled = c.frames * c.speed * c.delta;
        EXPECT_NEAR(shot->x, 200 + travelled * CosDeg(c.angle), 1e-3);
        EXPECT_NEAR(shot->y, 200 + travelled * SinDeg(c.angle), 1e-3);
        EXPECT_NEAR(shot->spin, 0.05 * c.delta * c.frames, 1e-4);
        EXPECT_NEAR(shot->age, 0.2 * c.delta * c.frames, 1e-4);
        // The pass works opacity out afresh from age and life, so the 0.8 given at construction
        // does not last. Even with Delta 0 it becomes 1.
        EXPECT_NEAR(shot->opacity, 1 - shot->age / 60, 1e-6);
    }
}

TEST_F(ShotsTest, ALaserHeadRunsForwardFromAFixedTail) {
    struct Case {
        float angle, speed, delta;
        int frames;
    };
    const Case cases[] = {
        {0.0f, 20.0f, 1.0f, 10}, {-150.0f, 13.4f, 0.5f, 30}, {45.0f, 50.0f, 0.0f, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        KillShots();
        Delta = c.delta;
        CLaser* laser = NewLaser(300, 300, c.angle, c.speed);
        EXPECT_EQ(laser->size, 0.0f) << "whatever size the firer passes";
        Shots.push_back(laser);
        for (int frame = 0; frame < c.frames; ++frame) ThinkShots();
        // Only the head travels. In the first case it runs 10 * 20 * 1 = 200 pixels, from 300 to
        // 500, while x and y keep marking the tail.
        const double length = c.frames * c.speed * c.delta;
        EXPECT_EQ(laser->x, 300.0f);
        EXPECT_EQ(laser->y, 300.0f);
        EXPECT_NEAR(laser->headX, 300 + length * CosDeg(c.angle), 1e-2);
        EXPECT_NEAR(laser->headY, 300 + length * SinDeg(c.angle), 1e-2);
        EXPECT_NEAR(laser->age, 0.5 * c.delta * c.frames, 1e-5);
        EXPECT_FALSE(laser->stopped);
        EXPECT_EQ(laser->spin, 0.0f);
    }
}

TEST_F(ShotsTest, ALaserStopsWithinHalfAnEnemysRadius) {
    struct Case {
        float radius, dx, dy;
        bool stops;
    };
    // The limit is half the radius and counts as a stop: with radius 20, the offsets (10, 0) and
    // (-6, 8) are both exactly 10 away and stop the head, while (6.01, -8) is just beyond.
    const Case cases[] = {
        {20, 10, 0, true},      {20, 10.01f, 0, false}, {20, -6, 8, true},
        {20, 6.01f, -8, false}, {16, 0, 8, true},       {16, 0, 0, true},
    };
    for (const Case& c : cases) {
        CLaser laser(0, 0, 0, 5, 0, 0.8f, 20, kLaserColor, 60, 0.02f);
        // The head is set far from the tail at (0, 0), so a test that measured from the tail would
        // fail the stopping cases.
        laser.headX = 100;
        laser.headY = 100;
        laser.ThinkCollide(100 + c.dx, 100 + c.dy, c.radius);
        EXPECT_EQ(laser.stopped, c.stops) << c.radius << " " << c.dx << " " << c.dy;
    }
}

TEST_F(ShotsTest, AStoppedLaserStaysStoppedWhenTheEnemyMovesAway) {
    // This far target comes first in the list, so the search has to go on past an enemy that is
    // out of reach.
    AddTarget(900, 900, 20);
    TargetEnemy* target = AddTarget(200, 100, 20);
    Shots.push_back(NewLaser(100, 100, 0, 10));
    CShot* laser = Shots[0];

    // Eight steps of 10 bring the head to 180, still 20 from the centre, where the limit for
    // radius 20 is 10.
    for (int frame = 0; frame < 8; ++frame) ThinkShots();
    EXPECT_FALSE(laser->stopped);
    ThinkShots();  // the head reaches 190: ten pixels from the centre
    EXPECT_TRUE(laser->stopped);
    EXPECT_EQ(laser->headX, 190.0f);

    // With the target gone, a head that started again would reach 390 in the next 20 frames. The
    // laser is then only 14.5 old, so it has not expired.
    target->x = 600;
    for (int frame = 0; frame < 20; ++frame) ThinkShots();
    EXPECT_TRUE(laser->stopped);
    EXPECT_EQ(laser->headX, 190.0f);
    EXPECT_TRUE(target->hits.empty()) << "the stop test deals no damage";
}

TEST_F(ShotsTest, AFastLaserCanPassAnEnemy) {
    // Steps of 50 put the head at 150 and then 200, each 25 from the centre at 175 and outside the
    // limit of 10. The stop test looks only at where the head lands, not at the path between.
    AddTarget(175, 100, 20);
    Enemies.push_back(nullptr);  // empty entries are skipped
    Shots.push_back(NewLaser(100, 100, 0, 50));
    for (int frame = 0; frame < 5; ++frame) ThinkShots();
    EXPECT_FALSE(Shots[0]->stopped);
    EXPECT_NEAR(Shots[0]->headX, 350.0f, 1e-3);
}

TEST_F(ShotsTest, ALaserMeetingNoEnemyGrowsUntilItExpires) {
    Shots.push_back(NewLaser(0, 0, 0, 20, 10));
    // Nineteen frames at 0.5 make an age of 9.5 out of 10, leaving an opacity of 0.05. The
    // twentieth brings the age to exactly 10, and reaching the life is enough to expire.
    for (int frame = 0; frame < 19; ++frame) ThinkShots();
    ASSERT_EQ(Shots.size(), 1u);
    EXPECT_NEAR(Shots[0]->headX, 380.0f, 1e-3);
    EXPECT_NEAR(Shots[0]->opacity, 0.05f, 1e-5);
    ThinkShots();
    EXPECT_TRUE(Shots.empty());
}

TEST_F(ShotsTest, ABeamIsEightyJitteredStepsWithSideSprays) {
    struct Case {
        float angle, delta;
    };
    const Case cases[] = {{0.0f, 1.0f}, {135.0f, 1.0f}, {-60.0f, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        KillShots();
        KillEmitters();
        // Must come before NewBeam, because the length of the steps is fixed when the beam is
        // built.
        Delta = c.delta;
        CParticleBeam* beam = NewBeam(300, 200, c.angle);
        Shots.push_back(beam);

        ASSERT_EQ(beam->points.size(), 80u);
        EXPECT_EQ(beam->points[0]->x, 300.0f);
        EXPECT_EQ(beam->points[0]->y, 200.0f);
        // Each step is the unit direction plus -0.3..+0.2 per component, times 20 * Delta.
        const double step = 20 * c.delta;
        std::set<int> jitters;
        // Eighty points have 79 steps between them. Dividing out the step length and taking away
        // the direction leaves the jitter alone.
        for (size_t k = 0; k + 1 < 80; ++k) {
            const double jx =
                (beam->points[k + 1]->x - beam->points[k]->x) / step - CosDeg(c.angle);
            const double jy =
                (beam->points[k + 1]->y - beam->points[k]->y) / step - SinDeg(c.angle);
            EXPECT_GE(jx, -0.3 - 1e-3);
            EXPECT_LE(jx, 0.2 + 1e-3);
            EXPECT_GE(jy, -0.3 - 1e-3);
            EXPECT_LE(jy, 0.2 + 1e-3);
            // Rounding tenths to whole numbers removes the float noise, so the set counts distinct
            // draws from -3 to 2.
            jitters.insert(static_cast<int>(std::lround(jx * 10)));
        }
        EXPECT_EQ(jitters.size(), 6u) << "all six jitter values turn up";

        ASSERT_EQ(Emitters.size(), 2u);
        // The first emitter sprays to angle + 90 and the second to angle - 90. For a beam at 0
        // degrees, the first spray's particles head between 30 and 149.
        const int sideHeading[] = {static_cast<int>(c.angle + 90), static_cast<int>(c.angle - 90)};
        for (int side = 0; side < 2; ++side) {
            const CEmitter* spray = Emitters[side];
            ASSERT_EQ(spray->particles.size(), 50u);
            // Particle k starts at point k + 1, so the firing point has no spray, nor do the
            // points after number 50.
            for (size_t k = 0; k < 50; ++k) {
                const CParticle* p = spray->particles[k];
                EXPECT_EQ(p->x, beam->points[k + 1]->x) << "particle " << k << " at step " << k + 1;
                EXPECT_EQ(p->y, beam->points[k + 1]->y);
                EXPECT_GE(p->angle, sideHeading[side] - 60);
                EXPECT_LE(p->angle, sideHeading[side] + 59);
                EXPECT_EQ(p->speed, 0.1f);
            }
        }
    }
}

TEST_F(ShotsTest, BeamJitterDrawsComeInPairsXFirst) {
    FillParticles(1501);  // no particle draws interleave with the jitter
    // The same seed is set twice: once to work out the path here, and again so that the beam draws
    // the same numbers.
    SeedRand(4242);
    std::vector<ol::Vec2D> expected;
    float hx = 300, hy = 200;
    for (int k = 0; k < 80; ++k) {
        expected.emplace_back(hx, hy);
        // The x draw must stay a separate statement ahead of the y draw. Inside one expression C++
        // need not evaluate them in that order, and the replay could swap the two.
        const int j1 = Rand() % 6 - 3;
        const int j2 = Rand() % 6 - 3;
        hx += (CosDeg(30) + j1 * 0.1) * 20;
        hy += (SinDeg(30) + j2 * 0.1) * 20;
    }
    SeedRand(4242);
    CParticleBeam* beam = NewBeam(300, 200, 30);
    Shots.push_back(beam);
    for (int k = 0; k < 80; ++k) {
        EXPECT_NEAR(beam->points[k]->x, expected[k].x, 1e-3) << k;
        EXPECT_NEAR(beam->points[k]->y, expected[k].y, 1e-3) << k;
    }
    // Both side emitters exist even when there is no room for particles. Number 0 is the filler.
    EXPECT_TRUE(Emitters[1]->particles.empty());
    EXPECT_TRUE(Emitters[2]->particles.empty());
}

TEST_F(ShotsTest, NearTheParticleLimitTheSidesShareWhatIsLeftInTurn) {
    FillParticles(1490);
    Shots.push_back(NewBeam(300, 200, 0));
    // Particles are still added at a count of 1500 but not at 1501, so 11 fit. The sides take
    // turns, the first side starting, which gives 6 and 5.
    EXPECT_EQ(LiveParticleCount(), 1501);
    EXPECT_EQ(Emitters[1]->particles.size(), 6u);
    EXPECT_EQ(Emitters[2]->particles.size(), 5u);
}

TEST_F(ShotsTest, ABeamFiredWhileDeltaIsZeroLiesOnItsFiringPoint) {
    Delta = 0;
    AddTarget(300, 200, 30);
    KillEmitters();
    CParticleBeam* beam = NewBeam(300, 200, 45);
    Shots.push_back(beam);
    ASSERT_EQ(beam->points.size(), 80u);
    for (const auto& p : beam->points) {
        EXPECT_EQ(p->x, 300.0f);
        EXPECT_EQ(p->y, 200.0f);
    }
    // All segments have zero length and lie at the centre of the target, so they cross none of its
    // edges and hit nothing.
    ThinkShots();
    EXPECT_TRUE(static_cast<TargetEnemy*>(Enemies[0])->hits.empty());
}

TEST_F(ShotsTest, ABeamNeverMovesAndFadesOverItsLife) {
    Shots.push_back(NewBeam(300, 200, 10));
    std::vector<float> before;
    // The coordinates are copied out as plain floats, because the list holds pointers and
    // comparing those would not show a moved point.
    for (const auto& p : Shots[0]->points) before.insert(before.end(), {p->x, p->y});
    // Sixty frames at 0.5 make an age of 30, half the life. Sixty more reach 60 and the beam goes.
    for (int frame = 0; frame < 60; ++frame) ThinkShots();
    std::vector<float> after;
    for (const auto& p : Shots[0]->points) after.insert(after.end(), {p->x, p->y});
    EXPECT_EQ(before, after);
    EXPECT_FLOAT_EQ(Shots[0]->age, 30.0f);
    EXPECT_FLOAT_EQ(Shots[0]->opacity, 0.5f);
    for (int frame = 0; frame < 60; ++frame) ThinkShots();
    EXPECT_TRUE(Shots.empty());
}

TEST_F(ShotsTest, BeamSegmentsHitOncePerCrossedEdge) {
    struct Case {
        const char* what;
        std::vector<ol::Vec2D> path;
        size_t hits;
    };
    // The target's square spans 90..110 both ways.
    const Case cases[] = {
        {"straight through", {{50, 100}, {150, 100}}, 2},
        {"wholly inside", {{95, 100}, {105, 102}, {96, 108}}, 0},
        {"into it and stopping", {{50, 100}, {100, 100}}, 1},
        {"through and back", {{50, 95}, {150, 95}, {50, 105}}, 4},
        {"passing beside", {{50, 120}, {150, 120}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KillShots();
        KillEnemies();
        TargetEnemy* target = AddTarget(100, 100, 10);
        // A proton far away takes index 0, so the reported shot number must be the beam's real
        // index, 1.
        Shots.push_back(NewProton(700, 700));
        // The firing point (40, 60) lies off all the paths, which tells it apart from the place
        // where an edge is crossed.
        Shots.push_back(NewBeam(40, 60, 0));
        SetPath(Shots[1], c.path);

        ThinkShots();
        ASSERT_EQ(target->hits.size(), c.hits);
        for (const Hit& hit : target->hits) {
            EXPECT_EQ(hit.shot, 1);
            EXPECT_EQ(hit.x, 40.0f) << "hits land on the firing point";
            EXPECT_EQ(hit.y, 60.0f);
            EXPECT_EQ(hit.speed, 0.0f);
            EXPECT_EQ(hit.count, 0) << "no spray";
        }
        ThinkShots();
        EXPECT_EQ(target->hits.size(), 2 * c.hits) << "again every frame";
    }
}

TEST_F(ShotsTest, ABeamHitsEveryEnemyItCrossesInListOrder) {
    TargetEnemy* first = AddTarget(100, 100, 10);
    Enemies.push_back(nullptr);
    TargetEnemy* missed = AddTarget(100, 300, 10);
    TargetEnemy* last = AddTarget(200, 100, 10);
    Shots.push_back(NewBeam(0, 100, 0));
    // The path crosses the first target at x 90 and 110 and the last at 190 and 210. An enemy does
    // not use the beam up, and the null entry between them must not end the search.
    SetPath(Shots[0], {{0, 100}, {300, 100}});
    ThinkShots();
    EXPECT_EQ(first->hits.size(), 2u);
    EXPECT_TRUE(missed->hits.empty());
    EXPECT_EQ(last->hits.size(), 2u);
}

TEST_F(ShotsTest, EnemiesStillSpawningInStopLasersAndTakeBeamHits) {
    Enemies.push_back(new CEnemyShooter(3, 400, 300, 15.0f, 1.0f, 1.0f, 2.0f, 2.0f, Colors[3]));
    CEnemy* enemy = Enemies[0];
    ASSERT_FALSE(enemy->spawned);
    // Health is compared after a single pass, since the beam takes its two hits of 0.1 again on
    // each later one.
    const float health = enemy->health;

    Shots.push_back(NewBeam(300, 300, 0));
    SetPath(Shots[0], {{300, 300}, {500, 300}});
    Shots.push_back(NewLaser(400, 250, 90, 6));
    ThinkShots();
    EXPECT_NEAR(enemy->health, health - 2 * 0.1f, 1e-5) << "two edges crossed";
    // The head moves 6 a frame from 250 and reaches 292 on the seventh pass, 8 from the centre.
    // Half of radius 16 is just enough; half of the initial 15 would be 7.5, and the head would go
    // on to 298.
    for (int frame = 0; frame < 9; ++frame) ThinkShots();
    EXPECT_TRUE(Shots[1]->stopped);
    // The shooter's radius grew to 16: the head stops 8 pixels short of the centre.
    EXPECT_EQ(Shots[1]->headY, 292.0f);
}

TEST_F(ShotsTest, TheShotBehindAnExpiredOneWaitsAFrame) {
    Shots.push_back(NewProton(100, 100, 1));
    Shots.push_back(NewProton(200, 200));
    Shots.push_back(NewProton(300, 300));
    // One frame adds 0.2, taking the age to 1.1, past the life of 1.
    Shots[0]->age = 0.9f;
    CShot* behind = Shots[1];
    CShot* third = Shots[2];

    // Removing shot 0 slides the next one into its place, but the pass goes on to index 1. That is
    // the third shot by then, so the one that slid is passed over until the next frame.
    ThinkShots();
    ASSERT_EQ(Shots.size(), 2u);
    EXPECT_EQ(behind->age, 0.0f);
    EXPECT_EQ(behind->x, 200.0f);
    EXPECT_GT(third->age, 0.0f);
    ThinkShots();
    EXPECT_GT(behind->age, 0.0f);
}

TEST_F(ShotsTest, AnExpiringStarsChildrenMoveInTheSamePass) {
    CStar* star = NewStar(0, 500, 300, 0);
    star->age = star->life - 0.1f;
    Shots.push_back(star);
    Shots.push_back(NewProton(100, 100));
    CShot* behind = Shots[1];

    ThinkShots();

    // Two shots less the star plus ten children. The pass checks the growing list, so it reaches
    // the children at 1 to 10 after skipping the proton now at 0.
    ASSERT_EQ(Shots.size(), 11u);
    EXPECT_EQ(Shots[0], behind);
    EXPECT_EQ(behind->age, 0.0f);
    for (size_t i = 1; i < Shots.size(); ++i) {
        EXPECT_NEAR(Shots[i]->age, 0.2f, 1e-6) << "child " << i - 1;
        // The star steps from 500 to 502 before it expires. The children start 20 out from there
        // and their own step of 2 makes 22.
        EXPECT_NEAR(std::hypot(Shots[i]->x - 502.0f, Shots[i]->y - 300.0f), 22.0f, 1e-3);
    }
}

TEST_F(ShotsTest, TheLastShotsFirstChildSlidesIntoItsPlaceAndWaits) {
    CStar* star = NewStar(0, 500, 300, 0);
    // The next 0.2 takes the age past the life, so the star expires on the first pass.
    star->age = star->life - 0.1f;
    Shots.push_back(star);

    ThinkShots();

    // The parent moved to 502 before it expired and its children started 20
    // pixels out. The first child slid into the parent's place and waits like
    // any shot behind a removed one; the rest, behind the index, took a step of 2.
    ASSERT_EQ(Shots.size(), 10u);
    EXPECT_EQ(Shots[0]->age, 0.0f);
    EXPECT_NEAR(std::hypot(Shots[0]->x - 502.0f, Shots[0]->y - 300.0f), 20.0f, 1e-3);
    for (size_t i = 1; i < Shots.size(); ++i) {
        EXPECT_NEAR(Shots[i]->age, 0.2f, 1e-6);
        EXPECT_NEAR(std::hypot(Shots[i]->x - 502.0f, Shots[i]->y - 300.0f), 22.0f, 1e-3);
    }
    ASSERT_EQ(Emitters.size(), 1u);
    EXPECT_EQ(Emitters[0]->particles.size(), 20u);
}

TEST_F(ShotsTest, EnemyShotsThatReachTheShipHurtItAndGo) {
    P1 = NewShip(400, 300);
    // The shot is moved before it is tested against the ship: it steps to 375 and hits in the same
    // pass, taking its 0.1 damage off a health of 5.
    EShots.push_back(NewProton(374, 300));  // one step short of the rim
    EShots.push_back(NewProton(100, 100));

    ThinkShots();

    ASSERT_EQ(EShots.size(), 1u);
    EXPECT_EQ(EShots[0]->x, 100.0f) << "slid into the hit one's place: waits a frame";
    EXPECT_NEAR(P1->health, 4.9f, 1e-6);
    EXPECT_FALSE(Emitters.empty()) << "a spark burst at the impact";
}

TEST_F(ShotsTest, TheEnemyShotBehindAnExpiredOneIsNeitherMovedNorTested) {
    P1 = NewShip(400, 300);
    EShots.push_back(NewProton(400, 300, 1));
    // Expiry comes before the hit test, so a shot that runs out on top of the ship does no harm.
    EShots[0]->age = 0.9f;  // expires on the ship without touching it
    EShots.push_back(NewProton(400, 300));
    CShot* behind = EShots[1];

    ThinkShots();
    ASSERT_EQ(EShots.size(), 1u);
    EXPECT_EQ(EShots[0], behind);
    EXPECT_EQ(behind->age, 0.0f);
    EXPECT_EQ(behind->x, 400.0f);
    EXPECT_EQ(P1->health, 5.0f);

    // On the second pass the waiting shot is moved and tested like any other. It hits, and the
    // health drops to 4.9.
    ThinkShots();
    EXPECT_TRUE(EShots.empty());
    EXPECT_NEAR(P1->health, 4.9f, 1e-6);
}

TEST_F(ShotsTest, WithoutAShipEnemyShotsFlyOnAndExpire) {
    EShots.push_back(NewProton(400, 300, 1));
    int frames = 0;
    // Five steps of 0.2 use up the life of 1. The bound of 10 keeps the loop finite if the shot
    // never expires.
    while (!EShots.empty() && frames < 10) {
        ThinkShots();
        ++frames;
    }
    EXPECT_EQ(frames, 5);
    EXPECT_TRUE(Emitters.empty());
}

TEST_F(ShotsTest, AnEmptyPassDoesNothing) {
    ThinkShots();
    EXPECT_TRUE(Shots.empty());
    EXPECT_TRUE(EShots.empty());
    EXPECT_TRUE(Emitters.empty());
}

}  // namespace
