// Xlib's names clash with Allegro's, so Allegro's X header comes after its own.
#include <allegro.h>
#include <xalleg.h>
#include <X11/extensions/Xrandr.h>

#include "platform/refresh.h"

namespace platform {

int DisplayRefreshRate() {
    int rate = 0;
    XLOCK();
    Display* dpy = _xwin.display;
    int event = 0, error = 0;
    if (dpy != nullptr && XRRQueryExtension(dpy, &event, &error)) {
        const Window root = RootWindow(dpy, _xwin.screen);
        if (XRRScreenConfiguration* config = XRRGetScreenInfo(dpy, root)) {
            rate = XRRConfigCurrentRate(config);
            XRRFreeScreenConfigInfo(config);
        }
    }
    XUNLOCK();
    return rate > 0 ? rate : 0;
}

}  // namespace platform
