#include "shell/screen.h"

#include <allegro.h>

#include "ol/ol.h"
#include "shell/problems.h"

// Xvfb, for one, has no full-screen GL modes.
bool OpenScreen(int width, int height, bool fullscreen, int rate) {
    if (ol::Setup::SetupScreen(width, height, fullscreen, 32, 8, rate)) return true;
    if (fullscreen) {
        Fail("full screen is not available (" + ScreenProblem() + "); using " +
             WindowName(width, height) + " instead");
        // The title only reaches the window when it is set before the mode.
        set_window_title("Quorvane");
        if (ol::Setup::SetupScreen(width, height, false, 32, 8, rate)) return true;
    }
    Fail("cannot open the screen: " + WindowName(width, height) + " failed: " + ScreenProblem());
    return false;
}
