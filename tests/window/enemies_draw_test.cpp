// Enemies drawn into a real window and read back: the glowing polygon in its
// colour, the health bar under it, the fade-in, the hit flash and the nose.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "effects/emitter.h"
#include "enemies/enemy.h"
#include "ol/ol.h"
#include "shots/proton.h"
#include "shots/shot.h"
#include "window/frame_reader.h"
#include "window/screen_once.h"
#include "world/world.h"

namespace {

class EnemiesDrawTest : public ::testing::Test, protected FrameReader {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnsureScreen()) << "needs DISPLAY (an Xvfb server)";
        othersImages.swap(BMPSHOT);  // another suite may have loaded its own
        ASSERT_TRUE(LoadNumbered("projectiles", 1, BMPSHOT));
        Delta = 1.0f;
        CamX = CamY = 0.0f;
        SeedRand(77);
    }

    void TearDown() override {
        KillEnemies();
        KillShots();
        KillEmitters();
        FreeAll(BMPSHOT);
        othersImages.swap(BMPSHOT);
    }

    // The enemies alone on black, the way a frame draws them, read back.
    void DrawFrame(const char* screenshot) { Capture(DrawEnemies, screenshot); }

    // The bar's row, from the enemy's left edge to its right edge.
    Sum Bar(const CEnemy& e, float from, float to) const {
        const int y = static_cast<int>(e.y + e.radius + 11.0f);
        const int x0 = static_cast<int>(e.x - e.radius + from * 2.0f * e.radius);
        const int x1 = static_cast<int>(e.x - e.radius + to * 2.0f * e.radius);
        return Box(x0, y - 1, x1, y + 2);
    }

    static void FinishSpawnIn(CEnemy* e) {
        while (!e->spawned) e->Think();
    }

    std::vector<ol::Bitmap*> othersImages;
};

TEST_F(EnemiesDrawTest, EnemyGlowsInItsColourWithItsBarBelow) {
    // Cyan (0, 255, 255) and orange (255, 150, 0): the hue tells whose light it is.
    auto* cyan = new CEnemyShooter(3, 200, 200, 15, 1, 1, 2, 2, Colors[4]);
    auto* orange = new CEnemyShooter(3, 500, 300, 15, 1, 1, 2, 2, Colors[1]);
    Enemies = {cyan, orange};
    FinishSpawnIn(cyan);
    FinishSpawnIn(orange);
    DrawFrame("/tmp/qv_enemies_colours.png");

    const Sum c = Around(cyan->x, cyan->y, 12);
    EXPECT_GT(c.b, 2.0 * c.r);
    EXPECT_GT(c.g, 2.0 * c.r);
    const Sum o = Around(orange->x, orange->y, 12);
    EXPECT_GT(o.r, 1.3 * o.g);
    EXPECT_GT(o.g, 2.0 * o.b);

    // The glow reaches about 40 pixels out; far beyond it the field stays black.
    EXPECT_GT(Around(cyan->x + 25, cyan->y, 2).All(), 0.0);
    EXPECT_EQ(Around(cyan->x + 60, cyan->y - 60, 5).All(), 0.0);

    // The bar lies under the body, as wide as the body; nothing lit just past its ends.
    const Sum bar = Bar(*cyan, 0.1f, 0.9f);
    EXPECT_GT(bar.g, 150.0 * 3 * 20);
    const int barY = static_cast<int>(cyan->y + cyan->radius + 11);
    const Sum gapBelow =
        Box(static_cast<int>(cyan->x) - 10, barY + 6, static_cast<int>(cyan->x) + 10, barY + 9);
    EXPECT_LT(gapBelow.g * 4, bar.g);
}

