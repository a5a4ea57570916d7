#pragma once
// What the screenshot code of both systems shares (shell/screenshot.cpp).
#include <string>
#include <vector>

#include "shell/screenshot.h"

// An absolute folder name with one trailing slash, or "" for anything else.
std::string AsFolder(std::string path);
// Adds folder to the list unless it is "" or there already.
void AddFolder(std::vector<std::string>& folders, const std::string& folder);
// The fallbacks (FallbackShotFolders) joining places, and the home folder
// they end in.
void AddFallbacks(ShotPlaces& places);

// One implementation per system:
// The home folder, absolute with a trailing slash, or "" with why (Windows'
// screenshots never go to one).
std::string HomeFolder(std::string& why);
// The pictures folder as the player's settings name it now, "" for none.
std::string PicturesFolderNow(const std::string& home);
