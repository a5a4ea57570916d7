#pragma once

// Opens the screen, creates the opening population and loads every asset.
// Returns false, after one clear line on standard error, when the game
// cannot run (no display, no window, missing assets).
bool Init(int width, int height, bool fullscreen);
// Deletes every object and releases images and fonts.
void Exit();
// Keeps freed heap memory mapped for reuse instead of returning it to the
// system; Init calls it first.
void HoldHeap();
// Registered as the window's close-button callback; only ends the run.
void CloseButtonAction();
