#include "shots/laser.h"

#include <cstdlib>

#include "effects/emitter.h"
#include "effects/glow.h"
#include "shots/common.h"
#include "world/world.h"

using shotcommon::AgeShot;
using shotcommon::CosDeg;
using shotcommon::LightColor;
using shotcommon::SinDeg;

namespace {

// A beam's two side sprays: headed at right angles to it (the angle is each
// side's), one particle added at each step of the beam.
constexpr BurstRecipe kBeamSideSpray{PD_OUTWARD, 15.0f, 5, 0.1f, 0.0f, 60.0f, 50, 20.0f, 1};

// Lasers and beams fade faster than point shots: 0.5 a frame at 85 fps.
void AgeLineShot(CShot& shot) { AgeShot(shot, 0.5); }

void AdvanceHead(CShot& shot) {
    shot.headX += CosDeg(shot.angle) * shot.speed * Delta;
    shot.headY += SinDeg(shot.angle) * shot.speed * Delta;
}

}  // namespace

CLaser::CLaser(int generation, float x, float y, float size, float angle, float startOpacity,
               float speed, ol::Rgba color, float life, float damage)
    : CShot(generation, x, y, size, angle, startOpacity, speed, color, life, damage) {
    // A laser's size only widens its stop reach, and lasers never get one.
    this->size = 0;
    headX = x;
    headY = y;
    stopped = false;
}

void CLaser::ThinkMove() {
    if (stopped) return;
    AdvanceHead(*this);
}

void CLaser::ThinkDie() { AgeLineShot(*this); }

void CLaser::Think() {
    ThinkMove();
    ThinkDie();
}

void CLaser::Draw() {
    const ol::Rgba light = LightColor(color);
    const ol::Vec2D tail(x, y);
    const ol::Vec2D head(headX, headY);
    ol::Line(tail, head, 2.0f).Draw(color.WithAlpha(opacity));
    ol::Line(tail, head, 0.5f).Draw(light.WithAlpha(opacity));
    DrawGlow(x, y, 50, spin, color, opacity);
    DrawGlow(x, y, 25, spin, light, opacity);
    DrawGlow(headX, headY, 40, spin, color, opacity);
    DrawGlow(headX, headY, 20, spin, light, opacity);
}

// Stops for good once the head is within half the enemy's radius; the damage
// itself is dealt by the enemy's own test of the head.
void CLaser::ThinkCollide(float enemyX, float enemyY, float enemyRadius) {
    const double reach = enemyRadius / 2.0 + size;
    const double dx = static_cast<double>(enemyX) - headX;
    const double dy = static_cast<double>(enemyY) - headY;
    if (reach * reach >= dx * dx + dy * dy) stopped = true;
}

CLaser::~CLaser() = default;

CParticleBeam::CParticleBeam(int generation, float x, float y, float size, float angle,
                             float startOpacity, float speed, ol::Rgba color, float life,
                             float damage)
    : CShot(generation, x, y, size, angle, startOpacity, speed, color, life, damage) {
    headX = x;
    headY = y;
    stopped = false;
    CreateBeam(50);
}

// The whole beam is laid down at once: 80 jittered steps from the firing
// point, with a side spray at each of the first steps.
void CParticleBeam::CreateBeam(int particleCap) {
    const BurstRecipe spray = kBeamSideSpray.WithMaxParticles(particleCap);
    CEmitter* sideA = AddEmitter(spray.WithAngle(angle + 90), x, y, color);
    CEmitter* sideB = AddEmitter(spray.WithAngle(angle - 90), x, y, color);

    for (int step = 0; step < 4000; step += 50) {
        points.push_back(std::make_unique<ol::Vec2D>(headX, headY));
        const int j1 = Rand() % 6 - 3;
        const int j2 = Rand() % 6 - 3;
        const double dx = CosDeg(angle) + j1 * 0.1;
        const double dy = SinDeg(angle) + j2 * 0.1;
        headX += dx * 20 * Delta;
        headY += dy * 20 * Delta;
        sideA->x = sideB->x = headX;
        sideA->y = sideB->y = headY;
        sideA->AddParticles(spray.count);
        sideB->AddParticles(spray.count);
    }
}

// Nothing calls it: a beam is laid whole when fired and its Think only ages
// it. Every shot answers this operation, so a beam's moves its head as a
// laser's does, with no stop.
void CParticleBeam::ThinkMove() { AdvanceHead(*this); }

void CParticleBeam::ThinkDie() { AgeLineShot(*this); }

void CParticleBeam::Think() { ThinkDie(); }

void CParticleBeam::Draw() {
    const ol::Rgba light = LightColor(color);
    const ol::Rgba outer = color.WithAlpha(opacity);
    const ol::Rgba core = light.WithAlpha(opacity);
    for (size_t k = 0; k + 1 < points.size(); ++k) {
        ol::Line(*points[k], *points[k + 1], size).Draw(outer);
        ol::Line(*points[k], *points[k + 1], size / 5).Draw(core);
    }
    DrawGlow(x, y, 50, spin, color, opacity);
    DrawGlow(x, y, 25, spin, light, opacity);
}

// A beam's hits are found by the shot pass from its segments.
void CParticleBeam::ThinkCollide(float, float, float) {}

CParticleBeam::~CParticleBeam() { points.clear(); }