TEST_F(EnemiesDrawTest, HealthBarFillShrinksWithHealth) {
    auto* full = new CEnemyShooter(5, 200, 300, 15, 1, 1, 2, 2, Colors[6]);
    auto* quarter = new CEnemyShooter(5, 500, 300, 15, 1, 1, 2, 2, Colors[6]);
    Enemies = {full, quarter};
    FinishSpawnIn(full);
    FinishSpawnIn(quarter);
    quarter->health = quarter->maxHealth / 4;
    DrawFrame("/tmp/qv_enemies_health.png");

    // The frame is drawn at either health; the fill adds light only where health is left.
    const double fullLeft = Bar(*full, 0.05f, 0.2f).g, fullRight = Bar(*full, 0.6f, 0.95f).g;
    const double quarterLeft = Bar(*quarter, 0.05f, 0.2f).g;
    const double quarterRight = Bar(*quarter, 0.6f, 0.95f).g;
    EXPECT_NEAR(quarterLeft, fullLeft, 0.1 * fullLeft);
    EXPECT_LT(quarterRight, 0.9 * fullRight);
    EXPECT_GT(quarterRight, 0.0);  // the frame still shows where health is gone
}

TEST_F(EnemiesDrawTest, SpawningInEnemyFadesIn) {
    auto* early = new CEnemyShooter(3, 200, 300, 15, 1, 1, 2, 2, Colors[2]);
    auto* done = new CEnemyShooter(3, 500, 300, 15, 1, 1, 2, 2, Colors[2]);
    Enemies = {early, done};
    for (int i = 0; i < 20; ++i) early->Think();  // alpha 0.3
    FinishSpawnIn(done);
    KillEmitters();  // the arrival rings would light the field as well
    DrawFrame("/tmp/qv_enemies_fade.png");

    const double faint = Bar(*early, 0.1f, 0.9f).All();
    const double clear = Bar(*done, 0.1f, 0.9f).All();
    EXPECT_GT(faint, 0.0);
    EXPECT_LT(faint, 0.6 * clear);
    EXPECT_LT(Around(early->x, early->y, 10).All(), Around(done->x, done->y, 10).All());
}

TEST_F(EnemiesDrawTest, HitFlashWhitensTheEnemyAndFadesBack) {
    auto* hit = new CEnemyChaser(3, 200, 300, 7.5f, 1, 1, 2, 0.5f, Colors[0]);
    auto* calm = new CEnemyChaser(3, 500, 300, 7.5f, 1, 1, 2, 0.5f, Colors[0]);
    Enemies = {hit, calm};
    FinishSpawnIn(hit);
    FinishSpawnIn(calm);
    Shots.push_back(
        new CProton(0, hit->x, hit->y, 32, 0, 0.8f, 4, ol::Rgba(0.5, 0.5, 1.0, 0.8), 60, 0.1f));
    hit->ThinkCollide();
    KillEmitters();
    DrawFrame("/tmp/qv_enemies_flash.png");

    // Red turned towards white: green and blue light where the calm one has none.
    const Sum flashed = Bar(*hit, 0.0f, 0.5f);
    const Sum plain = Bar(*calm, 0.0f, 0.5f);
    EXPECT_GT(flashed.g, 0.25 * flashed.r);
    EXPECT_LT(plain.g, 0.05 * plain.r);

    for (int frame = 0; frame < 40; ++frame) hit->ThinkRestoreCol();
    DrawFrame("/tmp/qv_enemies_flash_faded.png");
    const Sum faded = Bar(*hit, 0.0f, 0.5f);
    EXPECT_LT(faded.g, 0.05 * faded.r);
}

TEST_F(EnemiesDrawTest, ChaserNoseLeadsTheWay) {
    // A large chaser so that its corners stand clear of the glow.
    auto* e = new CEnemyChaser(3, 400, 300, 59, 1, 1, 2, 0.5f, Colors[0]);
    Enemies = {e};
    FinishSpawnIn(e);
    e->targetX = 400;
    e->targetY = 560;
    for (int frame = 0; frame < 30; ++frame) e->ThinkMove();  // turning down the screen
    KillEmitters();
    DrawFrame("/tmp/qv_enemies_nose.png");

    const double h = e->heading * M_PI / 180.0;
    const float r = e->radius - 2.0f;
    const double nose = Around(e->x + std::cos(h) * r, e->y + std::sin(h) * r, 3).r;
    // Straight behind lies the middle of the back edge, half a radius away: dark at r.
    const double tail = Around(e->x - std::cos(h) * r, e->y - std::sin(h) * r, 3).r;
    EXPECT_GT(nose, 1.5 * tail + 100.0);
}

}  // namespace
