// Particle emitters: limits, random draws, motion, fading and removal.
#include <cmath>
#include <cstdlib>
#include <set>

#include "game/fixture.h"

namespace {

const ol::Rgba kWhite(1.0, 1.0, 1.0, 1.0);

// The defaults give an outward emitter at (300, 200) with a life of 5 and a cap of 2000. That cap
// lies above the game-wide limit of 1501, so a test that leaves it alone can only run into the
// global one.
class EmitterTest : public WorldTest {
protected:
    // Makes an emitter the way every creator does: new, push, then fill.
    CEmitter* Burst(EParticleDir dir, int n, float speed = 1.0f, float life = 5.0f, int cap = 2000,
                    float angle = 0.0f, float spread = 360.0f, float size = 15.0f,
                    int sizeSpread = 5, float x = 300.0f, float y = 200.0f) {
        Emitters.push_back(
            new CEmitter(dir, x, y, size, sizeSpread, speed, angle, spread, cap, life, kWhite));
        Emitters.back()->AddParticles(n);
        // The list holds the emitter; use the returned pointer only while the emitter is still in
        // there.
        return Emitters.back();
    }

    // Counts list entries, null ones included, as a check on LiveParticleCount, which also counts
    // particles that no emitter holds.
    static int ParticlesInEmitters() {
        int count = 0;
        for (CEmitter* e : Emitters) {
            if (e != nullptr) count += static_cast<int>(e->particles.size());
        }
        return count;
    }
};

TEST_F(EmitterTest, AnEmitterHoldsNoMoreThanItsCap) {
    CEmitter* e = Burst(PD_OUTWARD, 200, 1.0f, 5.0f, 100);
    EXPECT_EQ(e->particles.size(), 100u);
    e->AddParticles(5);
    EXPECT_EQ(e->particles.size(), 100u);
}

TEST_F(EmitterTest, TheGameHoldsAtMost1501Particles) {
    Burst(PD_OUTWARD, 1000);
    CEmitter* second = Burst(PD_OUTWARD, 499);
    ASSERT_EQ(LiveParticleCount(), 1499);

    // 1499 and 1500 alive are not over the limit, so two more get in.
    CEmitter* third = Burst(PD_OUTWARD, 5);
    // The first finds 1499 alive and the second 1500; the third finds 1501 and is refused, as are
    // the last two.
    EXPECT_EQ(third->particles.size(), 2u);
    EXPECT_EQ(LiveParticleCount(), 1501);
    EXPECT_EQ(ParticlesInEmitters(), 1501);

    // The count follows deletions, so room opens up again.
    second->KillParticle(0);
    // One particle of the second emitter and all 1000 of the first are gone: 1501 - 1 - 1000 =
    // 500.
    KillEmitter(0);
    EXPECT_EQ(LiveParticleCount(), 500);
    // Room is left for 1001 of these 1200.
    Burst(PD_OUTWARD, 1200);
    EXPECT_EQ(LiveParticleCount(), 1501);
    KillEmitters();
    EXPECT_EQ(LiveParticleCount(), 0);
}

// The random sequence is shared by the whole game, so a draw made for a refused particle would
// shift everything drawn after it.
TEST_F(EmitterTest, RefusedParticlesDrawNoRandomNumbers) {
    CEmitter* full = Burst(PD_OUTWARD, 3, 1.0f, 5.0f, 3);
    SeedRand(777);
    const int expected = Rand();
    SeedRand(777);
    full->AddParticles(10);
    EXPECT_EQ(Rand(), expected);
}

TEST_F(EmitterTest, HeadingAndSizeComeFromTwoDrawsInThatOrder) {
    SeedRand(99);
    CEmitter* e = Burst(PD_OUTWARD, 30, 1.0f, 5.0f, 100, 10.9f, 45.0f, 12.0f, 3);
    SeedRand(99);
    for (CParticle* p : e->particles) {
        const int r1 = Rand();
        const int r2 = Rand();
        // The heading loses its fraction first (10.9 becomes 10) and the spread of 45 gives 90
        // values, -45 to 44. A draw of 100 gives 10 + 10 - 45 = -25. Sizes work alike: a draw of 7
        // gives 12 + 1 - 3 = 10.
        EXPECT_EQ(p->angle, 10 + r1 % 90 - 45);
        EXPECT_EQ(p->size, 12 + r2 % 6 - 3);
    }
}

TEST_F(EmitterTest, HeadingsAndSizesStayInTheirRanges) {
    struct Case {
        float angle, spread, size;
        int sizeSpread;
        int minHeading, maxHeading, minSize, maxSize;
    };
    // Ranges reach the full spread below but one less above: 90.7 with spread 60 runs from 90 - 60
    // = 30 to 90 + 59 = 149. Fractions are cut towards zero, so -45.5 counts as -45 and its lowest
    // heading is -75.
    const Case cases[] = {
        {0.0f, 360.0f, 15.0f, 5, -360, 359, 10, 19},
        {90.7f, 60.0f, 8.0f, 2, 30, 149, 6, 9},
        {-45.5f, 30.4f, 16.9f, 4, -75, -16, 12, 19},
        {200.0f, 0.5f, 12.0f, 1, 200, 200, 11, 12},  // the least spread allowed: one heading
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        KillEmitters();
        CEmitter* e = Burst(PD_OUTWARD, 500, 1.0f, 5.0f, 500, c.angle, c.spread, c.size,
                            c.sizeSpread, 50, 60);
        ASSERT_EQ(e->particles.size(), 500u);
        std::set<int> headings, sizes;
        for (CParticle* p : e->particles) {
            EXPECT_EQ(p->angle, std::trunc(p->angle));
            EXPECT_EQ(p->size, std::trunc(p->size));
            headings.insert(static_cast<int>(p->angle));
            sizes.insert(static_cast<int>(p->size));
            EXPECT_EQ(p->x, 50.0f);
            EXPECT_EQ(p->y, 60.0f);
        }
        EXPECT_GE(*headings.begin(), c.minHeading);
        EXPECT_LE(*headings.rbegin(), c.maxHeading);
        EXPECT_GE(*sizes.begin(), c.minSize);
        EXPECT_LE(*sizes.rbegin(), c.maxSize);
        // 500 draws reach both ends of the narrow size range.
        if (c.maxSize - c.minSize < 5) {
            // Only the second and fourth rows get here, with four and two possible sizes.
            EXPECT_EQ(*sizes.begin(), c.minSize);
            EXPECT_EQ(*sizes.rbegin(), c.maxSize);
        }
    }
}

TEST_F(EmitterTest, InwardParticlesStartOnTheRingAndArriveAtThePoint) {
    CEmitter* e = Burst(PD_INWARD, 50, 1.5f, 5.0f, 100);
    ASSERT_EQ(e->particles.size(), 50u);
    std::set<int> directions;
    for (CParticle* p : e->particles) {
        // The ring's radius is the way a particle covers in its life: 1.5 pixels a frame for 50
        // frames is 75.
        EXPECT_NEAR(std::hypot(p->x - 300.0f, p->y - 200.0f), 75.0f, 1e-3);
        // Cuts the circle into sectors of a quarter radian, so the set counts how many of them
        // hold a particle.
        directions.insert(static_cast<int>(std::atan2(p->y - 200.0f, p->x - 300.0f) * 4));
    }
    EXPECT_GT(directions.size(), 10u) << "particles spread around the ring";

    // Fifty frames at Delta 1 use up their life; the truncated heading may
    // miss the point by a degree at 75 pixels.
    for (int frame = 0; frame < 50; ++frame) e->Think();
    ASSERT_EQ(e->particles.size(), 50u);
    for (CParticle* p : e->particles) {
        // One degree off at 75 pixels is about 1.3 pixels, hence the 1.5.
        EXPECT_LT(std::hypot(p->x - 300.0f, p->y - 200.0f), 1.5f);
        // Opacity is taken from the age before the frame's own step, so the fiftieth frame shows
        // 4.9 / 5 = 0.98, not 1.
        EXPECT_GT(p->opacity, 0.97f);
    }
}

TEST_F(EmitterTest, OutwardParticlesFadeOutAndInwardOnesFadeIn) {
    CEmitter* out = Burst(PD_OUTWARD, 5);
    CEmitter* in = Burst(PD_INWARD, 5);
    ThinkEmitters();
    for (CParticle* p : out->particles) EXPECT_EQ(p->opacity, 1.0f);
    for (CParticle* p : in->particles) EXPECT_EQ(p->opacity, 0.0f);
    // The pass above showed age 0. The last of these 25 is the 26th and shows age 2.5, half of the
    // life of 5, where both kinds meet at 0.5.
    for (int frame = 0; frame < 25; ++frame) ThinkEmitters();
    for (CParticle* p : out->particles) EXPECT_NEAR(p->opacity, 0.5f, 0.001f);
    for (CParticle* p : in->particles) EXPECT_NEAR(p->opacity, 0.5f, 0.001f);
}

TEST_F(EmitterTest, OutwardParticlesFlyAlongTheirHeadings) {
    CEmitter* e = Burst(PD_OUTWARD, 20, 2.0f, 5.0f, 100, 0.0f, 360.0f);
    Delta = 0.5f;
    // Ten frames at speed 2 and Delta 0.5 cover 10 pixels, and age the particle by 10 * 0.1 * 0.5
    // = 0.5.
    for (int frame = 0; frame < 10; ++frame) e->Think();
    for (CParticle* p : e->particles) {
        const double rad = p->angle * 3.141592653589793 / 180.0;
        EXPECT_NEAR(p->x, 300.0 + 10 * std::cos(rad), 1e-3);
        EXPECT_NEAR(p->y, 200.0 + 10 * std::sin(rad), 1e-3);
        EXPECT_NEAR(p->age, 0.5f, 1e-5);
    }
}

TEST_F(EmitterTest, ALifeOfFiveEndsInTheFiftyFirstThink) {
    Burst(PD_OUTWARD, 1);
    for (int frame = 1; frame <= 50; ++frame) ThinkEmitters();
    ASSERT_EQ(Emitters.size(), 1u);
    EXPECT_EQ(Emitters[0]->particles.size(), 1u);
    // Fifty float steps of 0.1 must stay short of 5 here. The 51st goes past it, and the particle
    // is removed in that same pass, after its ageing.
    EXPECT_LT(Emitters[0]->particles[0]->age, 5.0f);
    ThinkEmitters();
    EXPECT_TRUE(Emitters.empty()) << "the particle and then its empty emitter go in the same pass";
    EXPECT_EQ(LiveParticleCount(), 0);
}

TEST_F(EmitterTest, AnEmitterThatGotNoParticlesGoesInTheNextPass) {
    // A cap of 0 refuses all ten particles, which leaves an emitter that is empty from the start.
    Burst(PD_OUTWARD, 10, 1.0f, 5.0f, 0);
    Burst(PD_OUTWARD, 3);
    ASSERT_EQ(Emitters.size(), 2u);
    ThinkEmitters();
    ASSERT_EQ(Emitters.size(), 1u);
    // The emitter that slid into the freed slot was skipped this pass.
    EXPECT_EQ(Emitters[0]->particles[0]->age, 0.0f);
    ThinkEmitters();
    EXPECT_NEAR(Emitters[0]->particles[0]->age, 0.1f, 1e-6);
}

TEST_F(EmitterTest, TheParticleBehindARemovedOneWaitsAFrame) {
    CEmitter* e = Burst(PD_OUTWARD, 4);
    for (int frame = 0; frame < 50; ++frame) e->Think();
    // Removing an entry shifts the rest down while the index moves on, so every other particle is
    // passed over: of four, places 0 and 2 go first, then one of the two left, then the last.
    const size_t remaining[] = {2, 1, 0};
    for (size_t left : remaining) {
        e->Think();
        EXPECT_EQ(e->particles.size(), left);
        for (CParticle* p : e->particles) EXPECT_LT(p->age, 5.0f) << "skipped, not aged";
    }
}

TEST_F(EmitterTest, TheEmitterBehindARemovedOneWaitsAFrame) {
    CEmitter* first = Burst(PD_OUTWARD, 1);
    // Ages this emitter alone, so that it is the only one due to end in the pass below.
    for (int frame = 0; frame < 50; ++frame) first->Think();
    CEmitter* second = Burst(PD_OUTWARD, 1);
    Burst(PD_OUTWARD, 1);
    ThinkEmitters();
    ASSERT_EQ(Emitters.size(), 2u);
    EXPECT_EQ(Emitters[0], second);
    EXPECT_EQ(second->particles[0]->age, 0.0f);
    EXPECT_NEAR(Emitters[1]->particles[0]->age, 0.1f, 1e-6);
}

TEST_F(EmitterTest, NothingMovesOrAgesWhileDeltaIsZero) {
    CEmitter* out = Burst(PD_OUTWARD, 10);
    CEmitter* in = Burst(PD_INWARD, 10);
    Delta = 0.0f;
    std::vector<float> before;
    for (CEmitter* e : {out, in}) {
        for (CParticle* p : e->particles) before.insert(before.end(), {p->x, p->y});
    }
    // Far more than the 51 frames that would end these particles at Delta 1.
    for (int frame = 0; frame < 200; ++frame) ThinkEmitters();
    ASSERT_EQ(Emitters.size(), 2u);
    std::vector<float> after;
    for (CEmitter* e : {out, in}) {
        ASSERT_EQ(e->particles.size(), 10u);
        for (CParticle* p : e->particles) {
            after.insert(after.end(), {p->x, p->y});
            EXPECT_EQ(p->age, 0.0f);
        }
    }
    EXPECT_EQ(before, after);
    for (CParticle* p : in->particles) EXPECT_EQ(p->opacity, 0.0f);
}

TEST_F(EmitterTest, KillParticleLeavesANullEntryInPlace) {
    CEmitter* e = Burst(PD_OUTWARD, 3);
    CParticle* last = e->particles[2];
    e->KillParticle(0);
    ASSERT_EQ(e->particles.size(), 2u);
    // The entries behind the removed one close up, so the last moves from place 2 to 1.
    EXPECT_EQ(e->particles[1], last);
    EXPECT_EQ(LiveParticleCount(), 2);

    // Deleting by hand lowers the live count but leaves the list two long. KillParticle on the
    // null entry must then neither shrink the list nor count a second removal.
    delete e->particles[0];
    e->particles[0] = nullptr;
    e->KillParticle(0);
    EXPECT_EQ(e->particles.size(), 2u);
    e->Think();  // null entries are skipped
    EXPECT_EQ(LiveParticleCount(), 1);
}

}  // namespace
