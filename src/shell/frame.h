#pragma once
#include "shell/pause.h"
#include "world/world.h"

// Where a frame's Delta and input come from when they are not the clock and
// the platform: a demo being replayed, a recorder, a test bot.
class FrameFeed {
public:
    virtual ~FrameFeed() = default;
    // This frame's Delta, given the one the frame counter measured.
    virtual float NextDelta(float measured) = 0;
    // This frame's input snapshot.
    virtual InputSnapshot NextInput() = 0;
};

// How long the last frame spent in its parts, seconds of the steady clock.
struct FrameTimes {
    double think = 0.0;  // the five think passes
    double draw = 0.0;   // drawing submitted to the kit, world, cursor and HUD
    double show = 0.0;   // the frame shown (the buffer swap)
};

// The main loop's own state.
struct LoopState {
    float spawnClock = 0.0f;    // SpawnEnemies': 0.01 a frame at 85 fps, an enemy past 2.0
    float bonusTimer = 0.0f;    // SpawnBonuses': 0.01 a frame at 85 fps, a pick-up past 5.0
    FrameFeed* feed = nullptr;  // not owned; null: the clock and the platform
    FrameTimes times;           // of the last frame run
    // A player's loop (the game, a recording): it keeps the screen awake
    // while a run is played, paces its frames where the driver does not, and
    // rests while paused. Replays, benchmarks and bots run flat out.
    bool live = false;
};

// Makes loop a player's loop (see LoopState::live) and notes how its frames
// are paced.
void MakeLive(LoopState& loop);
// One frame of the game, in its fixed order.
void RunFrame(LoopState& loop);
// The ship and its last sparks are gone: the run ends by itself, whatever
// enemies survive.
bool RunOverByItself();
// Two of its steps, for benchmarks that time them alone: the five think
// passes, and drawing submitted to the kit (world, cursor, HUD) under the
// world shift UpdateCam pushed, which it pops once the world is drawn; a
// paused frame's screen invites as invite says.
void RunThinkPasses();
void SubmitDrawing(ol::Transforms::PlacementScope& worldShift, PauseInvite invite);
// Writes sshot.png beside the executable or, where that folder cannot take it,
// in the player's pictures folder (screenshot.h); whether a folder took it.
bool SaveScreenshot();
