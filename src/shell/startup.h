#pragma once

// Opens the screen, creates the opening population and loads every asset.
// Returns false, after one clear line on standard error, when the game
// cannot run (no display, no window, missing assets). True with Game
// already false when the run was ended (signal, close button) during start-up.
bool Init(int width, int height, bool fullscreen);
// Deletes every object and releases images and fonts.
void Exit();
// Registered as the window's close-button callback; only ends the run.
void CloseButtonAction();
