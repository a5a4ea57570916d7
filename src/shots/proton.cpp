#include "shots/proton.h"

#include "effects/emitter.h"
#include "shots/common.h"
#include "world/world.h"

using shotcommon::AgeShot;
using shotcommon::CosDeg;
using shotcommon::ShotImage;
using shotcommon::SinDeg;

namespace {

// Point shots fly straight and spin; both kinds move alike.
void MovePointShot(CShot& shot) {
    shot.spin += 0.05 * Delta;
    shot.x += CosDeg(shot.angle) * shot.speed * Delta;
    shot.y += SinDeg(shot.angle) * shot.speed * Delta;
}

// A star of generation 0 bursts in its colour as it ends.
constexpr BurstRecipe kStarBurst{PD_OUTWARD, 15.0f, 5, 1.0f, 0.0f, 360.0f, 20, 10.0f, 20};

// Protons and stars age 0.2 a frame at 85 fps.
void AgePointShot(CShot& shot) { AgeShot(shot, 0.2); }

void BlitPointShot(const CShot& shot, size_t image, float edge) {
    if (const ol::Bitmap* bitmap = ShotImage(image)) {
        bitmap->BlitTransformed(shot.x, shot.y, edge, edge, 128, 128, shot.spin,
                                ol::TintMode(shot.color), shot.opacity);
    }
}

}  // namespace

void CProton::ThinkMove() { MovePointShot(*this); }

void CProton::ThinkDie() { AgePointShot(*this); }

void CProton::Think() {
    ThinkMove();
    ThinkDie();
}

// Drawn twice under additive blending: the second copy doubles the brightness.
void CProton::Draw() {
    BlitPointShot(*this, 1, size);
    BlitPointShot(*this, 1, size);
}

void CProton::ThinkCollide(float, float, float) {}

CProton::~CProton() = default;

void CStar::ThinkMove() { MovePointShot(*this); }

void CStar::ThinkDie() { AgePointShot(*this); }

void CStar::Think() {
    ThinkMove();
    ThinkDie();
}

// A half-size copy on top brightens the core.
void CStar::Draw() {
    BlitPointShot(*this, 2, size);
    BlitPointShot(*this, 2, size / 2);
}

void CStar::ThinkCollide(float, float, float) {}

// However a generation-0 star ends (expiry, a hit, shutdown), it bursts.
CStar::~CStar() { Multiply(1, 10); }

void CStar::Multiply(int maxGeneration, int count) {
    if (generation >= maxGeneration) return;

    Burst(kStarBurst, x, y, color);

    const int step = 360 / count;
    for (int i = 0; i < count; ++i) {
        const float a = step * i + angle;
        const float cx = x + CosDeg(a) * size / 4;
        const float cy = y + SinDeg(a) * size / 4;
        Shots.push_back(new CStar(generation + 1, cx, cy, size / 2, a, startOpacity, speed, color,
                                  life, damage / 2));
    }
}
