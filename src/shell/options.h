#pragma once

// What the command line asks for.
struct Options {
    int width = 800;
    int height = 600;
    bool fullscreen = false;
    bool help = false;     // print the usage and stop, before any window opens
    bool version = false;  // print the version and stop
    bool verbose = false;  // also print notes that need nothing of the player
};

// Every argument, argv[0] included, is compared exactly with "-hi", "-f",
// "-max", "-v", "-h", "--help" and "--version"; anything else is ignored.
Options ParseCommandLine(int argc, const char* const* argv);

// The text --help prints: switches and controls.
const char* GameUsage();
