#pragma once
// Another client's window, for the window tests that take the focus away
// from the game.
#include <X11/Xlib.h>

namespace qvtest {

// A small top-level window of another client, to take the focus away.
class OtherWindow {
public:
    OtherWindow() : display(XOpenDisplay(nullptr)) {
        if (display == nullptr) return;
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, 120, 80, 0, 0,
                                     0xffffff);
        XSelectInput(display, window, StructureNotifyMask);
        XMapWindow(display, window);
        XEvent e;
        do XNextEvent(display, &e);
        while (e.type != MapNotify);
    }
    ~OtherWindow() {
        if (display == nullptr) return;
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;

    bool TakeFocus() {
        if (display == nullptr) return false;
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XSync(display, False);
        Window focused = 0;
        int revert = 0;
        XGetInputFocus(display, &focused, &revert);
        return focused == window;
    }

private:
    Display* display;
    Window window = 0;
};

}  // namespace qvtest
