// Projectiles and particles drawn into a real window and read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "effects/emitter.h"
#include "ol/ol.h"
#include "shell/world.h"
#include "shots/laser.h"
#include "shots/proton.h"
#include "shots/shot.h"
#include "window/screen_once.h"

namespace {

struct Sum {
    double r = 0, g = 0, b = 0;
};

class ShotsDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnsureScreen()) << "needs DISPLAY (an Xvfb server)";
        const std::string dir = std::string(QV_BUILD_DIR) + "/data/projectiles/";
        for (int n = 1; n <= 3; ++n) {
            const std::string stem = dir + std::to_string(n);
            BMPSHOT.push_back(new ol::Bitmap(stem + ".png", stem + "_a.png", 0));
            ASSERT_TRUE(BMPSHOT.back()->IsValid()) << stem;
        }
        Delta = 1.0f;
        srand(2024);
    }

    void TearDown() override {
        KillShots();
        KillEmitters();  // after the shots: a dying star leaves a burst
        for (ol::Bitmap* bitmap : BMPSHOT) delete bitmap;
        BMPSHOT.clear();
    }

    static void ClearToBlack() {
        ol::Blenders::Set(0);
        ol::Rect(0, 0, 800, 600).Draw(ol::Rgba(0.0, 0.0, 0.0, 1.0));
    }

    // Draws the lists the way a frame does and reads the shown frame back.
    void DrawFrame(const char* screenshot) {
        ClearToBlack();
        DrawShots();
        DrawEmitters();
        ol::Canvas::Refresh();
        ol::Bitmap shot(800, 600);
        shot.CopyFromScreen(0, 0);
        pixels = shot.Pixels();
        shot.Save(screenshot);
    }

    const unsigned char* At(int x, int y) const { return &pixels[(y * 800 + x) * 4]; }

    Sum SumBox(int cx, int cy, int half) const {
        Sum s;
        for (int y = cy - half; y <= cy + half; ++y) {
            for (int x = cx - half; x <= cx + half; ++x) {
                s.r += At(x, y)[0];
                s.g += At(x, y)[1];
                s.b += At(x, y)[2];
            }
        }
        return s;
    }

    std::vector<unsigned char> pixels;
};

void AddBurst(float x, float y, ol::Rgba color) {
    // Speed 0 keeps every particle on the point, so the test knows where to look.
    Emitters.push_back(new CEmitter(PD_OUTWARD, x, y, 10.0f, 2, 0.0f, 0.0f, 360.0f, 20, 5.0f, color));
    Emitters.back()->AddParticles(20);
}

TEST_F(ShotsDrawTest, EveryKindGlowsInItsColourWhereItIs) {
    AddBurst(120, 120, ol::Rgba(0, 255, 0, 180));
    Shots.push_back(new CStar(0, 400, 120, 80, 0, 0.8f, 2, ol::Rgba(0.5, 1.0, 1.0, 0.5), 60, 1));
    Shots.push_back(new CProton(0, 650, 120, 32, 0, 0.8f, 4, ol::Rgba(0.5, 0.5, 1.0, 0.8), 60, 1));
    auto* laser = new CLaser(0, 100, 400, 5, 0, 0.8f, 20, ol::Rgba(255, 50, 0, 230), 60, 0.02f);
    Shots.push_back(laser);
    for (int frame = 0; frame < 10; ++frame) laser->Think();
    Shots.push_back(new CParticleBeam(0, 450, 450, 5, 0, 0.8f, 20, ol::Rgba(100, 50, 255, 230), 60, 0.1f));

    DrawFrame("/tmp/shots_draw_kinds.png");

    const Sum black = SumBox(300, 250, 10);
    EXPECT_EQ(black.r + black.g + black.b, 0) << "nothing was drawn between the objects";

    const Sum burst = SumBox(120, 120, 4);
    EXPECT_GT(burst.g, 4 * (burst.r + burst.b + 1)) << "the burst glows green";

    // The star's tint (0.5, 1, 1) leaves red the weakest channel of its halo.
    const Sum star = SumBox(400, 120, 30);
    EXPECT_GT(star.g, 1.1 * star.r);
    EXPECT_GT(star.b, 1.1 * star.r);

    const Sum proton = SumBox(650, 120, 12);
    EXPECT_GT(proton.b, 1.1 * proton.r) << "the proton glows blue";
    EXPECT_GT(proton.r, 0);

    const Sum laserLine = SumBox(160, 400, 2);
    EXPECT_GT(laserLine.r, 2 * laserLine.g) << "the laser glows orange-red";
    EXPECT_GT(laserLine.r, 2 * laserLine.b);
    const Sum laserHead = SumBox(300, 400, 6);
    EXPECT_GT(laserHead.r, 2 * laserHead.b) << "the head's glow sits ten steps out";

    const Sum beamTail = SumBox(450, 450, 8);
    EXPECT_GT(beamTail.b, 1.5 * beamTail.g) << "the beam's firing point glows purple";
    // Along the beam: some pixel of the column it crosses is blue-purple.
    int bluest = 0;
    for (int y = 350; y < 520; ++y) {
        const unsigned char* p = At(600, y);
        if (p[2] > p[1] && p[2] > bluest) bluest = p[2];
    }
    EXPECT_GT(bluest, 60) << "the beam crosses x = 600";
}

TEST_F(ShotsDrawTest, GlowsAddUpWhereTheyOverlap) {
    auto* laser = new CLaser(0, 100, 300, 5, 0, 0.8f, 20, ol::Rgba(255, 50, 0, 230), 60, 0.02f);
    Shots.push_back(laser);
    for (int frame = 0; frame < 20; ++frame) laser->Think();
    AddBurst(300, 300, ol::Rgba(0, 255, 0, 180));

    DrawFrame("/tmp/shots_draw_overlap.png");

    // The green burst lies over the line drawn before it: under additive
    // blending the line's red shows through instead of being covered.
    const unsigned char* alone = At(200, 300);
    const unsigned char* both = At(300, 300);
    EXPECT_GT(alone[0], 100);
    EXPECT_GE(both[0] + 8, alone[0]);
    EXPECT_GT(both[1], alone[1] + 100);
    EXPECT_GT(both[0] + both[1], alone[0] + alone[1]);
}

}  // namespace
