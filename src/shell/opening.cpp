#include "shell/opening.h"

#include <cstdlib>

#include "enemies/enemy.h"
#include "pickups/bonus.h"
#include "player/player.h"
#include "world/world.h"

namespace {

void SpawnOpeningEnemy() {
    const float reach = P1->radius + 15.0f + 10.0f;
    int x, y;
    do {
        x = rand() % (ScreenW - 100) + 50;
        y = rand() % (ScreenH - 100) + 50;
    } while ((x - P1->x) * (x - P1->x) + (y - P1->y) * (y - P1->y) <= reach * reach);
    const int colourIndex = rand() % 7;
    const int kind = rand() % 2;
    if (kind == 0)
        Enemies.push_back(
            new CEnemyShooter(3, x, y, 15.0f, 1.0f, 1.0f, 2.0f, 2.0f, Colors[colourIndex]));
    else
        Enemies.push_back(new CEnemyChaser(3, x, y, 7.5f, 1.0f, 1.0f, 2.0f, 0.5f, Colors[0]));
}

}  // namespace

void CreateOpening() {
    P1 = new CPlayer(ScreenW / 2, ScreenH / 2, 25.0f, 2.0f, 5.0f, ol::Rgba(1.0, 0.7, 0.0, 1.0));
    for (int i = 0; i < 10; ++i) SpawnOpeningEnemy();
    Bonus.push_back(new CBomb(0, ScreenW / 2 - 100, ScreenH / 2, 45.0f, 10.0f, 0.8f,
                              ol::Rgba(1.0, 0.7, 0.0, 0.8)));
}
