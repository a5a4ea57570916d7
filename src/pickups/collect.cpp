/*
 * Runs the life of the pick-ups in the shared Bonus list. SpawnBonuses adds one at a random place
 * when its timer passes the limit; ThinkBonuses advances the live ones, then removes those that
 * are too old and hands those the ship touches to it. BombExplode only marks a used bomb as
 * expired by setting its age to its life, which leaves the removal to the next ThinkBonuses.
 */
#include <cstdlib>

#include "effects/emitter.h"
#include "enemies/enemy.h"
#include "pickups/bonus.h"
#include "player/player.h"
#include "player/weapon.h"
#include "world/world.h"

namespace {

// A pick-up collected bursts in its colour, besides the burst of its end.
constexpr BurstRecipe kCollectionBurst{PD_OUTWARD, 8.0f, 4, 1.0f, 0.0f, 360.0f, 50, 5.0f, 50};

constexpr float kBonusLife = 10.0f;
constexpr float kBonusOpacity = 0.8f;
constexpr int kMaxBombTargets = 5;

CBonus* NewRandomBonus() {
    const int kind = Rand() % 3;
    // Separate statements: the draws must come in this order.
    const int x = Rand() % static_cast<int>(WorldW() - 200) + 100;
    // Keeps the centre at least 100 pixels from the edges: a height of 1000 turns a remainder of
    // 0..799 into 100..899. The height must be at least 201, or the modulus is zero.
    const int y = Rand() % static_cast<int>(WorldH() - 200) + 100;
    switch (kind) {
        case 0: {
            const short type = Rand() % kWeaponKinds;
            return new CWeaponBonus(type, x, y, 64.0f, kBonusLife, kBonusOpacity,
                                    GunOf(static_cast<WeaponKind>(type)).pickUp);
        }
        case 1:
            return new CPowerup(0, x, y, 45.0f, kBonusLife, kBonusOpacity,
                                ol::Rgba(0.5, 1.0, 0.5, 0.8));
        default:
            return new CBomb(0, x, y, 45.0f, kBonusLife, kBonusOpacity, kBombColor);
    }
}

bool InReach(const CPlayer& ship, const CBonus& bonus) {
    const float dx = ship.x - bonus.x;
    const float dy = ship.y - bonus.y;
    // Takes maxSize rather than size, so the pulse does not alter the reach: a maxSize of 60 and a
    // ship radius of 20 meet at 50 pixels or nearer.
    const float r = bonus.maxSize / 2 + ship.radius;
    return r * r >= dx * dx + dy * dy;
}

void CollectionBurst(const CBonus& bonus) {
    Burst(kCollectionBurst, bonus.x, bonus.y, bonus.color);
}

}  // namespace

void SpawnBonuses(float& timer) {
    if (timer > 5.0) {
        Bonus.push_back(NewRandomBonus());
        timer = 0;
    }
    timer += 0.01 * Delta;
}

void ThinkBonuses() {
    ForEachLive(Bonus, [](int i, CBonus* bonus) {
        bonus->Think();
        if (bonus->age >= bonus->life) {
            KillBonus(i);
            return;
        }
        if (P1 != nullptr && InReach(*P1, *bonus)) {
            P1->PickupBonus(bonus);
            // Reads the bonus, so it must come before KillBonus.
            CollectionBurst(*bonus);
            KillBonus(i);
        }
    });
}

void BombExplode(CBonus* bomb) {
    if (bomb == nullptr) return;
    std::vector<ol::Vec2D> targets;
    // Takes the first five in list order, not the nearest five.
    for (size_t i = 0; i < Enemies.size() && static_cast<int>(targets.size()) < kMaxBombTargets;
         ++i) {
        const CEnemy* enemy = Enemies[i];
        if (enemy == nullptr) continue;
        const double dx = static_cast<double>(enemy->x) - bomb->x;
        const double dy = static_cast<double>(enemy->y) - bomb->y;
        const double r = enemy->radius + 400.0;
        if (r * r >= dx * dx + dy * dy) targets.push_back(ol::Vec2D(enemy->x, enemy->y));
    }
    // With no enemy in reach the bomb is not spent.
    if (targets.empty()) return;
    bomb->Explode(targets);
    bomb->age = bomb->life;
}

void DrawBonus() {
    for (size_t i = 0; i < Bonus.size(); ++i)
        if (Bonus[i] != nullptr) Bonus[i]->Draw();
}

void KillBonus(int index) { RemoveAt(Bonus, index); }

void KillBonuses() { RemoveAll(Bonus); }
