#pragma once
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "ol/ol.h"

// Where one run's screenshots go, and what the player has been told about them.
struct ShotPlaces {
    std::vector<std::string> folders;  // tried in order, each ending in '/'
    size_t current = 0;                // the first folder still worth trying
    bool fallbacksAdded = false;       // FallbackShotFolders() has joined the list
    std::set<std::string> told;        // failure lines already written
    std::string noHome;                // why there is no home folder, when there is none
    // The home folder the fallbacks end in. While screenshots go there, each
    // save looks for the pictures folder again, and tries it first: the
    // player may have made or named it since.
    std::string home;
};

// True for an executable in an installed game's folder (PREFIX/lib/games/quorvane/),
// which belongs to the system or the package, never to the player.
bool IsInstalledFolder(const std::string& exeDir);
// The game's: a build tree's executable folder, the fallbacks joining when it
// first fails; an installed game's fallbacks alone, so it never writes into itself.
ShotPlaces GameShotPlaces();
// The player's pictures folder as user-dirs.dirs names it
// ($XDG_CONFIG_HOME/user-dirs.dirs, else ~/.config/user-dirs.dirs), then the
// home folder: absolute, with a trailing slash, without repeats. When HOME
// names no folder, why (if given) says so.
std::vector<std::string> FallbackShotFolders(std::string* why = nullptr);
// The folder the last XDG_PICTURES_DIR line of a user-dirs.dirs text names,
// read as the file's format has it (a quoted "$HOME/..." or "/..." with
// backslash escapes), never run as shell code: a value with any other
// expansion, or with a control byte (a NUL above all), is passed over. home ends in '/', "" when
// there is none. The answer ends in '/', or is "" when the text names no usable folder.
std::string PicturesFolderIn(const std::string& userDirs, const std::string& home);
// Writes shot as sshot.png in the first folder from places.current on that takes
// it. Moving on to a later folder is said once on stderr; a screenshot that no
// folder takes is reported once per distinct set of reasons. False if none took it.
bool SaveShot(const ol::Bitmap& shot, ShotPlaces& places);
