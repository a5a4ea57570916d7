/*
 * Gives pick-ups their pulse, spin, ageing and drawing. Think advances the state by one step, and
 * Draw reads it without changing it. The subclasses choose the icon list and what Explode does:
 * CBomb fires a laser at each target, while the other two do nothing.
 */
#include "pickups/bonus.h"

#include <cmath>

#include "effects/emitter.h"
#include "effects/glow.h"
#include "shots/laser.h"
#include "world/world.h"
#include "ol/core/Elementary.h"

namespace {

// However a pick-up ends (expiry, collection, shutdown), it bursts in its colour.
constexpr BurstRecipe kPickupEndBurst{PD_OUTWARD, 8.0f, 4, 0.2f, 0.0f, 360.0f, 25, 20.0f, 25};

}  // namespace

CBonus::CBonus(short type, float x, float y, float size, float life, float opacity, ol::Rgba color)
    : type(type),
      x(x),
      y(y),
      minSize(size / 2),
      size(size),
      maxSize(size),
      spin(0),
      opacity(opacity),
      glow(0.5f),
      age(0),
      life(life),
      glowDir(-1),
      sizeDir(-1),
      color(color) {}

CBonus::~CBonus() { Burst(kPickupEndBurst, x, y, color); }

void CBonus::ThinkTransform() {
    // The limits turn the direction and don't clamp the size, so it may overshoot by a step.
    // Between them sizeDir keeps its last value; a 64 pixel icon swings between 32 and 64.
    if (size >= maxSize)
        sizeDir = -1;
    else if (size <= minSize)
        sizeDir = 1;
    size += sizeDir * 0.3 * Delta;
    spin += 0.01 * Delta;
}

void CBonus::ThinkGlow() { PulseGlow(glow, glowDir, 0.008); }

void CBonus::Think() {
    ThinkTransform();
    ThinkGlow();
    if (age > life)
        age = life;
    else
        age += 0.01 * Delta;
    // With a life of 10 this is 1.3 at first, 1.0 at age 3 and 0.3 at the end. life must not be 0.
    opacity = 1.3 - age / life;
}

void CBonus::Draw() {
    // Age takes up to 0.5 off the halo's brightness.
    DrawHalo(x, y, 2 * maxSize, color, glow - (age / life) / 2);

    // A short icon list (missing image files) leaves the icon out rather than
    // reading past the list.
    const std::vector<ol::Bitmap*>& icons = Icons();
    if (type < 0 || static_cast<size_t>(type) >= icons.size() || icons[type] == nullptr) return;
    icons[type]->BlitTransformed(x, y, size, size, 32, 32, spin, opacity);
}

void CWeaponBonus::Explode(std::vector<ol::Vec2D>) {}
const std::vector<ol::Bitmap*>& CWeaponBonus::Icons() const { return BMPWEAPON; }

void CPowerup::Explode(std::vector<ol::Vec2D>) {}
const std::vector<ol::Bitmap*>& CPowerup::Icons() const { return BMPPOWERUP; }

void CBomb::Explode(std::vector<ol::Vec2D> targets) {
    for (const ol::Vec2D& p : targets) {
        // Radians to degrees, from the bomb's centre towards the target.
        const float angle = ol::Atan2f(p.y - y, p.x - x) * 180.0 / kPi;
        Shots.push_back(new CLaser(0, x, y, 20.0f, angle, 0.8f, 50.0f, kLaserColor, 60.0f, 100.0f));
    }
}
const std::vector<ol::Bitmap*>& CBomb::Icons() const { return BMPBOMB; }
