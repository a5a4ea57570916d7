#pragma once
#include <optional>

#include "ol/core/ViewPlacement.h"

// Opens the screen, creates the opening population and loads every asset.
// The screen shows a view of width x height as presentation asks.
// The rules' Rand() is seeded with seed, or with the time in seconds when there is none.
// Returns false, after one clear line on standard error, when the game
// cannot run (no display, no window, missing assets). True with Game
// already false when the run was ended (signal, close button) during start-up.
bool Init(int width, int height, ol::Presentation presentation,
          std::optional<unsigned> seed = std::nullopt);
// The same world as Init, drawn into the off-screen surface the caller has
// opened (ol::OffscreenSurface) instead of a window: no display, no devices,
// nothing of Allegro's graphics. False, after one line, as Init.
bool InitOffscreen(int width, int height, unsigned seed);
// The same world without a window, GL or assets: a width x height screen
// that is never opened, so drawing does nothing.
void InitHeadless(int width, int height, unsigned seed);
// Ends the run in progress and starts a fresh one from seed in the same
// screen, as if the program had just been started.
void RestartRun(unsigned seed);
// Deletes every object and releases images and fonts.
void Exit();
// Keeps freed heap memory mapped for reuse instead of returning it to the
// system; Init calls it first.
void HoldHeap();
// Registered as the window's close-button callback; only ends the run.
void CloseButtonAction();
