#include "shell/window.h"

#include <allegro.h>

#include "ol/Canvas.h"
#include "platform/taps.h"

namespace {

// Whether the keys asked at the last frame: a key held over several frames
// asks once.
bool askedBefore = false;

// Each key is read once a frame, so a tap between two frames counts too, and
// Alt+Enter is Enter pressed while Alt was down, even when both are up again
// by the frame that reads them.
bool FullScreenAsked() {
    const bool f11 = platform::ReadKey(KEY_F11);
    const bool altEnter = platform::ReadKeyWithAlt(KEY_ENTER);
    const bool asked = f11 || altEnter;
    const bool newly = asked && !askedBefore;
    askedBefore = asked;
    return newly;
}

}  // namespace

bool FollowTheWindow() {
    if (!ol::Setup::IsScreenOpen()) return false;
    if (FullScreenAsked()) ol::View::ToggleFullScreen();
    return ol::View::FollowWindow();
}
