// The ship, its weapons and the pick-ups played out in a real window and read
// back: what the player sees when each gun fires, when a bomb goes off and
// when pick-ups float on the field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "effects/emitter.h"
#include "enemies/enemy.h"
#include "ol/ol.h"
#include "pickups/bonus.h"
#include "player/player.h"
#include "player/weapon.h"
#include "shots/shot.h"
#include "shots/shotpass.h"
#include "window/frame_reader.h"
#include "window/screen_once.h"
#include "world/world.h"

namespace {

class PlayArsenalTest : public ::testing::Test, protected FrameReader {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnsureScreen()) << "needs DISPLAY (an Xvfb server)";
        LoadNumbered("projectiles", 3, BMPSHOT);
        LoadNumbered("weapons", 5, BMPWEAPON);
        LoadNumbered("bonuses", 1, BMPPOWERUP);
        LoadNumbered("bombs", 1, BMPBOMB);
        for (auto* list : {&BMPSHOT, &BMPWEAPON, &BMPPOWERUP, &BMPBOMB})
            for (ol::Bitmap* b : *list) ASSERT_TRUE(b->IsValid());
        Delta = 1.0f;
        CamX = CamY = 0;
        LB_Down = false;
        SeedRand(4321);
    }

    void TearDown() override {
        delete P1;
        P1 = nullptr;
        KillEnemies();
        KillShots();
        KillBonuses();
        KillEmitters();
        for (auto* list : {&BMPSHOT, &BMPWEAPON, &BMPPOWERUP, &BMPBOMB}) FreeAll(*list);
        LB_Down = false;
    }

    // One think pass of the ship, the shots and the effects, as a frame runs them.
    static void Frame() {
        ThinkPlayer();
        ThinkShots();
        ThinkEmitters();
    }

    // Draws the world's objects on black in a frame's order and reads it back;
    // the picture is kept for a look by eye.
    void Show(const std::string& file) {
        Capture(
            [] {
                DrawBonus();
                DrawPlayer();
                DrawShots();
                DrawEmitters();
            },
            file);
    }

    // Light summed along the segment from (x, y) in direction angle, from
    // distance d0 to d1, over a band a few pixels wide.
    Sum Ray(float x, float y, float angle, int d0, int d1) const {
        Sum s;
        const double c = std::cos(angle * M_PI / 180), n = std::sin(angle * M_PI / 180);
        for (int d = d0; d < d1; ++d)
            for (int w = -2; w <= 2; ++w) {
                const int px = static_cast<int>(std::lround(x + c * d - n * w));
                const int py = static_cast<int>(std::lround(y + n * d + c * w));
                if (px < 0 || py < 0 || px >= 800 || py >= 600) continue;
                s.r += At(px, py)[0];
                s.g += At(px, py)[1];
                s.b += At(px, py)[2];
            }
        return s;
    }

    static void AddShip(float x, float y) {
        P1 = NewShip(x, y);
        // The pointer is Allegro's in a real window; hold the ship still and
        // aim it by hand instead.
        P1->aimAngle = 0;
    }
};

struct GunCase {
    const char* name;
    std::function<CWeapon*()> make;
    int frames;  // held this long before the picture is taken
    std::function<bool(const Sum&)> looksRight;
    const char* colour;
};

TEST_F(PlayArsenalTest, EachGunFiresAlongTheAimInItsColour) {
    const GunCase guns[] = {
        {"proton", [] { return new CProtonGun(1.0f, 30.0f); }, 60,
         [](const Sum& s) { return s.b > 1.2 * s.r && s.b > 1.2 * s.g; }, "blue"},
        {"star", [] { return new CStarGun(5.0f, 60.0f); }, 60,
         [](const Sum& s) { return s.g > 1.1 * s.r && s.b > 1.1 * s.r; }, "cyan"},
        {"laser", [] { return new CLaserGun(0.5f, 50.0f); }, 30,
         [](const Sum& s) { return s.r > 1.5 * s.g && s.r > 2.5 * s.b; }, "orange"},
        {"shotgun", [] { return new CLaserShotGun(8.0f, 50.0f); }, 25,
         [](const Sum& s) { return s.r > 1.5 * s.g && s.r > 2.5 * s.b; }, "orange"},
        {"cannon", [] { return new CParticleCannon(20.0f, 60.0f); }, 10,
         [](const Sum& s) { return s.b > 1.3 * s.g && s.r > s.g; }, "purple"},
    };
    for (const GunCase& gun : guns) {
        SCOPED_TRACE(gun.name);
        AddShip(150, 300);
        delete P1->weapon;
        P1->weapon = gun.make();
        LB_Down = true;
        for (int f = 0; f < gun.frames; ++f) {
            P1->aimAngle = 0;
            P1->ThinkShoot();
            ThinkShots();
            ThinkEmitters();
        }
        Show(std::string("/tmp/qv_play_gun_") + gun.name + ".png");

        const Sum ahead = Box(230, 240, 460, 360);
        EXPECT_GT(ahead.All(), 2000) << "nothing flies ahead of the ship";
        EXPECT_TRUE(gun.looksRight(ahead)) << "ahead should look " << gun.colour << ": " << ahead.r
                                           << " " << ahead.g << " " << ahead.b;
        EXPECT_EQ(Box(0, 0, 70, 600).All(), 0) << "something flew backwards";
        EXPECT_EQ(Box(230, 0, 800, 150).All() + Box(230, 450, 800, 600).All(), 0)
            << "a shot strayed far off the aim";

        delete P1;
        P1 = nullptr;
        KillShots();
        KillEmitters();
    }
}

