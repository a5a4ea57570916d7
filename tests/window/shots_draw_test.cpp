// Projectiles and particles drawn into a real window and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "effects/emitter.h"
#include "ol/ol.h"
#include "shots/laser.h"
#include "shots/proton.h"
#include "shots/shot.h"
#include "window/frame_reader.h"
#include "window/screen_once.h"
#include "world/world.h"

namespace {

class ShotsDrawTest : public ::testing::Test, protected FrameReader {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnsureScreen()) << "needs DISPLAY (an Xvfb server)";
        othersImages.swap(BMPSHOT);  // another suite may have loaded its own
        ASSERT_TRUE(LoadNumbered("projectiles", 3, BMPSHOT));
        Delta = 1.0f;
        SeedRand(2024);
    }

    void TearDown() override {
        KillShots();
        KillEmitters();  // after the shots: a dying star leaves a burst
        FreeAll(BMPSHOT);
        othersImages.swap(BMPSHOT);
    }

    // Draws the lists the way a frame does and reads the shown frame back.
    void DrawFrame(const char* screenshot) {
        Capture(
            [] {
                DrawShots();
                DrawEmitters();
            },
            screenshot);
    }

    // Channel sums over a square, leaving out pixels where some channel is
    // saturated: bright cores wash out to white, the hue shows in the falloff.
    Sum HueBox(int cx, int cy, int half) const {
        Sum s;
        for (int y = cy - half; y <= cy + half; ++y) {
            for (int x = cx - half; x <= cx + half; ++x) {
                const unsigned char* p = At(x, y);
                if (p[0] == 255 || p[1] == 255 || p[2] == 255) continue;
                s.r += p[0];
                s.g += p[1];
                s.b += p[2];
            }
        }
        return s;
    }

    int Brightest(int cx, int cy, int half) const {
        int best = 0;
        for (int y = cy - half; y <= cy + half; ++y) {
            for (int x = cx - half; x <= cx + half; ++x) {
                for (int c = 0; c < 3; ++c) best = std::max<int>(best, At(x, y)[c]);
            }
        }
        return best;
    }

    double Brightness(int cx, int cy, int half) const { return Around(cx, cy, half).All(); }

    std::vector<ol::Bitmap*> othersImages;
};

void AddBurst(float x, float y, ol::Rgba color, int count) {
    // Speed 0 keeps every particle on the point, so the test knows where to look.
    Emitters.push_back(
        new CEmitter(PD_OUTWARD, x, y, 10.0f, 2, 0.0f, 0.0f, 360.0f, count, 5.0f, color));
    Emitters.back()->AddParticles(count);
}

CLaser* AddLaser(float x, float y, int frames) {
    auto* laser = new CLaser(0, x, y, 5, 0, 0.8f, 20, ol::Rgba(255, 50, 0, 230), 60, 0.02f);
    Shots.push_back(laser);
    for (int frame = 0; frame < frames; ++frame) laser->Think();
    return laser;
}

TEST_F(ShotsDrawTest, EveryKindGlowsInItsColourWhereItIs) {
    AddBurst(120, 120, ol::Rgba(0, 255, 0, 180), 20);
    Shots.push_back(new CStar(0, 400, 120, 80, 0, 0.8f, 2, ol::Rgba(0.5, 1.0, 1.0, 0.5), 60, 1));
    Shots.push_back(new CProton(0, 650, 120, 32, 0, 0.8f, 4, ol::Rgba(0.5, 0.5, 1.0, 0.8), 60, 1));
    AddLaser(100, 400, 10);
    Shots.push_back(
        new CParticleBeam(0, 450, 450, 5, 0, 0.8f, 20, ol::Rgba(100, 50, 255, 230), 60, 0.1f));

    DrawFrame("/tmp/shots_draw_kinds.png");

    EXPECT_EQ(Brightness(300, 250, 10), 0) << "nothing was drawn between the objects";
    for (const auto& [x, y] :
         {std::pair{120, 120}, {400, 120}, {650, 120}, {200, 400}, {450, 450}}) {
        EXPECT_GE(Brightest(x, y, 2), 250) << "a bright glow at " << x << "," << y;
    }

    // Palette green keeps 29% of the white sprite.
    const Sum burst = HueBox(120, 120, 14);
    EXPECT_GT(burst.g, 2 * burst.r) << "the burst glows green";
    EXPECT_GT(burst.g, 2 * burst.b);

    const Sum star = HueBox(400, 120, 40);
    EXPECT_GT(star.g, 1.15 * star.r) << "the star glows cyan";
    EXPECT_GT(star.b, 1.15 * star.r);

    const Sum proton = HueBox(650, 120, 16);
    EXPECT_GT(proton.b, 1.3 * proton.r) << "the proton glows blue";
    EXPECT_GT(proton.b, 1.3 * proton.g);

    const Sum laserLine = HueBox(200, 400, 3);
    EXPECT_GT(laserLine.r, 2 * laserLine.g) << "the laser glows orange-red";
    EXPECT_GT(laserLine.r, 2 * laserLine.b);
    const Sum laserHead = HueBox(300, 400, 20);
    EXPECT_GT(laserHead.r, 1.5 * laserHead.g) << "the head's glow sits ten steps out";
    EXPECT_GT(laserHead.r, 2 * laserHead.b);
    EXPECT_GT(At(300, 408)[0], 20) << "the head's wide glow reaches past the line";
    EXPECT_EQ(At(200, 408)[0], 0);

    const Sum beamTail = HueBox(450, 450, 20);
    EXPECT_GT(beamTail.b, 1.5 * beamTail.r) << "the beam's firing point glows purple";
    EXPECT_GT(beamTail.r, beamTail.g);
    // Along the beam: some pixel of the column it crosses is blue-purple.
    int bluest = 0;
    for (int y = 350; y < 520; ++y) {
        const unsigned char* p = At(600, y);
        if (p[2] > p[0] && p[0] > p[1] && p[2] > bluest) bluest = p[2];
    }
    EXPECT_GT(bluest, 100) << "the beam crosses x = 600";
}

TEST_F(ShotsDrawTest, GlowsAddUpWhereTheyOverlap) {
    AddLaser(100, 300, 10);
    // A pure green tint adds no red: any red where it lies comes from below.
    AddBurst(200, 300, ol::Rgba(0.0, 1.0, 0.0, 1.0), 1);

    DrawFrame("/tmp/shots_draw_overlap.png");

    // Row 299 holds only the line's outer edge; row 298 only the sprite.
    const unsigned char* line = At(150, 299);
    const unsigned char* burst = At(200, 298);
    const unsigned char* both = At(200, 299);
    ASSERT_GT(line[0], 150);
    ASSERT_LT(line[1], 100);
    ASSERT_GT(burst[1], 100);
    ASSERT_EQ(burst[0], 0);
    EXPECT_GE(both[0] + 8, line[0]) << "the line shows through the sprite drawn over it";
    EXPECT_GT(both[1], line[1] + 100) << "and the sprite adds its green";
    EXPECT_GT(both[0] + both[1], burst[1] + 100) << "brighter than either alone";
}

}  // namespace
