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

// Fires the guns frame by frame in a test world and checks the shots they leave against the table
// row that GunOf gives for each kind. A test sets the global LB_Down to hold the button, gives the
// gun its position and aim with Update, then calls Think, which may append to the global Shots.
// Since Shots is shared, loops that count or inspect whole volleys clear it with KillShots before
// the next round. Other tests set a gun's cooldown, Delta or the random seed directly to isolate
// one rule.
Projectile ClassOf(const CShot* s) {
    if (dynamic_cast<const CProton*>(s)) return Projectile::Proton;
    if (dynamic_cast<const CStar*>(s)) return Projectile::Star;
    if (dynamic_cast<const CParticleBeam*>(s)) return Projectile::Beam;
    EXPECT_NE(dynamic_cast<const CLaser*>(s), nullptr);
    return Projectile::Laser;
}

// One row of the weapon list; the name only labels failures through SCOPED_TRACE.
struct WeaponCase {
    const char* name;
    WeaponKind kind;
};

const WeaponCase kWeapons[] = {
    {"proton gun", WeaponKind::Proton},
    {"star gun", WeaponKind::Star},
    {"laser gun", WeaponKind::Laser},
    {"laser shotgun", WeaponKind::LaserShot},
    {"particle cannon", WeaponKind::ParticleCannon},
};

// The gun a pick-up of the kind's type gives, which must be of its kind.
std::unique_ptr<CWeapon> GunFromPickup(WeaponKind kind) {
    // The kind's integer value is the pick-up type, so a reordering on one side only shows up in
    // the KindOf check. A null gun is reported here and still returned, so callers must assert on
    // it before use.
    std::unique_ptr<CWeapon> gun(NewWeapon(static_cast<int>(kind)));
    EXPECT_NE(gun, nullptr);
    if (gun != nullptr) {
        EXPECT_EQ(KindOf(*gun), kind);
    }
    return gun;
}

using WeaponsTest = WorldTest;

