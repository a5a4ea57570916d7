#include "shell/frame.h"

#include <allegro.h>

#include <cmath>
#include <cstdio>

#include "effects/emitter.h"
#include "enemies/enemy.h"
#include "pickups/bonus.h"
#include "player/player.h"
#include "shell/background.h"
#include "shell/camera.h"
#include "shell/cursor.h"
#include "shell/hud.h"
#include "shell/input.h"
#include "shots/shot.h"
#include "shots/shotpass.h"
#include "world/world.h"

namespace {

// The screenshot reads the last shown frame, so there is none to take before the first one.
bool frameShown = false;

void YieldProcessor() { rest(0); }

void MeasureFrame() {
    ol::FpsCounter::NewFrameStarted();
    Delta = ol::FpsCounter::GetDeltaTime();
    FPS = std::round(ol::FpsCounter::GetFps());
}

void RunSpawners(LoopState& loop) {
    SpawnEnemies(loop.spawnClock);
    SpawnBonuses(loop.bonusTimer);
}

// The game reads only the key-state array, so queued presses are dropped.
void ReadEscape() {
    clear_keybuf();
    if (key[KEY_ESC]) Game = false;
}

void RunThinkPasses() {
    ThinkPlayer();
    ThinkEnemies();
    ThinkShots();
    ThinkEmitters();
    ThinkBonuses();
}

// Survivors do not keep the run going once the ship and its last sparks are gone.
void CheckRunOver() {
    if (P1 == nullptr && Emitters.empty()) Game = false;
}

void ScreenshotWhileZHeld() {
    if (key[KEY_Z] && frameShown) SaveScreenshot();
}

void DrawWorld() {
    DrawBG();
    DrawBonus();
    DrawEnemies();
    DrawPlayer();
    DrawShots();
    DrawEmitters();
}

// From here on drawing is in screen pixels.
void EndWorldDrawing() { ol::Transforms::PopPlacement(); }

void ShowFrame() {
    ol::Canvas::Refresh();
    frameShown = true;
}

}  // namespace

void RunFrame(LoopState& loop) {
    YieldProcessor();
    MeasureFrame();
    UpdateMouse();
    UpdateCam();
    RunSpawners(loop);
    ReadEscape();
    RunThinkPasses();
    CheckRunOver();
    ScreenshotWhileZHeld();
    DrawWorld();
    EndWorldDrawing();
    DrawMouse();
    DrawHUD();
    ShowFrame();
}

void SaveScreenshot() {
    ol::Bitmap shot(SCREEN_W, SCREEN_H);
    shot.CopyFromScreen(0, 0);
    // Written aside and renamed, so that sshot.png is never seen half written.
    const std::string part = ol::ResolvePath("sshot.png.part");
    ol::SetPartialFile(part);
    if (shot.Save(part)) std::rename(part.c_str(), ol::ResolvePath("sshot.png").c_str());
    ol::SetPartialFile("");
}
