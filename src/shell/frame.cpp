#include "shell/frame.h"

#include <allegro.h>

#include <chrono>
#include <cmath>

#include "effects/emitter.h"
#include "enemies/enemy.h"
#include "pickups/bonus.h"
#include "platform/pacing.h"
#include "platform/screensaver.h"
#include "platform/xinput.h"
#include "player/player.h"
#include "shell/background.h"
#include "shell/camera.h"
#include "shell/cursor.h"
#include "shell/ending.h"
#include "shell/hud.h"
#include "shell/input.h"
#include "shell/livepad.h"
#include "shell/pause.h"
#include "shell/screenshot.h"
#include "shell/window.h"
#include "shots/shot.h"
#include "shots/shotpass.h"
#include "world/world.h"

namespace {

// The screenshot reads the last shown frame, so there is none to take before
// the first one, nor ever without a screen (headless runs).
bool frameShown = false;
// The input of the last frame drawn, and when it was shown.
InputSnapshot drawnInput;
std::chrono::steady_clock::time_point drawnAt;

void YieldProcessor() { rest(0); }

// A player's frame reads every key the X server has delivered by now, not
// only what Allegro's input thread took at its last look.
void TakeDeliveredInput(const LoopState& loop) {
    if (loop.live) platform::TakeDeliveredInput();
}

// Ctrl+Z: the pad's motors would run on while the process is stopped, so they
// stop first. The time stopped, by Ctrl+Z or any other stop, is no frame time.
void SuspendWhenAsked() {
    static unsigned long continued = 0;
    if (SuspendRequested()) {
        StopLiveRumble();
        SuspendNow();
        ol::FpsCounter::SkipTime();
    }
    if (ContinuedSince(continued)) ol::FpsCounter::SkipTime();
}

// Time spent paused is no frame time: after a paused frame the counter
// starts afresh, so the frames after a pause run at the rate measured before
// it, however long the pause or any stall in it.
void MeasureFrame(FrameFeed* feed) {
    if (Input.paused)
        ol::FpsCounter::SkipTime();
    else
        ol::FpsCounter::NewFrameStarted();
    const float measured = ol::FpsCounter::GetDeltaTime();
    Delta = feed != nullptr ? feed->NextDelta(measured) : measured;
    FPS = std::round(ol::FpsCounter::GetFps());
}

// A new size takes effect before the pointer is read. The frame shown last
// was of the old size, or the window has lost it: no screenshot is taken of
// it, and a paused picture is drawn again at once.
void FollowWindowChanges() {
    if (FollowTheWindow()) frameShown = false;
}

void ReadInput(FrameFeed* feed) {
    if (feed != nullptr)
        TakeInput(feed->NextInput());
    else
        UpdateMouse();
}

// A paused frame's time does not pass: whatever scales by Delta stands still.
void HoldTimeWhilePaused() {
    if (Input.paused) Delta = 0.0f;
}

void KeepScreenAwakeWhilePlaying(const LoopState& loop) {
    if (loop.live) platform::HoldScreenSaver(!Input.paused);
}

void RunSpawners(LoopState& loop) {
    if (Input.paused) return;
    SpawnEnemies(loop.spawnClock);
    SpawnBonuses(loop.bonusTimer);
}

// The game reads only the input snapshot, so queued presses are dropped.
void ReadEscape() {
    clear_keybuf();
    if (Input.Held(IK_ESC)) Game = false;
}

void CheckRunOver() {
    if (RunOverByItself()) Game = false;
}

// The note that a screenshot was saved shows for a while from the first
// frame drawn after the save. A save reads the frame shown last, so the note
// is never drawn while Z is held (each frame then saves), and a save asked
// while the frame shown has the note waits for the next frame, drawn without it.
constexpr auto kShotNoteTime = std::chrono::seconds(2);
std::chrono::steady_clock::time_point shotSavedAt;
bool shotSaved = false;
bool shotWaiting = false;
bool noteShown = false;

// Only a player at the keyboard takes screenshots: a replayed Z (someone
// else's demo, a benchmark) must not replace the player's picture.
void ScreenshotWhileZHeld(const LoopState& loop) {
    if (!loop.live || !frameShown || !(Input.Held(IK_Z) || shotWaiting)) return;
    shotWaiting = noteShown;
    if (shotWaiting) return;
    if (SaveScreenshot()) {
        shotSaved = true;
        shotSavedAt = std::chrono::steady_clock::now();
    }
}

bool ShotNoteDue() {
    return shotSaved && !shotWaiting && !Input.Held(IK_Z) &&
           std::chrono::steady_clock::now() - shotSavedAt < kShotNoteTime;
}

void NoteScreenshotSaved() {
    noteShown = ShotNoteDue();
    if (noteShown) DrawScreenshotNote();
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
void EndWorldDrawing(ol::Transforms::PlacementScope& worldShift) { worldShift.Pop(); }

void DimWhilePaused(PauseInvite invite) {
    if (Input.paused) DrawPauseScreen(invite);
}

PauseInvite InviteFor(const LoopState& loop) {
    if (!loop.live) return PauseInvite::Replay;
    return LivePadInHand() ? PauseInvite::KeysAndPad : PauseInvite::Keys;
}

void ThinkUnlessPaused() {
    if (!Input.paused) RunThinkPasses();
}

void ShowFrame() {
    ol::Canvas::Refresh();
    frameShown = ol::Setup::IsScreenOpen();
}

// A paused picture changes only with the input, so a player's paused loop
// draws it again when the input changes or the window lost it, and every two
// seconds for whatever the server did not tell of.
bool PictureDue(const LoopState& loop) {
    constexpr auto kPausedRedraw = std::chrono::seconds(2);
    const auto now = std::chrono::steady_clock::now();
    const bool due = !loop.live || !Input.paused || !frameShown || !(Input == drawnInput) ||
                     now - drawnAt >= kPausedRedraw || ShotNoteDue() != noteShown;
    if (due) {
        drawnInput = Input;
        drawnAt = now;
    }
    return due;
}

// Paused, the loop sleeps between input checks; playing, it sleeps to the
// display's rate where the driver shows frames at once.
void KeepPace(const LoopState& loop) {
    if (!loop.live) return;
    if (Input.paused)
        platform::RestWhilePaused();
    else
        platform::PaceFrame();
}

// Runs step and stores how long it took, in seconds.
template <class Step>
void Timed(double& seconds, Step step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A frame that is not drawn still drops its world shift, when worldShift ends.
void DrawWhenDue(LoopState& loop, ol::Transforms::PlacementScope& worldShift) {
    if (!PictureDue(loop)) return;
    Timed(loop.times.draw, [&] {
        SubmitDrawing(worldShift, InviteFor(loop));
        NoteScreenshotSaved();
    });
    Timed(loop.times.show, ShowFrame);
}

}  // namespace

void RunThinkPasses() {
    ThinkPlayer();
    ThinkEnemies();
    ThinkShots();
    ThinkEmitters();
    ThinkBonuses();
}

// World pixels first, then the cursor and the HUD in screen pixels.
void SubmitDrawing(ol::Transforms::PlacementScope& worldShift, PauseInvite invite) {
    DrawWorld();
    EndWorldDrawing(worldShift);
    DimWhilePaused(invite);
    DrawMouse();
    DrawHUD();
}

void MakeLive(LoopState& loop) {
    loop.live = true;
    ol::Note(platform::PacingInWords());
}

void RunFrame(LoopState& loop) {
    YieldProcessor();
    TakeDeliveredInput(loop);
    SuspendWhenAsked();
    MeasureFrame(loop.feed);
    FollowWindowChanges();
    ReadInput(loop.feed);
    HoldTimeWhilePaused();
    KeepScreenAwakeWhilePlaying(loop);
    ol::Transforms::PlacementScope worldShift = UpdateCam();
    RunSpawners(loop);
    ReadEscape();
    Timed(loop.times.think, ThinkUnlessPaused);
    RumbleOnShipHarm();
    CheckRunOver();
    ScreenshotWhileZHeld(loop);
    DrawWhenDue(loop, worldShift);
    KeepPace(loop);
}

bool SaveScreenshot() {
    // Kept for the run: the folder that took the last screenshot, and what was said.
    static ShotPlaces places = GameShotPlaces();
    const ol::ViewRect shown = ol::View::Shown();
    ol::Bitmap shot(shown.width, shown.height);
    shot.CopyFromScreen(0, 0);
    return SaveShot(shot, places);
}

bool RunOverByItself() { return P1 == nullptr && Emitters.empty(); }
