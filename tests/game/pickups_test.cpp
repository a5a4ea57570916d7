// Pick-ups: their pulse and ageing, the spawner, the pass with collection and
// expiry, what collecting does, and the bomb blast.
#include <cmath>
#include <set>

#include "game/fixture.h"
#include "player/weapon.h"
#include "shots/laser.h"

namespace {

// Add gives this colour to whatever kind it builds, so a test that checks the colour of a kind has
// to take its pick-up from SpawnBonuses instead.
const ol::Rgba kOrange(1.0, 0.7, 0.0, 0.8);
const ol::Rgba kGreen(0.5, 1.0, 0.5, 0.8);

// The tests put raw pointers into the global lists, run a pass such as ThinkBonuses, then read the
// lists, P1, Shots and Emitters. The lists own what is put in them, so a pointer returned by Add
// must not be read after a pass that may have removed the pick-up.
class PickupsTest : public WorldTest {
protected:
    void AddShip(float x = 400, float y = 300) { P1 = NewShip(x, y); }
    template <class Kind>
    Kind* Add(float x, float y, short type = 0, float size = 45.0f) {
        Kind* b = new Kind(type, x, y, size, 10.0f, 0.8f, kOrange);
        Bonus.push_back(b);
        return b;
    }
    // Position and radius are written again after construction, because a three-cornered body
    // built with radius 15 comes out as 16. The range tests need edges as fine as 10 against 9.99.
    CEnemy* AddEnemy(float x, float y, float radius) {
        CEnemy* e = new CEnemyShooter(3, x, y, 15.0f, 1.0f, 1.0f, 2.0f, 2.0f, Colors[0]);
        // Construction grows the radius; the tests want exact bodies.
        e->x = x;
        e->y = y;
        e->radius = radius;
        Enemies.push_back(e);
        return e;
    }
    // Emitters with exactly n particles.
    static int EmittersWith(size_t n) {
        // The particle count tells the bursts apart: 50 for a collection, 25 for a destroyed
        // pick-up. Null slots in Emitters are stepped over.
        int count = 0;
        for (const CEmitter* e : Emitters)
            if (e != nullptr && e->particles.size() == n) ++count;
        return count;
    }
};

TEST_F(PickupsTest, NewPickupShrinksFirstAndItsGlowRises) {
    CBonus* b = Add<CPowerup>(300, 300);
    b->Think();
    EXPECT_EQ(b->sizeDir, -1);
    EXPECT_EQ(b->glowDir, 1);
    // A new pick-up starts at its largest size and its lowest glow, so the first step goes down
    // for one and up for the other: 45 - 0.3 = 44.7 and 0.5 + 0.008 = 0.508. The smallest size is
    // half the start size, 22.5.
    EXPECT_NEAR(b->size, 44.7f, 1e-5);
    EXPECT_NEAR(b->glow, 0.508f, 1e-6);
    EXPECT_NEAR(b->spin, 0.01f, 1e-7);
    EXPECT_FLOAT_EQ(b->minSize, 22.5f);
}

TEST_F(PickupsTest, SizeAndGlowStayWithinTheirPulseRanges) {
    CBonus* b = Add<CWeaponBonus>(300, 300, 2, 64.0f);
    bool grew = false, shrank = false;
    float last = b->size;
    // From 64 down to 32 at 0.3 a step takes about 107 thinks, so 900 cover some four full pulses
    // and both directions show.
    for (int i = 0; i < 900; ++i) {
        b->ThinkTransform();
        b->ThinkGlow();
        // Size and glow may pass a limit by one step before they turn, so the bounds allow 0.3 and
        // 0.008 plus a little rounding.
        EXPECT_GE(b->size, 32.0f - 0.31f);
        EXPECT_LE(b->size, 64.0f + 0.31f);
        EXPECT_GE(b->glow, 0.5f - 0.009f);
        EXPECT_LE(b->glow, 0.8f + 0.009f);
        (b->size > last ? grew : shrank) = true;
        last = b->size;
    }
    EXPECT_TRUE(grew);
    EXPECT_TRUE(shrank);
}

TEST_F(PickupsTest, AgeingReachesLifeAfterAbout1000ThinksAndFadesTo0_3) {
    CBonus* b = Add<CBomb>(300, 300);
    EXPECT_FLOAT_EQ(b->opacity, 0.8f);
    int thinks = 0;
    while (b->age < b->life && thinks < 2000) {
        b->Think();
        ++thinks;
        if (thinks == 1) {
            // Opacity follows 0.3 + (1 - age / life). The first think leaves age at 0.01 of a life
            // of 10, giving 0.3 + 1 - 0.001 = 1.299, above the 0.8 set at construction; at the end
            // of life 0.3 remains.
            EXPECT_NEAR(b->opacity, 1.299f, 1e-5);
        }
    }
    EXPECT_GE(thinks, 999);
    EXPECT_LE(thinks, 1001);
    EXPECT_NEAR(b->opacity, 0.3f, 1e-3);
}

TEST_F(PickupsTest, SpawnTimerFiresOnlyAbove5AndRestartsFromTheIncrement) {
    float timer = 5.0f;
    // The limit is tested before the increment: at 5.0 the timer is not yet above 5, so this call
    // just adds 0.01. The next call sees 5.01, spawns, goes back to zero and still adds its own
    // 0.01.
    SpawnBonuses(timer);
    EXPECT_TRUE(Bonus.empty());
    EXPECT_NEAR(timer, 5.01f, 1e-5);

    SpawnBonuses(timer);
    EXPECT_EQ(Bonus.size(), 1u);
    EXPECT_NEAR(timer, 0.01f, 1e-7);

    // From zero at Delta 1 the next one comes about 500 frames later.
    int frames = 0;
    while (Bonus.size() == 1 && frames < 1000) {
        SpawnBonuses(timer);
        ++frames;
    }
    EXPECT_EQ(Bonus.size(), 2u);
    EXPECT_GE(frames, 500);
    EXPECT_LE(frames, 502);

    // The timer stands still while Delta is 0.
    Delta = 0;
    timer = 1.0f;
    SpawnBonuses(timer);
    EXPECT_EQ(timer, 1.0f);
}

TEST_F(PickupsTest, SpawnedPickupsLieInsideTheWorldWithTheirKindsValues) {
    struct Screen {
        int w, h;
    };
    for (Screen s : {Screen{800, 600}, Screen{1024, 768}}) {
        SCOPED_TRACE(s.w);
        SetScreenSize(s.w, s.h);
        std::set<int> kinds, weaponTypes;
        for (int i = 0; i < 300; ++i) {
            // A timer of 6 is over the limit of 5, so each call spawns one pick-up, which lands at
            // the back of Bonus.
            float timer = 6.0f;
            SpawnBonuses(timer);
            const CBonus* b = Bonus.back();
            EXPECT_GE(b->x, 100.0f);
            // The world is 1.5 times the screen and positions are whole numbers kept 100 from its
            // edges: at width 800 that is 100 to 1099, since 1200 - 101 = 1099.
            EXPECT_LE(b->x, 1.5f * s.w - 101);
            EXPECT_GE(b->y, 100.0f);
            EXPECT_LE(b->y, 1.5f * s.h - 101);
            EXPECT_EQ(b->x, std::trunc(b->x));
            EXPECT_EQ(b->y, std::trunc(b->y));
            EXPECT_FLOAT_EQ(b->life, 10.0f);
            EXPECT_FLOAT_EQ(b->opacity, 0.8f);
            EXPECT_FLOAT_EQ(b->color.a, 0.8f);
            if (dynamic_cast<const CWeaponBonus*>(b)) {
                kinds.insert(0);
                weaponTypes.insert(b->type);
                EXPECT_FLOAT_EQ(b->maxSize, 64.0f);
            } else if (dynamic_cast<const CPowerup*>(b)) {
                kinds.insert(1);
                EXPECT_EQ(b->type, 0);
                EXPECT_FLOAT_EQ(b->maxSize, 45.0f);
                EXPECT_FLOAT_EQ(b->color.g, 1.0f);
            } else {
                ASSERT_NE(dynamic_cast<const CBomb*>(b), nullptr);
                kinds.insert(2);
                EXPECT_EQ(b->type, 0);
                EXPECT_FLOAT_EQ(b->maxSize, 45.0f);
            }
        }
        EXPECT_EQ(kinds.size(), 3u);
        EXPECT_EQ(weaponTypes, (std::set<int>{0, 1, 2, 3, 4}));
        KillBonuses();
    }
}

TEST_F(PickupsTest, WeaponPickupColourFollowsItsType) {
    // Indexed by type. Types 2 and 3 share one colour, so colour alone does not identify a weapon
    // pick-up.
    const ol::Rgba expected[5] = {ol::Rgba(0.5, 0.5, 1.0, 0.8), ol::Rgba(0.5, 1.0, 1.0, 0.8),
                                  ol::Rgba(1.0, 0.7, 0.0, 0.8), ol::Rgba(1.0, 0.7, 0.0, 0.8),
                                  ol::Rgba(0.6, 0.2, 1.0, 0.8)};
    std::set<int> seen;
    for (int i = 0; i < 200 && seen.size() < 5; ++i) {
        float timer = 6.0f;
        SpawnBonuses(timer);
        const CBonus* b = Bonus.back();
        if (!dynamic_cast<const CWeaponBonus*>(b)) continue;
        seen.insert(b->type);
        SCOPED_TRACE(b->type);
        EXPECT_FLOAT_EQ(b->color.r, expected[b->type].r);
        EXPECT_FLOAT_EQ(b->color.g, expected[b->type].g);
        EXPECT_FLOAT_EQ(b->color.b, expected[b->type].b);
    }
    EXPECT_EQ(seen.size(), 5u);
}

TEST_F(PickupsTest, SpawnDrawsKindThenXThenYThenTypeOnlyForAWeapon) {
    for (unsigned seed : {3u, 99u, 2024u}) {
        SCOPED_TRACE(seed);
        SeedRand(seed);
        for (int i = 0; i < 12; ++i) {
            float timer = 6.0f;
            SpawnBonuses(timer);
        }
        // The same seed replays the draws the spawner made, and the loop takes them by hand in the
        // expected order. One draw too many or too few would put the later pick-ups out of step,
        // so twelve in a row pin the order down.
        SeedRand(seed);
        for (const CBonus* b : Bonus) {
            const int kind = Rand() % 3;
            const int x = Rand() % 1000 + 100;
            const int y = Rand() % 700 + 100;
            EXPECT_EQ(b->x, x);
            EXPECT_EQ(b->y, y);
            if (kind == 0) {
                ASSERT_NE(dynamic_cast<const CWeaponBonus*>(b), nullptr);
                // Drawing the type inside this branch is what ties it to weapons; the other kinds
                // go straight on to the next pick-up's draws.
                EXPECT_EQ(b->type, Rand() % 5);
            } else if (kind == 1) {
                EXPECT_NE(dynamic_cast<const CPowerup*>(b), nullptr);
            } else {
                EXPECT_NE(dynamic_cast<const CBomb*>(b), nullptr);
            }
        }
        KillBonuses();
    }
}

TEST_F(PickupsTest, ExpiringPickupIsNeverCollected) {
    AddShip();
    const CWeapon* gun = P1->weapon;
    CBonus* b = Add<CWeaponBonus>(400, 300, 0, 64.0f);
    // One think adds 0.01, so this age passes life within the pass. The ship sits right on the
    // pick-up, so an unchanged weapon shows that expiry is settled before collection.
    b->age = b->life - 0.005f;
    ThinkBonuses();
    EXPECT_TRUE(Bonus.empty());
    EXPECT_EQ(P1->weapon, gun);
    EXPECT_EQ(EmittersWith(50), 0);  // no collection burst
    EXPECT_EQ(EmittersWith(25), 1);  // only its own
}

TEST_F(PickupsTest, PickupCollectedWithinHalfItsLargestSizePlusTheShipsRadius) {
    AddShip();
    struct Case {
        bool weapon;
        float distance;
        bool collected;
    };
    // The reach is half the largest size plus the ship's radius of 25: 64 / 2 + 25 = 57 for a
    // weapon and 45 / 2 + 25 = 47.5 for a powerup. A pick-up exactly at the reach is taken.
    const Case cases[] = {
        {true, 57.0f, true}, {true, 57.1f, false}, {false, 47.5f, true}, {false, 47.6f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.weapon << " " << c.distance);
        CBonus* b = c.weapon
                        ? static_cast<CBonus*>(Add<CWeaponBonus>(400, 300 + c.distance, 2, 64.0f))
                        : Add<CPowerup>(400, 300 + c.distance);
        // The reach ignores the pulsing size.
        b->size = b->minSize;
        ThinkBonuses();
        EXPECT_EQ(Bonus.empty(), c.collected);
        KillBonuses();
    }
}

TEST_F(PickupsTest, CollectionLeavesTheCollectionBurstThenThePickupsOwn) {
    AddShip();
    Add<CPowerup>(410, 300);
    ThinkBonuses();
    EXPECT_TRUE(Bonus.empty());
    ASSERT_EQ(Emitters.size(), 2u);
    // Collecting adds its burst while the pick-up still exists; deleting the pick-up then adds the
    // second one, which fixes the order. The burst's x is the pick-up's 410, not the ship's 400.
    EXPECT_EQ(Emitters[0]->particles.size(), 50u);
    EXPECT_EQ(Emitters[0]->maxParticles, 50);
    EXPECT_FLOAT_EQ(Emitters[0]->speed, 1.0f);
    EXPECT_FLOAT_EQ(Emitters[0]->x, 410.0f);
    EXPECT_EQ(Emitters[1]->particles.size(), 25u);
    EXPECT_FLOAT_EQ(Emitters[1]->speed, 0.2f);
    EXPECT_FLOAT_EQ(Emitters[0]->color.g, kOrange.g);
}

TEST_F(PickupsTest, EntryMovedIntoAFreedSlotWaitsForTheNextFrame) {
    AddShip();
    CBonus* expiring = Add<CPowerup>(900, 700);
    expiring->age = expiring->life;
    CBonus* second = Add<CWeaponBonus>(400, 300, 0, 64.0f);
    const CWeapon* gun = P1->weapon;

    // The first entry expires at index 0 and the second slides into its place, but the loop goes
    // on to index 1, past the end. The second is thus left untouched for one frame, even though
    // the ship stands on it.
    ThinkBonuses();
    ASSERT_EQ(Bonus.size(), 1u);
    EXPECT_EQ(Bonus[0], second);
    EXPECT_EQ(second->age, 0.0f);  // not thought
    EXPECT_EQ(second->size, 64.0f);
    EXPECT_EQ(P1->weapon, gun);  // not collected

    ThinkBonuses();
    EXPECT_TRUE(Bonus.empty());
    EXPECT_NE(dynamic_cast<CProtonGun*>(P1->weapon), nullptr);
}

TEST_F(PickupsTest, CollectionAlsoSkipsTheEntryThatMovesDown) {
    AddShip();
    P1->health = 1;
    for (int i = 0; i < 3; ++i) Add<CPowerup>(400, 300);
    CBonus* second = Bonus[1];
    // Index 0 is taken, the second slides down to 0 and the third to 1, where the loop finds it
    // next. Two heals of 0.5 lift health from 1 to 2; three would give 2.5.
    ThinkBonuses();
    // The first and third are taken; the second slid into slot 0 and waits.
    ASSERT_EQ(Bonus.size(), 1u);
    EXPECT_EQ(Bonus[0], second);
    EXPECT_FLOAT_EQ(P1->health, 2.0f);
}

TEST_F(PickupsTest, NothingIsCollectedWithoutAShip) {
    Add<CPowerup>(400, 300);
    ThinkBonuses();
    EXPECT_EQ(Bonus.size(), 1u);
    EXPECT_GT(Bonus[0]->age, 0.0f);
}

TEST_F(PickupsTest, PowerupHealsATenthCappedAtFull) {
    AddShip();
    struct Case {
        float health, after;
    };
    // A tenth of the full 5 is 0.5, so 4.8 would become 5.3 and is cut to 5.
    const Case cases[] = {{5.0f, 5.0f}, {4.8f, 5.0f}, {3.0f, 3.5f}, {0.0f, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        P1->health = c.health;
        // The pick-up is a local, so PickupBonus must apply the effect without deleting it;
        // removal is left to the pass.
        CPowerup p(0, 0, 0, 45, 10, 0.8f, kGreen);
        P1->PickupBonus(&p);
        EXPECT_FLOAT_EQ(P1->health, c.after);
    }
    // A powerup heals for type 0; with type 1 health stays at 3. A null pick-up must be accepted
    // too.
    CPowerup odd(1, 0, 0, 45, 10, 0.8f, kGreen);
    P1->health = 3;
    P1->PickupBonus(&odd);
    EXPECT_FLOAT_EQ(P1->health, 3.0f);
    P1->PickupBonus(nullptr);
}

TEST_F(PickupsTest, ShipAtZeroHealthHealedBeforeTheDeathTestLivesOn) {
    AddShip();
    P1->health = 0;  // as the shot pass may leave it
    Add<CPowerup>(400, 300);
    // The pick-up pass runs before ThinkPlayer, which holds the death test. The heal of 0.5 comes
    // in between, so the order of the two passes decides whether the ship survives.
    ThinkBonuses();
    EXPECT_FLOAT_EQ(P1->health, 0.5f);
    ThinkPlayer();
    EXPECT_NE(P1, nullptr);
}

TEST_F(PickupsTest, WeaponPickupGivesAFreshWeaponOfItsType) {
    AddShip();
    struct Case {
        short type;
        float fireDelay, shotLife;
        bool (*is)(const CWeapon*);
    };
    const Case cases[] = {
        {0, 1.0f, 30.0f, [](const CWeapon* w) { return !!dynamic_cast<const CProtonGun*>(w); }},
        {1, 5.0f, 60.0f, [](const CWeapon* w) { return !!dynamic_cast<const CStarGun*>(w); }},
        {2, 0.5f, 50.0f, [](const CWeapon* w) { return !!dynamic_cast<const CLaserGun*>(w); }},
        {3, 8.0f, 50.0f, [](const CWeapon* w) { return !!dynamic_cast<const CLaserShotGun*>(w); }},
        {4, 20.0f, 60.0f,
         [](const CWeapon* w) { return !!dynamic_cast<const CParticleCannon*>(w); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The carried weapon is busy, so a fresh one shows by its cooldown.
        P1->weapon->cooldown = 50;
        CWeaponBonus pickup(c.type, 0, 0, 64, 10, 0.8f, kOrange);
        P1->PickupBonus(&pickup);
        ASSERT_TRUE(c.is(P1->weapon));
        EXPECT_EQ(P1->weapon->cooldown, 0.0f);
        EXPECT_FLOAT_EQ(P1->weapon->fireDelay, c.fireDelay);
        EXPECT_FLOAT_EQ(P1->weapon->shotLife, c.shotLife);
    }
}

TEST_F(PickupsTest, TypeFourReplacesEvenAParticleCannon) {
    AddShip();
    CWeapon* old = P1->weapon;
    ASSERT_NE(dynamic_cast<CParticleCannon*>(old), nullptr);
    // The ship starts with the very class that type 4 gives, so the class cannot show the swap;
    // the cooldown falling from 12 to 0 does.
    old->cooldown = 12;
    Add<CWeaponBonus>(400, 300, 4, 64.0f);
    ThinkBonuses();
    EXPECT_NE(P1->weapon, old);
    EXPECT_NE(dynamic_cast<CParticleCannon*>(P1->weapon), nullptr);
    EXPECT_EQ(P1->weapon->cooldown, 0.0f);
}

TEST_F(PickupsTest, UnknownWeaponTypeChangesNothing) {
    AddShip();
    CWeapon* old = P1->weapon;
    CWeaponBonus pickup(9, 0, 0, 64, 10, 0.8f, kOrange);
    P1->PickupBonus(&pickup);
    EXPECT_EQ(P1->weapon, old);
}

TEST_F(PickupsTest, BombFiresAtTheFirstFiveEnemiesInRangeInListOrder) {
    AddShip(300, 300);
    AddEnemy(1100, 800, 10);  // out of range, first in the list
    Enemies.push_back(nullptr);
    std::vector<CEnemy*> inRange;
    // These seven lie within 400 plus their radius, and the last two must be passed over since
    // five is the limit. Their y runs from 250 past the bomb's 300, so the angles checked below
    // have both signs.
    for (int i = 0; i < 7; ++i) inRange.push_back(AddEnemy(300 + 40 * (i + 1), 250 + 15 * i, 10));
    CBomb* bomb = Add<CBomb>(300, 300);
    ThinkBonuses();

    EXPECT_TRUE(Bonus.empty());
    ASSERT_EQ(Shots.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const CLaser* laser = dynamic_cast<const CLaser*>(Shots[i]);
        ASSERT_NE(laser, nullptr);
        const float expected = atan2f(inRange[i]->y - 300, inRange[i]->x - 300) * 180.0 / M_PI;
        EXPECT_FLOAT_EQ(laser->angle, expected);
        EXPECT_FLOAT_EQ(laser->x, 300.0f);
        EXPECT_FLOAT_EQ(laser->y, 300.0f);
        EXPECT_FLOAT_EQ(laser->speed, 50.0f);
        EXPECT_FLOAT_EQ(laser->damage, 100.0f);
        EXPECT_FLOAT_EQ(laser->life, 60.0f);
        EXPECT_FLOAT_EQ(laser->size, 0.0f);
    }
    (void)bomb;
}

TEST_F(PickupsTest, BombRangeIs400PlusTheEnemysRadius) {
    struct Case {
        float dx, dy, radius;
        bool inRange;
    };
    // Distance is measured along the straight line and the edge counts as in range: (-246, 328)
    // has length 410, exactly 400 + 10. With radius 9.99 the same 410 is out.
    const Case cases[] = {
        {410, 0, 10, true}, {-246, 328, 10, true},  {410, 0, 9.99f, false},
        {0, -400, 0, true}, {0, -400.5f, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " r " << c.radius);
        AddEnemy(500 + c.dx, 450 + c.dy, c.radius);
        CBomb bomb(0, 500, 450, 45, 10, 0.8f, kOrange);
        BombExplode(&bomb);
        EXPECT_EQ(Shots.size(), c.inRange ? 1u : 0u);
        // A fired bomb is used up; one that fired nothing keeps its age.
        EXPECT_EQ(bomb.age, c.inRange ? bomb.life : 0.0f);
        // Both lists have to be empty before the next case, which counts shots from zero against a
        // single enemy.
        KillShots();
        KillEnemies();
    }
    BombExplode(nullptr);
}

TEST_F(PickupsTest, BombWithNoEnemyInRangeFiresNothingAndDisappears) {
    AddShip();
    AddEnemy(1100, 850, 10);
    Add<CBomb>(400, 300);
    // The enemy is about 890 away, so nothing is fired, yet the ship has still collected the bomb
    // and it leaves the list.
    ThinkBonuses();
    EXPECT_TRUE(Shots.empty());
    EXPECT_TRUE(Bonus.empty());
}

TEST_F(PickupsTest, BombExplodeAimsOneLaserExactlyAtEachPoint) {
    CBomb bomb(0, 200, 100, 45, 10, 0.8f, kOrange);
    bomb.Explode({ol::Vec2D(300, 100), ol::Vec2D(200, 150), ol::Vec2D(170, 70)});
    ASSERT_EQ(Shots.size(), 3u);
    // Offsets from the bomb are (100, 0), (0, 50) and (-30, -30). The angle is atan2 of y and x in
    // degrees, so a larger y means a positive angle and the last one is -135.
    const float expected[] = {0.0f, 90.0f, -135.0f};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(dynamic_cast<CLaser*>(Shots[i]), nullptr);
        EXPECT_FLOAT_EQ(Shots[i]->angle, expected[i]);
        EXPECT_FLOAT_EQ(Shots[i]->startOpacity, 0.8f);
        EXPECT_FLOAT_EQ(Shots[i]->color.r, 1.0f);
    }
    KillShots();

    bomb.Explode({});
    EXPECT_TRUE(Shots.empty());
}

TEST_F(PickupsTest, OnlyTheBombExplodes) {
    const std::vector<ol::Vec2D> points = {ol::Vec2D(10, 10), ol::Vec2D(20, 20)};
    CWeaponBonus weapon(1, 0, 0, 64, 10, 0.8f, kOrange);
    CPowerup powerup(0, 0, 0, 45, 10, 0.8f, kGreen);
    weapon.Explode(points);
    powerup.Explode(points);
    EXPECT_TRUE(Shots.empty());
    // Checked while both locals are still alive, because their destruction adds bursts to
    // Emitters.
    EXPECT_TRUE(Emitters.empty());
    EXPECT_TRUE(Bonus.empty());
}

TEST_F(PickupsTest, EveryDestroyedPickupLeavesIts25ParticleBurst) {
    Add<CWeaponBonus>(150, 160, 3, 64.0f);
    Add<CPowerup>(250, 260);
    Add<CBomb>(350, 360);
    KillBonus(1);
    ASSERT_EQ(Emitters.size(), 1u);
    const CEmitter* burst = Emitters[0];
    EXPECT_EQ(burst->particles.size(), 25u);
    EXPECT_EQ(burst->maxParticles, 25);
    EXPECT_FLOAT_EQ(burst->x, 250.0f);
    EXPECT_FLOAT_EQ(burst->y, 260.0f);
    EXPECT_EQ(burst->dir, PD_OUTWARD);
    EXPECT_FLOAT_EQ(burst->life, 20.0f);
    ASSERT_EQ(Bonus.size(), 2u);
    EXPECT_FLOAT_EQ(Bonus[1]->x, 350.0f);

    // KillBonuses has to step over a null entry. The two pick-ups left add their bursts to the one
    // from KillBonus, which makes three.
    Bonus.insert(Bonus.begin(), nullptr);
    KillBonuses();
    EXPECT_TRUE(Bonus.empty());
    EXPECT_EQ(Emitters.size(), 3u);
    EXPECT_EQ(EmittersWith(25), 3);
}

TEST_F(PickupsTest, DrawingWithMissingImagesReadsNoList) {
    // No images loaded: a weapon pick-up of type 4 must not index past the
    // empty icon list (the sanitizer build catches a stray read).
    ASSERT_TRUE(BMPWEAPON.empty());
    ASSERT_TRUE(BMPSHOT.empty());
    Add<CWeaponBonus>(300, 300, 4, 64.0f);
    Bonus.push_back(nullptr);
    DrawBonus();
    Bonus.pop_back();
}

}  // namespace
