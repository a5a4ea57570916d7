#pragma once
// One process can open the game screen only once; every window test that
// needs it goes through here so the first caller opens it and the rest reuse it.
#include "ol/ol.h"

inline bool EnsureScreen() {
    static const bool open =
        ol::Setup::SetupProgram(7) && ol::Setup::SetupScreen(800, 600, false, 32, 8, 0);
    return open;
}
