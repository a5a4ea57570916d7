// The five weapons: rates, first shots, projectiles, spread, truncation, cooldown.
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "game/fixture.h"
#include "player/weapon.h"
#include "shots/laser.h"
#include "shots/proton.h"

namespace {

enum class Kind { Proton, Star, Laser, Beam };

Kind KindOf(const CShot* s) {
    if (dynamic_cast<const CProton*>(s)) return Kind::Proton;
    if (dynamic_cast<const CStar*>(s)) return Kind::Star;
    if (dynamic_cast<const CParticleBeam*>(s)) return Kind::Beam;
    EXPECT_NE(dynamic_cast<const CLaser*>(s), nullptr);
    return Kind::Laser;
}

struct WeaponCase {
    const char* name;
    std::function<CWeapon*()> make;
    float fireDelay, shotLife, spread;
    Kind kind;
    size_t perTrigger;
    float size, speed, damage;  // speed < 0: random per projectile
    ol::Rgba color;
};

std::vector<WeaponCase> Weapons() {
    return {
        {"proton gun", [] { return new CProtonGun(1.0f, 30.0f); }, 1.0f, 30.0f, 10.0f, Kind::Proton,
         1, 32.0f, 4.0f, 1.0f, ol::Rgba(0.5, 0.5, 1.0, 0.8)},
        {"star gun", [] { return new CStarGun(5.0f, 60.0f); }, 5.0f, 60.0f, 0.0f, Kind::Star, 1,
         80.0f, 2.0f, 1.0f, ol::Rgba(0.5, 1.0, 1.0, 0.5)},
        {"laser gun", [] { return new CLaserGun(0.5f, 50.0f); }, 0.5f, 50.0f, 0.0f, Kind::Laser, 1,
         0.0f, 20.0f, 0.02f, ol::Rgba(255, 50, 0, 230)},
        {"laser shotgun", [] { return new CLaserShotGun(8.0f, 50.0f); }, 8.0f, 50.0f, 10.0f,
         Kind::Laser, 15, 0.0f, -1.0f, 0.02f, ol::Rgba(255, 50, 0, 230)},
        {"particle cannon", [] { return new CParticleCannon(20.0f, 60.0f); }, 20.0f, 60.0f, 0.0f,
         Kind::Beam, 1, 5.0f, 20.0f, 0.1f, ol::Rgba(100, 50, 255, 230)},
    };
}

using WeaponsTest = WorldTest;

// Shots fired per frame while the button is held for the given frames.
std::vector<size_t> FireHeld(CWeapon& gun, int frames) {
    std::vector<size_t> fired;
    for (int f = 0; f < frames; ++f) {
        const size_t before = Shots.size();
        gun.Update(400, 300, 0);
        gun.Think();
        fired.push_back(Shots.size() - before);
    }
    return fired;
}

TEST_F(WeaponsTest, EachWeaponFiresInItsFirstFrameAndThenAtItsRate) {
    for (const WeaponCase& w : Weapons()) {
        SCOPED_TRACE(w.name);
        std::unique_ptr<CWeapon> gun(w.make());
        EXPECT_FLOAT_EQ(gun->spread, w.spread);
        LB_Down = true;
        const std::vector<size_t> fired = FireHeld(*gun, 700);
        std::vector<int> triggers;
        for (int f = 0; f < static_cast<int>(fired.size()); ++f) {
            if (fired[f] == 0) continue;
            EXPECT_EQ(fired[f], w.perTrigger) << "frame " << f;
            triggers.push_back(f);
        }
        ASSERT_GE(triggers.size(), 3u);
        EXPECT_EQ(triggers[0], 0);
        // The cooldown falls 0.1 a frame: a delay F lasts 10 x F frames, one
        // more where float rounding leaves a sliver above zero.
        const int lo = static_cast<int>(std::lround(10 * w.fireDelay));
        for (size_t i = 1; i < triggers.size(); ++i) {
            const int gap = triggers[i] - triggers[i - 1];
            EXPECT_GE(gap, lo);
            EXPECT_LE(gap, lo + 1);
            EXPECT_EQ(gap, triggers[1] - triggers[0]) << "the rate is steady";
        }
        KillShots();
        KillEmitters();
    }
}

TEST_F(WeaponsTest, ProjectilesCarryTheirKindsValues) {
    for (const WeaponCase& w : Weapons()) {
        SCOPED_TRACE(w.name);
        std::unique_ptr<CWeapon> gun(w.make());
        LB_Down = true;
        gun->Update(123.5f, 456.25f, 30.0f);
        gun->Think();
        ASSERT_EQ(Shots.size(), w.perTrigger);
        for (const CShot* s : Shots) {
            EXPECT_EQ(KindOf(s), w.kind);
            EXPECT_EQ(s->generation, 0);
            EXPECT_FLOAT_EQ(s->x, 123.5f);
            EXPECT_FLOAT_EQ(s->y, 456.25f);
            EXPECT_FLOAT_EQ(s->size, w.size);
            if (w.speed > 0) {
                EXPECT_FLOAT_EQ(s->speed, w.speed);
            }
            EXPECT_FLOAT_EQ(s->startOpacity, 0.8f);
            EXPECT_FLOAT_EQ(s->life, w.shotLife);
            EXPECT_FLOAT_EQ(s->damage, w.damage);
            EXPECT_FLOAT_EQ(s->color.r, w.color.r);
            EXPECT_FLOAT_EQ(s->color.g, w.color.g);
            EXPECT_FLOAT_EQ(s->color.b, w.color.b);
            EXPECT_FLOAT_EQ(s->color.a, w.color.a);
            if (w.spread == 0) {
                EXPECT_EQ(s->angle, 30.0f);
            }
        }
        KillShots();
        KillEmitters();
    }
}

TEST_F(WeaponsTest, IntegerColoursMeanFullIntensityAt255) {
    // A laser's colour is the bright orange (255, 50, 0, 230), not a colour
    // built from doubles above 1.
    CLaserGun gun(0.5f, 50.0f);
    LB_Down = true;
    gun.Think();
    ASSERT_EQ(Shots.size(), 1u);
    EXPECT_FLOAT_EQ(Shots[0]->color.r, 1.0f);
    EXPECT_NEAR(Shots[0]->color.g, 50 / 255.0, 1e-6);
    EXPECT_NEAR(Shots[0]->color.a, 230 / 255.0, 1e-6);
}

TEST_F(WeaponsTest, AimIsTruncatedTowardsZero) {
    struct Case {
        float aim, expected;
    };
    const Case cases[] = {
        {-269.5f, -269.0f}, {89.5f, 89.0f}, {-0.5f, 0.0f}, {45.9f, 45.0f}, {-270.0f, -270.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aim);
        CLaserGun gun(0.5f, 50.0f);
        LB_Down = true;
        gun.Update(0, 0, c.aim);
        gun.Think();
        ASSERT_EQ(Shots.size(), 1u);
        EXPECT_EQ(Shots[0]->angle, c.expected);
        KillShots();
    }
}

TEST_F(WeaponsTest, SpreadWeaponsFireWholeDegreesWithinMinus10To9OfTheTruncatedAim) {
    // Over many triggers every offset from -10 to 9 turns up, and no other.
    struct Case {
        const char* name;
        std::function<CWeapon*()> make;
    };
    const Case cases[] = {{"proton gun", [] { return new CProtonGun(1.0f, 30.0f); }},
                          {"laser shotgun", [] { return new CLaserShotGun(8.0f, 50.0f); }}};
    for (const Case& c : cases) {
        for (float aim : {-269.5f, 37.6f, -0.4f}) {
            SCOPED_TRACE(testing::Message() << c.name << " aim " << aim);
            std::unique_ptr<CWeapon> gun(c.make());
            LB_Down = true;
            std::set<int> offsets;
            for (int trigger = 0; trigger < 400; ++trigger) {
                gun->cooldown = 0;
                gun->Update(0, 0, aim);
                gun->Think();
                for (const CShot* s : Shots) {
                    EXPECT_EQ(s->angle, std::trunc(s->angle));
                    offsets.insert(static_cast<int>(s->angle) - static_cast<int>(aim));
                }
                KillShots();
            }
            EXPECT_EQ(*offsets.begin(), -10);
            EXPECT_EQ(*offsets.rbegin(), 9);
        }
    }
}

TEST_F(WeaponsTest, ShotgunVolleyIs15LasersWithSpeedsFrom10To29_8InStepsOf0_2) {
    CLaserShotGun gun(8.0f, 50.0f);
    LB_Down = true;
    std::set<int> steps;
    for (int trigger = 0; trigger < 50; ++trigger) {
        gun.cooldown = 0;
        gun.Update(0, 0, 37.6f);
        gun.Think();
        ASSERT_EQ(Shots.size(), 15u);
        for (const CShot* s : Shots) {
            EXPECT_GE(s->angle, 27.0f);
            EXPECT_LE(s->angle, 46.0f);
            const double step = (s->speed - 10.0) / 0.2;
            EXPECT_NEAR(step, std::round(step), 1e-3);
            steps.insert(static_cast<int>(std::lround(step)));
        }
        KillShots();
    }
    EXPECT_EQ(*steps.begin(), 0);    // 10.0
    EXPECT_EQ(*steps.rbegin(), 99);  // 29.8
}

TEST_F(WeaponsTest, ShotgunDrawsEachLasersAngleBeforeItsSpeed) {
    for (unsigned seed : {1u, 77u, 4242u}) {
        SCOPED_TRACE(seed);
        CLaserShotGun gun(8.0f, 50.0f);
        LB_Down = true;
        gun.Update(0, 0, 12.3f);
        SeedRand(seed);
        gun.Think();
        ASSERT_EQ(Shots.size(), 15u);
        SeedRand(seed);
        for (const CShot* s : Shots) {
            const int angleDraw = Rand();
            const int speedDraw = Rand();
            EXPECT_EQ(s->angle, 12 + angleDraw % 20 - 10);
            EXPECT_FLOAT_EQ(s->speed, (speedDraw % 100 - 50) * 0.2 + 20.0);
        }
        KillShots();
    }
}

TEST_F(WeaponsTest, CooldownRunsDownWhileTheButtonIsUp) {
    CLaserGun gun(0.5f, 50.0f);
    LB_Down = true;
    gun.Think();
    ASSERT_EQ(Shots.size(), 1u);
    LB_Down = false;
    for (int f = 0; f < 20; ++f) gun.Think();
    EXPECT_LT(gun.cooldown, -1.0f);
    EXPECT_EQ(Shots.size(), 1u);
    // Pressed again long after the delay: fires at once, not one delay later.
    LB_Down = true;
    gun.Think();
    EXPECT_EQ(Shots.size(), 2u);
    EXPECT_NEAR(gun.cooldown, 0.4f, 1e-6);
}

TEST_F(WeaponsTest, WithDeltaZeroAWeaponFiresAtMostOnce) {
    Delta = 0;
    CProtonGun gun(1.0f, 30.0f);
    LB_Down = true;
    const std::vector<size_t> fired = FireHeld(gun, 100);
    EXPECT_EQ(fired[0], 1u);
    EXPECT_EQ(Shots.size(), 1u);
}

}  // namespace