TEST_F(PlayArsenalTest, ShotgunVolleyFansOutWithinTwentyDegrees) {
    AddShip(100, 300);
    delete P1->weapon;
    P1->weapon = new CLaserShotGun(8.0f, 50.0f);
    LB_Down = true;
    P1->ThinkShoot();
    for (int f = 0; f < 40; ++f) ThinkShots();
    Show("/tmp/qv_play_shotgun_fan.png");

    // At 600 px out the fan spans -10..9 degrees, y from about 194 to 395;
    // a head's glow may add 20 px either side.
    int lit = 0, runs = 0;
    bool inRun = false;
    for (int y = 100; y < 500; ++y) {
        const unsigned char* p = At(700, y);
        const bool on = p[0] > 60;
        if (on) {
            EXPECT_GE(y, 169);
            EXPECT_LE(y, 420);
            ++lit;
        }
        runs += on && !inRun;
        inRun = on;
    }
    EXPECT_GE(runs, 4) << "the lasers of one volley should spread into separate lines";
    // Speeds differ, so the heads lie at different distances from the ship.
    std::vector<float> heads;
    for (const CShot* s : Shots) heads.push_back(s->headX);
    std::sort(heads.begin(), heads.end());
    EXPECT_GT(heads.back() - heads.front(), 100.0f);
    EXPECT_GT(lit, 0);
}

TEST_F(PlayArsenalTest, CollectedBombFiresAtTheFirstFiveEnemiesInRange) {
    AddShip(400, 300);
    Bonus.push_back(new CBomb(0, 400, 300, 45, 10, 0.8f, ol::Rgba(1.0, 0.7, 0.0, 0.8)));
    struct Target {
        float angle, distance;
        bool fired;
    };
    const Target targets[] = {
        {0, 300, true},    {60, 250, true},   {135, 200, true}, {-120, 280, true},
        {-30, 350, true},  {100, 150, false},  // sixth in range: no laser left for it
        {-80, 290, false},                     // 700 away in the world: out of range
    };
    for (const Target& t : targets) {
        const float d = t.angle == -80 ? 700.0f : t.distance;
        CEnemy* e = new CEnemyChaser(3, 400 + d * std::cos(t.angle * M_PI / 180),
                                     300 + d * std::sin(t.angle * M_PI / 180), 7.5f, 1.0f, 1.0f,
                                     2.0f, 0.5f, Colors[0]);
        Enemies.push_back(e);
    }
    ThinkBonuses();
    ASSERT_TRUE(Bonus.empty()) << "the bomb is used up";
    ASSERT_EQ(Shots.size(), 5u);

    // Clear the field so every laser flies its full length for the picture.
    KillEnemies();
    KillEmitters();
    for (int f = 0; f < 4; ++f) ThinkShots();
    Show("/tmp/qv_play_bomb.png");

    for (const Target& t : targets) {
        SCOPED_TRACE(t.angle);
        const Sum ray = Ray(400, 300, t.angle, 60, 180);
        if (t.fired) {
            EXPECT_GT(ray.r, 2000) << "no laser towards this enemy";
            EXPECT_GT(ray.r, 2 * ray.b);
        } else {
            EXPECT_LT(ray.r, 200) << "a laser went to an enemy that was not a target";
        }
    }
}

