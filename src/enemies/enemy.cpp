/*
 * Holds what both kinds of enemy share: building the polygon, the fade-in, steering, taking hits
 * and drawing. A kind's constructor calls BuildNGon through CreateNGon, and its Think runs
 * ThinkSpawn alone until spawned is set. ThinkCollide then looks through the global Shots and
 * passes hits to ThinkGetHit, which lowers health and brightens color; ThinkRestoreCol lets that
 * flash fade over the following frames.
 */
#include "enemies/enemy.h"

#include <cmath>
#include <vector>

#include "effects/emitter.h"
#include "effects/glow.h"
#include "shots/laser.h"
#include "shots/shot.h"
#include "world/world.h"
#include "ol/core/Elementary.h"

// The target starts at the enemy's own position, so the first steering call finds it already
// reached and draws a random one. body and placement stay null until the kind's constructor fills
// them.
CEnemy::CEnemy(int sides, float x, float y, float radius, float alpha, float speed, float turnRate,
               float health, ol::Rgba color)
    : sides(sides),
      x(x),
      y(y),
      targetX(x),
      targetY(y),
      turnRate(turnRate),
      radius(radius),
      heading(0.0f),
      spin(0.015f),
      alpha(alpha),
      glow(0.5f),
      speed(speed),
      health(health),
      maxHealth(health),
      glowDir(1),
      baseColor(color),
      color(color),
      body(nullptr),
      placement(nullptr),
      chaseRange(0.0f),
      normalSpeed(0.0f),
      spawnTimer(0.0f),
      spawnDuration(2.0f),
      reloadTime(15.0f),
      shotTimer(0.0f),
      spread(10.0f),
      shotsPerVolley(1),
      spawned(false) {
    Burst(kEnemySpawnBurst, x, y, color);
}

CEnemy::~CEnemy() {
    delete body;
    body = nullptr;
    delete placement;
    placement = nullptr;
}

void CEnemy::BuildNGon(bool shooterHealth) {
    if (sides <= 2) sides = 3;
    if (shooterHealth) {
        maxHealth = static_cast<float>(ol::PowInt(2.5, sides - 3));
        health = maxHealth;
    }
    speed += (sides - 3) * 0.035f;
    radius += static_cast<float>(ol::PowInt(1.2, sides - 3));
    turnRate += (sides - 3) * 0.5f;

    // The last corner lands on 360 degrees, straight right of the centre.
    std::vector<ol::Vec2D> corners;
    corners.reserve(sides);
    float angle = 0.0f;
    double sumX = 0.0, sumY = 0.0;
    for (int i = 0; i < sides; ++i) {
        angle += 360.0f / sides;
        const double rad = angle * kPi / 180.0;
        double s, c;
        ol::SinCos(rad, s, c);
        ol::Vec2D corner(static_cast<float>(x + c * radius), static_cast<float>(y + s * radius));
        sumX += corner.x;
        sumY += corner.y;
        corners.push_back(corner);
    }
    body = new ol::Poly(corners);
    body->SetPivot(ol::Vec2D(static_cast<float>(sumX / sides), static_cast<float>(sumY / sides)));
}

// After 67 calls the timer stands at about 2.01, and the 68th only sets spawned. The glow has then
// climbed to about 0.5, the low end of the range PulseGlow swings in.
void CEnemy::ThinkSpawn() {
    if (spawnTimer >= spawnDuration) {
        spawnTimer = 0.0f;
        spawned = true;
        return;
    }
    // Counted in frames, not scaled by Delta: the fade-in lasts 68 frames at any rate.
    spawnTimer += 0.03f;
    alpha = spawnTimer / spawnDuration;
    glow = spawnTimer / spawnDuration / 2.0f;
}

// The target counts as reached within 10 pixels (100 is the square). The steps are then left
// unset, so the caller must not move on false. New targets keep 50 pixels from the edges, which
// needs a world more than 100 pixels wide and high.
bool CEnemy::SteerTowardsTarget(float& stepX, float& stepY) {
    const float dx = targetX - x;
    const float dy = targetY - y;
    if (dx * dx + dy * dy <= 100.0f) {
        targetX = static_cast<float>(Rand() % static_cast<int>(WorldW() - 100) + 50);
        targetY = static_cast<float>(Rand() % static_cast<int>(WorldH() - 100) + 50);
        return false;
    }
    // Always turning towards the target's side keeps the flight curved, never straight.
    const double rad = heading * kPi / 180.0;
    double s, c;
    ol::SinCos(rad, s, c);
    // The sign tells on which side of the heading the target lies: at heading 0, a target with dy
    // = 30 gives 30 and the heading grows. Zero, dead ahead or behind, turns the other way.
    const double cross = c * dy - s * dx;
    if (cross > 0)
        heading += turnRate * Delta;
    else
        heading -= turnRate * Delta;

    const double newRad = heading * kPi / 180.0;
    ol::SinCos(newRad, s, c);
    stepX = static_cast<float>(c * speed * Delta);
    stepY = static_cast<float>(s * speed * Delta);
    return true;
}

