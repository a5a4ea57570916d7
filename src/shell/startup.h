#pragma once
#include <string>
#include <vector>

#include "ol/ol.h"

// Opens the screen, creates the opening population and loads every asset.
// Returns false, after one clear line on standard error, when the game
// cannot run (no display, no window, missing assets).
bool Init(int width, int height, bool fullscreen);
// Deletes every object and releases images and fonts.
void Exit();
// Registered as the window's close-button callback; only ends the run.
void CloseButtonAction();

// The ship, the ten opening enemies around it and the bomb beside it.
void CreateOpening();

void LoadImages();
void LoadBMPs(std::string directory, std::vector<ol::Bitmap*>* list);
void LoadFonts();
void KillImages();
void KillFonts();
// Names of the required assets that did not load; empty when all are there.
std::vector<std::string> MissingAssets();