TEST_F(PlayArsenalTest, PickupsShowTheirIconOverAGlowOfTheirColour) {
    struct Case {
        CBonus* bonus;
        std::function<bool(const Sum&)> glowRight;
        const char* colour;
    };
    const Case cases[] = {
        {new CWeaponBonus(0, 150, 150, 64, 10, 0.8f, ol::Rgba(0.5, 0.5, 1.0, 0.8)),
         [](const Sum& s) { return s.b > 1.3 * s.r; }, "light blue"},
        {new CWeaponBonus(4, 400, 150, 64, 10, 0.8f, ol::Rgba(0.6, 0.2, 1.0, 0.8)),
         [](const Sum& s) { return s.b > 1.3 * s.g && s.r > s.g; }, "violet"},
        {new CPowerup(0, 650, 150, 45, 10, 0.8f, ol::Rgba(0.5, 1.0, 0.5, 0.8)),
         [](const Sum& s) { return s.g > 1.3 * s.r && s.g > 1.3 * s.b; }, "green"},
        {new CBomb(0, 400, 420, 45, 10, 0.8f, ol::Rgba(1.0, 0.7, 0.0, 0.8)),
         [](const Sum& s) { return s.r > s.g && s.g > 1.5 * s.b; }, "orange"},
    };
    for (const Case& c : cases) Bonus.push_back(c.bonus);
    Show("/tmp/qv_play_pickups.png");

    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        const int x = static_cast<int>(c.bonus->x), y = static_cast<int>(c.bonus->y);
        const int icon = static_cast<int>(c.bonus->size / 2);
        const int glow = static_cast<int>(c.bonus->maxSize);
        // The glow shows in the ring between the icon's edge and its own.
        const Sum ring = Box(x + icon + 4, y - 6, x + glow - 12, y + 6);
        EXPECT_GT(ring.All(), 500);
        EXPECT_TRUE(c.glowRight(ring)) << ring.r << " " << ring.g << " " << ring.b;
        // The icon itself covers its centre.
        EXPECT_GT(Box(x - icon / 2, y - icon / 2, x + icon / 2, y + icon / 2).All(),
                  Box(x + icon + 4, y - icon / 2, x + icon + 4 + icon, y + icon / 2).All());
    }
}

TEST_F(PlayArsenalTest, ShortIconListDrawsTheGlowButNoIcon) {
    FreeAll(BMPWEAPON);
    // A list of its own size, so the sanitizer build sees a read past its end.
    std::vector<ol::Bitmap*>().swap(BMPWEAPON);
    LoadNumbered("weapons", 2, BMPWEAPON);
    BMPWEAPON.shrink_to_fit();
    Bonus.push_back(new CWeaponBonus(4, 400, 300, 64, 10, 0.8f, ol::Rgba(0.6, 0.2, 1.0, 0.8)));
    Show("/tmp/qv_play_short_icons.png");
    EXPECT_GT(Box(440, 290, 450, 310).All(), 0) << "the glow is still there";
}

TEST_F(PlayArsenalTest, ShipShowsItsHealthAsTheFilledPartOfItsRing) {
    AddShip(400, 300);
    Show("/tmp/qv_play_ship_full.png");
    const Sum fullInner = Box(412, 296, 418, 304);
    const Sum rim = Box(423, 298, 428, 302);

    P1->health = 1.0f;  // a fifth: the disc shrinks to 5 px
    Show("/tmp/qv_play_ship_low.png");
    const Sum lowInner = Box(412, 296, 418, 304);
    const Sum lowRim = Box(423, 298, 428, 302);

    EXPECT_GT(fullInner.All(), lowInner.All() + 300) << "the disc should shrink with health";
    EXPECT_NEAR(rim.All(), lowRim.All(), 0.2 * rim.All()) << "the ring stays";
    EXPECT_GT(rim.r, rim.b) << "the ship is orange";
    EXPECT_EQ(Box(0, 0, 300, 600).All(), 0);
}

TEST_F(PlayArsenalTest, ShipDestroyedInFlightLeavesABurstWhereItWas) {
    AddShip(300, 300);
    P1->vx = 2;
    P1->health = 0;
    Frame();
    ASSERT_EQ(P1, nullptr);
    for (int f = 0; f < 5; ++f) ThinkEmitters();
    Show("/tmp/qv_play_ship_burst.png");
    // The burst is centred where the ship died, after its last move.
    const Sum left = Box(232, 240, 302, 360), right = Box(302, 240, 372, 360);
    EXPECT_GT(left.All() + right.All(), 5000);
    EXPECT_NEAR(left.All(), right.All(), 0.35 * (left.All() + right.All()));
}

}  // namespace
