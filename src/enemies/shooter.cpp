#include <cmath>

#include "effects/emitter.h"
#include "enemies/enemy.h"
#include "player/player.h"
#include "shots/proton.h"
#include "world/world.h"
#include "ol/core/Elementary.h"

CEnemyShooter::CEnemyShooter(int sides, float x, float y, float radius, float alpha, float speed,
                             float turnRate, float health, ol::Rgba color)
    : CEnemy(sides, x, y, radius, alpha, speed, turnRate, health, color) {
    Burst(kEnemySpawnBurst, x, y, color);
    CreateNGon();
    placement = new ol::Placement(ol::Vec2D(x, y), 0.0f, 1.0f, ol::Vec2D(0.0f, 0.0f));
}

void CEnemyShooter::ThinkMove() {
    float stepX = 0.0f, stepY = 0.0f;
    if (!SteerTowardsTarget(stepX, stepY)) return;

    // Take the body back to its creation place (turning it by the last spin too),
    // step, then put it on the new centre with one more spin: the body keeps
    // up with the enemy and turns 2 * spin per moving frame.
    placement->SetPosition(ol::Vec2D(-x, -y));
    body->TransformBy(*placement);
    x += stepX;
    y += stepY;
    placement->SetPosition(ol::Vec2D(x, y));
    placement->SetRotation(spin);
    body->TransformBy(*placement);
}

void CEnemyShooter::ThinkShoot() {
    if (shotTimer <= 0.0f && P1 != nullptr) {
        const double shotSpeed = 1.0;
        const double shotLife = 60.0;
        const double dx = P1->x - x;
        const double dy = P1->y - y;
        // A proton flies shotSpeed * 5 * shotLife pixels before it fades: fire only within that.
        const double reach = shotSpeed * 5.0 * shotLife + P1->radius;
        if (dx * dx + dy * dy <= reach * reach) {
            for (int i = 0; i < shotsPerVolley; ++i) {
                float aim = static_cast<float>(ol::Atan2(dy, dx) * 180.0 / kPi);
                aim += Rand() % static_cast<int>(2 * spread) - static_cast<int>(spread);
                EShots.push_back(
                    new CProton(0, x, y, 24.0f, aim, 1.0f, static_cast<float>(shotSpeed),
                                baseColor.WithAlpha(0.5f), static_cast<float>(shotLife), 0.1f));
                shotTimer = reloadTime;
            }
        }
    }
    shotTimer -= 0.1f * Delta;
    if (shotTimer <= 0.0f) shotTimer = 0.0f;
}

void CEnemyShooter::Think() {
    if (!spawned) {
        ThinkSpawn();
        return;
    }
    ThinkMove();
    ThinkShoot();
    ThinkCollide();
    ThinkRestoreCol();
}