// Shots fired per frame while the button is held for the given frames.
std::vector<size_t> FireHeld(CWeapon& gun, int frames) {
    // LB_Down is the caller's to set. Shots are never cleared in the loop, so each entry is the
    // growth of Shots in that frame, and the unsigned difference relies on a frame not ending with
    // fewer shots than it began with.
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
    for (const WeaponCase& c : kWeapons) {
        SCOPED_TRACE(c.name);
        const Gun& w = GunOf(c.kind);
        std::unique_ptr<CWeapon> gun = GunFromPickup(c.kind);
        ASSERT_NE(gun, nullptr);
        EXPECT_EQ(gun->spread, w.spread);
        EXPECT_EQ(gun->fireDelay, w.fireDelay);
        EXPECT_EQ(gun->shotLife, w.shotLife);
        LB_Down = true;
        // Three triggers, at frames 0, G and 2G, are needed to compare two gaps, so 700 frames are
        // enough for any gap G up to 349 frames.
        const std::vector<size_t> fired = FireHeld(*gun, 700);
        std::vector<int> triggers;
        for (int f = 0; f < static_cast<int>(fired.size()); ++f) {
            if (fired[f] == 0) continue;
            EXPECT_EQ(fired[f], static_cast<size_t>(w.perTrigger)) << "frame " << f;
            triggers.push_back(f);
        }
        ASSERT_GE(triggers.size(), 3u);
        EXPECT_EQ(triggers[0], 0);
        // The cooldown falls 0.1 a frame: a delay F lasts 10 x F frames, one
        // more where float rounding leaves a sliver above zero.
        const int lo = static_cast<int>(std::lround(10 * w.fireDelay));
        // With a delay of 0.5, lo is 5, so gaps of 5 or 6 frames pass, but each gap must equal the
        // first one.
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

// Each shot is the one its gun's row names; the shots' life is the gun's own,
// so a gun made with another life fires shots of that life.
TEST_F(WeaponsTest, ProjectilesCarryTheirKindsValues) {
    for (const WeaponCase& c : kWeapons) {
        SCOPED_TRACE(c.name);
        const Gun& w = GunOf(c.kind);
        std::unique_ptr<CWeapon> gun = GunFromPickup(c.kind);
        ASSERT_NE(gun, nullptr);
        // A life unlike the row's own shows that the shot reads the gun's field when it fires.
        gun->shotLife = 77.0f;
        LB_Down = true;
        // The aim is a whole number, so truncation leaves it at 30 and the angle of a gun without
        // spread can be compared exactly.
        gun->Update(123.5f, 456.25f, 30.0f);
        gun->Think();
        ASSERT_EQ(Shots.size(), static_cast<size_t>(w.perTrigger));
        for (const CShot* s : Shots) {
            EXPECT_EQ(ClassOf(s), w.fires);
            EXPECT_EQ(s->generation, 0);
            EXPECT_FLOAT_EQ(s->x, 123.5f);
            EXPECT_FLOAT_EQ(s->y, 456.25f);
            // A laser makes its size 0 whatever it is given.
            EXPECT_FLOAT_EQ(s->size, w.fires == Projectile::Laser ? 0.0f : w.size);
            // A row with drawnSpeed set takes its speeds from the random stream, so it has no
            // single value to compare.
            if (!w.drawnSpeed) {
                EXPECT_FLOAT_EQ(s->speed, w.speed);
            }
            EXPECT_FLOAT_EQ(s->startOpacity, 0.8f);
            EXPECT_FLOAT_EQ(s->life, 77.0f);
            EXPECT_FLOAT_EQ(s->damage, w.damage);
            EXPECT_FLOAT_EQ(s->color.r, w.shotColor.r);
            EXPECT_FLOAT_EQ(s->color.g, w.shotColor.g);
            EXPECT_FLOAT_EQ(s->color.b, w.shotColor.b);
            EXPECT_FLOAT_EQ(s->color.a, w.shotColor.a);
            if (w.spread == 0) {
                EXPECT_EQ(s->angle, 30.0f);
            }
        }
        KillShots();
        KillEmitters();
    }
}

// The integers are divided by 255, so 50 becomes about 0.196 and 230 about 0.902.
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
    // Rounding down would turn -269.5 into -270 and -0.5 into -1; dropping the fraction gives -269
    // and 0.
    const Case cases[] = {
        {-269.5f, -269.0f}, {89.5f, 89.0f}, {-0.5f, 0.0f}, {45.9f, 45.0f}, {-270.0f, -270.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aim);
        // A new gun for each case has no cooldown left over from the last shot, so it fires at
        // once.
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
    // Each maker returns a raw pointer, which the unique_ptr in the loop takes over.
    const Case cases[] = {{"proton gun", [] { return new CProtonGun(1.0f, 30.0f); }},
                          {"laser shotgun", [] { return new CLaserShotGun(8.0f, 50.0f); }}};
    for (const Case& c : cases) {
        for (float aim : {-269.5f, 37.6f, -0.4f}) {
            SCOPED_TRACE(testing::Message() << c.name << " aim " << aim);
            std::unique_ptr<CWeapon> gun(c.make());
            LB_Down = true;
            std::set<int> offsets;
            for (int trigger = 0; trigger < 400; ++trigger) {
                // Clearing the cooldown makes every pass a trigger, so 400 passes give at least
                // 400 draws, enough that missing either end of the 20 offsets is very unlikely.
                gun->cooldown = 0;
                gun->Update(0, 0, aim);
                gun->Think();
                for (const CShot* s : Shots) {
                    EXPECT_EQ(s->angle, std::trunc(s->angle));
                    // The cast truncates the aim as the gun does: for 37.6 the base is 37, so an
                    // angle of 27 gives offset -10 and 46 gives 9.
                    offsets.insert(static_cast<int>(s->angle) - static_cast<int>(aim));
                }
                KillShots();
            }
            // The set is ordered, so its first and last elements are the lowest and highest
            // offsets seen.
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
            // Turns the speed back into its step number: 29.8 gives 19.8 / 0.2 = 99. The speed is
            // a float, so the result is only near a whole number.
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
        // Seeding comes after Update, right before Think, so that the volley's draws start at the
        // head of the stream. The same seed below replays them.
        SeedRand(seed);
        gun.Think();
        ASSERT_EQ(Shots.size(), 15u);
        SeedRand(seed);
        for (const CShot* s : Shots) {
            const int angleDraw = Rand();
            const int speedDraw = Rand();
            // A draw ending in 3 gives 12 + 3 - 10 = 5 degrees. Swapped draws, or an extra one
            // anywhere in the volley, would put the later lasers out of step with the replay.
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
    // The first shot leaves the cooldown at about 0.4, and 20 frames at 0.1 each take it to about
    // -1.6, so it does not stop at zero.
    for (int f = 0; f < 20; ++f) gun.Think();
    EXPECT_LT(gun.cooldown, -1.0f);
    EXPECT_EQ(Shots.size(), 1u);
    // Pressed again long after the delay: fires at once, not one delay later.
    LB_Down = true;
    gun.Think();
    EXPECT_EQ(Shots.size(), 2u);
    // Firing sets the cooldown to the full 0.5, whatever it had fallen to, and the same Think
    // takes off 0.1.
    EXPECT_NEAR(gun.cooldown, 0.4f, 1e-6);
}

TEST_F(WeaponsTest, WithDeltaZeroAWeaponFiresAtMostOnce) {
    // With no time passing, the cooldown set by the first shot never runs down, so the 99 frames
    // after it add nothing.
    Delta = 0;
    CProtonGun gun(1.0f, 30.0f);
    LB_Down = true;
    const std::vector<size_t> fired = FireHeld(gun, 100);
    EXPECT_EQ(fired[0], 1u);
    EXPECT_EQ(Shots.size(), 1u);
}

}  // namespace
