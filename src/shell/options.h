#pragma once
#include <string>

#include "platform/keyplaces.h"

// What the command line asks for.
struct Options {
    int width = 800;
    int height = 600;
    bool fullscreen = false;
    int scale = 1;        // a window this many times the view (-scale N); full screen ignores it
    bool large = false;   // a window as large as fits the screen (-large); -scale and -f win
    bool shaped = false;  // a switch said how the window is shown (-f, -max, -large, -scale)
    // A view shown larger than itself drawn at the window's pixels (-crisp)
    // or at its own size and scaled up (-fast); else the kit chooses.
    bool crisp = false, fast = false;
    bool help = false;     // print the usage and stop, before any window opens
    bool version = false;  // print the version and stop
    bool verbose = false;  // also print notes that need nothing of the player
    std::string error;     // a switch given wrongly: the game says this and stops
};

// Every argument, argv[0] included, is compared exactly with "-hi", "-f",
// "-max", "-large", "-crisp", "-fast", "-scale" (which takes the next one, 2, 3 or 4), "-v", "-h",
// "--help" and "--version"; anything else is ignored.
Options ParseCommandLine(int argc, const char* const* argv);

// The factor given to -scale (null when none is), for the game and the demo
// program alike: 2, 3 or 4, written alone. False, with problem set to a line
// that names the switch, for anything else.
bool ParseScale(const char* factor, int& scale, std::string& problem);

// In a game-mode session (gamescope, as XDG_CURRENT_DESKTOP names it, or
// SteamDeck=1: the values of those variables, null when unset) the game plays
// full screen unless a switch says how its window is shown.
void FollowSession(Options& options, const char* currentDesktop, const char* steamDeck);

// The text --help prints: switches and controls, the command keys named as
// keys has them.
std::string GameUsage(const platform::CommandKeys& keys = platform::CommandKeys());
