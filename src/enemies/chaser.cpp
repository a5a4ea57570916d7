/*
 * Runs the enemy that hunts the ship: it wanders between random points until the ship comes within
 * chaseRange, then steers at it with doubled speed. Think sets the order: ThinkChase picks target
 * and speed, ThinkMove uses them, and the normal speed is put back afterwards.
 */
#include <cmath>

#include "effects/emitter.h"
#include "enemies/enemy.h"
#include "player/player.h"
#include "world/world.h"

namespace {

bool ShipWithin(float x, float y, float range) {
    if (P1 == nullptr) return false;
    const double dx = P1->x - x;
    const double dy = P1->y - y;
    const double reach = static_cast<double>(P1->radius) + range;
    return dx * dx + dy * dy <= reach * reach;
}

}  // namespace

CEnemyChaser::CEnemyChaser(int sides, float x, float y, float radius, float alpha, float speed,
                           float turnRate, float health, ol::Rgba color)
    : CEnemy(sides, x, y, radius, alpha, speed, turnRate, health, color) {
    // CreateNGon is pure in CEnemy, so it can only be called here, once the base is built. The
    // placement then starts at the centre the corners were laid around, which gives the first
    // ThinkMove the right position to undo.
    Burst(kChaserSpawnBurst, x, y, color);
    CreateNGon();
    chaseRange = 300.0f;
    normalSpeed = this->speed;  // as CreateNGon left it, not the argument
    placement = new ol::Placement(ol::Vec2D(x, y), heading, 1.0f, ol::Vec2D(0.0f, 0.0f));
}

void CEnemyChaser::ThinkMove() {
    float stepX = 0.0f, stepY = 0.0f;
    if (!SteerTowardsTarget(stepX, stepY)) return;

    // Undo exactly what the last moving frame applied, step, then place the body
    // on the new centre turned so that its first corner points along the heading.
    const ol::Vec2D last = placement->GetPosition();
    placement->SetPosition(ol::Vec2D(-last.x, -last.y));
    placement->SetRotation(-placement->GetRotation());
    body->TransformBy(*placement);
    x += stepX;
    y += stepY;
    placement->SetPosition(ol::Vec2D(x, y));
    placement->SetRotation(static_cast<float>(-heading * kPi / 180.0));
    body->TransformBy(*placement);
}

void CEnemyChaser::ThinkChase() {
    if (P1 != nullptr) {
        targetX = P1->x;
        targetY = P1->y;
    }
    speed = normalSpeed * 2.0f;
}

void CEnemyChaser::Think() {
    if (!spawned) {
        ThinkSpawn();
        return;
    }
    if (ShipWithin(x, y, chaseRange)) {
        normalSpeed = speed;
        ThinkChase();
    }
    ThinkMove();
    // Without this the doubling would build up, since the next chasing frame saves speed as
    // normalSpeed: 1, 2, 4 and so on.
    speed = normalSpeed;
    ThinkShoot();
    ThinkCollide();
    ThinkRestoreCol();
}
