#pragma once

// What the command line asks for.
struct Options {
    int width = 800;
    int height = 600;
    bool fullscreen = false;
};

// Every argument, argv[0] included, is compared exactly with "-hi", "-f" and
// "-max"; anything else is ignored.
Options ParseCommandLine(int argc, const char* const* argv);
