/*
 * Keeps the shared Enemies list going from spawn to removal. Spawning follows a clock held by the
 * caller and takes its level from Kills, which the thinking pass raises when it finds an enemy out
 * of health. Enemies that survive that pass drain the ship while they touch it.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "effects/emitter.h"
#include "enemies/enemy.h"
#include "player/player.h"
#include "world/world.h"

namespace {

// Shooters grow corners with the kill count: level - 2 .. level + 2, never below 3.
int PickCorners(long level) {
    // Level 3 draws 0..2 and gives 3..5 corners; level 10 draws 0..4 and gives 8..12.
    const long m = std::min(level, 5L);
    long n = level - Rand() % m + 2;
    if (n <= 2) n = 3;
    return static_cast<int>(n);
}

// The reward and the burst of an enemy whose health has run out; the pass deletes it.
void ScoreKill(CEnemy* e) {
    int r = 0;
    while (r == 0) r = Rand() % 12 - 6;
    Kills += 1;
    // With 5 sides, r = 4 gives 50 + 375 = 425 and r = -4 gives -50 + 375 = 325; with 3 sides it
    // is 125 whatever r is.
    Exp += static_cast<float>((100 * e->sides - 300) / r + (e->sides - 2) * 125.0);

    const bool chaser = dynamic_cast<CEnemyChaser*>(e) != nullptr;
    Burst(chaser ? kChaserDeathBurst : kShooterDeathBurst, e->x, e->y, e->baseColor);
}

// Touching enemies drain the ship; they take nothing and neither is pushed away.
void TouchShip(const CEnemy* e) {
    const float dx = P1->x - e->x;
    const float dy = P1->y - e->y;
    const float reach = P1->radius + e->radius;
    if (dx * dx + dy * dy > reach * reach) return;

    P1->health -= P1->maxHealth * 0.01f * Delta;
    Burst(kContactSparks, std::fabs(P1->x + e->x) / 2.0f, std::fabs(P1->y + e->y) / 2.0f,
          P1->color.WithAlpha(0.5f));
}

}  // namespace

CEnemy* NewEnemy(int kind, int sides, float x, float y, int colourIndex) {
    if (kind == 0) {
        const EnemyRecipe& r = kShooterRecipe;
        return new CEnemyShooter(sides, x, y, r.radius, r.alpha, r.speed, r.turnRate, r.health,
                                 Colors[colourIndex]);
    }
    const EnemyRecipe& r = kChaserRecipe;
    return new CEnemyChaser(kChaserSides, x, y, r.radius, r.alpha, r.speed, r.turnRate, r.health,
                            Colors[0]);
}

// Draws again until the point lies beyond the ship's radius plus 25, so P1 must be set and both
// ranges above zero.
void PickSpawnPoint(int rangeX, int rangeY, float& px, float& py) {
    const float keepOut = P1->radius + 15.0f + 10.0f;
    do {
        px = static_cast<float>(Rand() % rangeX + 50);
        py = static_cast<float>(Rand() % rangeY + 50);
    } while ((px - P1->x) * (px - P1->x) + (py - P1->y) * (py - P1->y) <= keepOut * keepOut);
}

// At a Delta of 1 the clock takes about 200 calls to pass 2. It runs on without a ship, so a spawn
// may be due as soon as one returns.
void SpawnEnemies(float& spawnClock) {
    if (spawnClock > 2.0f && P1 != nullptr) {
        const long level = 1 + Kills / 35;
        float px = 0.0f, py = 0.0f;
        PickSpawnPoint(static_cast<int>(WorldW() - 100), static_cast<int>(WorldH() - 100), px, py);
        const int c = Rand() % 7;
        const int k = Rand() % 2;
        const int n = PickCorners(level);  // drawn for chasers too, to keep the sequence
        Enemies.push_back(NewEnemy(k, n, px, py, c));
        spawnClock = 0.0f;
    }
    spawnClock += 0.01f * Delta;
}

void ThinkEnemies() {
    ForEachLive(Enemies, [](int i, CEnemy* e) {
        e->Think();
        // ScoreKill still reads e, so it must come before the removal; the return then keeps
        // TouchShip off the removed enemy.
        if (e->health <= 0.0f) {
            ScoreKill(e);
            RemoveAt(Enemies, i);
            return;
        }
        if (P1 != nullptr) TouchShip(e);
    });
}

void DrawEnemies() {
    for (size_t i = 0; i < Enemies.size(); ++i)
        if (Enemies[i] != nullptr) Enemies[i]->Draw();
}

// Bypasses ScoreKill, so clearing the list earns nothing.
void KillEnemies() { RemoveAll(Enemies); }
