#pragma once
#include <string>
#include <vector>

#include "ol/ol.h"

// True when the data folder beside the program can be read; otherwise one
// line naming the folder and why, and false.
bool CheckDataFolder();
void LoadImages();
void LoadBMPs(std::string directory, std::vector<ol::Bitmap*>* list);
// The cursor and the background.
void LoadCursorAndBackground();
void LoadFonts();
// Puts the images drawn every frame (all but the background) into one texture.
void ShareImageTexture();
void KillImages();
// FPSFONT; MFont goes with the program's static objects at exit, and is safe
// to release after the GL context (TextRenderer.h).
void KillFonts();
void KillCursorAndBackground();
// Names of the required assets that did not load; empty when all are there.
std::vector<std::string> MissingAssets();
// One line naming every required file that did not load; false if there was any.
bool ReportMissingAssets();
