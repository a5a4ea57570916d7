#pragma once

// The main loop's own state.
struct LoopState {
    float spawnClock = 0.0f;  // SpawnEnemies' accumulator
    float bonusTimer = 0.0f;  // SpawnBonuses' accumulator
};

// One frame of the game, in its fixed order.
void RunFrame(LoopState& loop);
// Writes sshot.png beside the executable or, where that folder cannot take it,
// in the player's pictures folder (screenshot.h).
void SaveScreenshot();
