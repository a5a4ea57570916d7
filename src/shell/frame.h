#pragma once

// The main loop's own state.
struct LoopState {
    float spawnClock = 0.0f;  // SpawnEnemies': 0.01 a frame at 85 fps, an enemy past 2.0
    float bonusTimer = 0.0f;  // SpawnBonuses': 0.01 a frame at 85 fps, a pick-up past 5.0
};

// One frame of the game, in its fixed order.
void RunFrame(LoopState& loop);
// Writes sshot.png beside the executable or, where that folder cannot take it,
// in the player's pictures folder (screenshot.h).
void SaveScreenshot();
