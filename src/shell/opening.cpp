/*
 * Sets up the start of a run: the ship in the middle, ten random enemies, and a bomb 100 pixels to
 * the left.
 */
#include "shell/opening.h"

#include <cstdlib>

#include "enemies/enemy.h"
#include "pickups/bonus.h"
#include "player/player.h"
#include "world/world.h"

namespace {

// On the first screen, 50 pixels in from its edges.
void SpawnOpeningEnemy() {
    float x = 0.0f, y = 0.0f;
    PickSpawnPoint(ScreenW - 100, ScreenH - 100, x, y);
    // Colour is drawn before kind; swapping them would change the opening that a given random
    // sequence yields.
    const int colourIndex = Rand() % 7;
    const int kind = Rand() % 2;
    Enemies.push_back(NewEnemy(kind, 3, x, y, colourIndex));
}

}  // namespace

void CreateOpening() {
    P1 = NewShip(ScreenW / 2, ScreenH / 2);
    for (int i = 0; i < 10; ++i) SpawnOpeningEnemy();
    Bonus.push_back(new CBomb(0, ScreenW / 2 - 100, ScreenH / 2, 45.0f, 10.0f, 0.8f, kBombColor));
}