void CEnemy::ThinkCollide() {
    const auto within = [this](float px, float py) {
        const float dx = px - x;
        const float dy = py - y;
        return dx * dx + dy * dy <= radius * radius;
    };
    for (size_t i = 0; i < Shots.size(); ++i) {
        CShot* shot = Shots[i];
        if (shot == nullptr) continue;
        // Which point hits depends on the kind, so the kind is asked only when
        // the tail or the head is within reach.
        const bool tailIn = within(shot->x, shot->y);
        const bool headIn = within(shot->headX, shot->headY);
        if (!tailIn && !headIn) continue;

        float hitX = shot->x, hitY = shot->y;
        float particleSpeed = shot->speed;
        int particleCount = 5;
        bool consumed = true;
        bool in = tailIn;
        // A laser burns with its head and lives on; everything else is a point that is used up.
        if (dynamic_cast<CLaser*>(shot) != nullptr) {
            hitX = shot->headX;
            hitY = shot->headY;
            particleSpeed = shot->speed / 20.0f;
            particleCount = 0;
            consumed = false;
            in = headIn;
        }

        if (in) {
            // The hit comes before KillShot because ThinkGetHit reads damage and angle from the
            // shot at this index. A laser stays in the list, so it does its damage again every
            // frame its head is inside.
            ThinkGetHit(static_cast<int>(i), hitX, hitY, particleSpeed, particleCount);
            // The shot that moves into this place is left to the next enemy or frame.
            if (consumed) KillShot(static_cast<int>(i));
        }
    }
}

void CEnemy::ThinkGetHit(int shotIndex, float hitX, float hitY, float particleSpeed,
                         int particleCount) {
    if (shotIndex < 0 || static_cast<size_t>(shotIndex) >= Shots.size()) return;
    const CShot* shot = Shots[shotIndex];
    if (shot == nullptr) return;

    // Health stops at 0, which keeps the bar's width in Draw from turning negative. Nothing is
    // removed here.
    health -= shot->damage;
    if (health < 0.0f) health = 0.0f;

    // Hits add up to a cap of 1: a channel at 0.2 goes to 0.6, then 1. ThinkRestoreCol needs about
    // 40 frames at Delta 1 to take back one 0.4.
    color.r += 0.4f;
    color.g += 0.4f;
    color.b += 0.4f;
    if (color.r >= 1.0f) color.r = 1.0f;
    if (color.g >= 1.0f) color.g = 1.0f;
    if (color.b >= 1.0f) color.b = 1.0f;

    // The spray flies back against the shot's heading, up to 60 degrees to either side, in
    // baseColor so that the flash does not tint it.
    if (particleCount > 0)
        Burst(kEnemyHitSpray.WithSpeed(particleSpeed)
                  .WithAngle(shot->angle + 180.0f)
                  .WithCount(particleCount),
              hitX, hitY, baseColor);
}

void CEnemy::ThinkRestoreCol() {
    // No clamp at the base: the last step may end up to 0.01 * Delta below it.
    const float step = 0.01f * Delta;
    if (color.r > baseColor.r) color.r -= step;
    if (color.g > baseColor.g) color.g -= step;
    if (color.b > baseColor.b) color.b -= step;
}

void CEnemy::Draw() {
    PulseGlow(glow, glowDir, 0.008f);
    DrawHalo(x, y, 80.0f, color, glow);

    if (body != nullptr) {
        // At alpha 1 the outline is drawn at 0.8 and the fill at 0.2.
        body->DrawOutline(color.WithAlpha(alpha - 0.2f));
        body->Draw(color.WithAlpha(alpha - 0.8f));
    }

    const float accuracy = ol::Settings::GetCircleAccuracy();
    const float barX = x - radius;
    const float barY = y + radius + 10.0f;
    ol::Rect(barX, barY, 2.0f * radius, 3.0f, 2.0f, 0.0f, accuracy)
        .DrawOutline(color.WithAlpha(alpha));
    // Only the filled part shrinks with health: at radius 16 and half health it covers 16 of the
    // frame's 32 pixels.
    ol::Rect(barX, barY, health / maxHealth * 2.0f * radius, 3.0f, 1.0f, 0.0f, accuracy)
        .Draw(color.WithAlpha(alpha - 0.5f));
}
