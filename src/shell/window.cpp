#include "shell/window.h"

#include <allegro.h>

#include "ol/Canvas.h"
#include "platform/taps.h"

namespace {

// Each key is read once a frame, so a tap between two frames counts too.
bool FullScreenAsked() {
    const bool f11 = platform::ReadKey(KEY_F11);
    const bool enter = platform::ReadKey(KEY_ENTER);
    const bool alt = platform::ReadKey(KEY_ALT) || platform::ReadKey(KEY_ALTGR);
    return f11 || (enter && alt);
}

}  // namespace

bool FollowTheWindow() {
    if (!ol::Setup::IsScreenOpen()) return false;
    if (FullScreenAsked()) ol::View::ToggleFullScreen();
    return ol::View::FollowWindow();
}
