/*
 * Opens the screen through ol::Setup, then compares what was opened with what was asked and
 * reports at most one difference. Such a difference still returns true; false means that no screen
 * opened.
 */
#include "shell/screen.h"

#include <allegro.h>

#include "ol/ol.h"
#include "shell/problems.h"
#include "world/rate.h"

int ScreenRefreshRate() { return get_refresh_rate(); }

bool OpenScreen(int width, int height, ol::Presentation presentation) {
    // Allegro takes the wanted rate into account when a mode is set, so the request has to precede
    // SetupScreen.
    request_refresh_rate(kRuleFrameRate);
    // Read before the screen opens: the rate of a screen opened earlier, else 0.
    if (!ol::Setup::SetupScreen(width, height, presentation, 32, 8, ScreenRefreshRate())) {
        Fail("cannot open the screen: " + WindowName(width, height) +
             " failed: " + ScreenProblem());
        return false;
    }
    const ol::Presentation opened = ol::View::Opened();
    if (presentation.fullScreen && !opened.fullScreen) {
        Note("full screen is not available (" + ol::View::FullScreenProblem() + "); using " +
             WindowName(width, height) + " instead");
    } else if (int shrunkW = 0, shrunkH = 0;
               !presentation.fullScreen && ol::View::OpenedShrunk(shrunkW, shrunkH)) {
        const std::string asked = presentation.scale > 1
                                      ? "-scale " + std::to_string(presentation.scale)
                                      : WindowName(width, height);
        Fail(asked + " does not fit the screen; using " + WindowName(shrunkW, shrunkH));
    } else if (!presentation.fullScreen && opened.scale < presentation.scale) {
        // If scale 3 was asked for a 320x240 view and 2 was opened, the message names a 640x480
        // window and -scale 2.
        Note("-scale " + std::to_string(presentation.scale) + " does not fit the screen; using " +
             WindowName(width * opened.scale, height * opened.scale) + " (-scale " +
             std::to_string(opened.scale) + ")");
    }
    return true;
}
