// The game's window on the desktop: the screen's size, and a window that
// covers its output without a mode switch. Xlib's names clash with Allegro's
// own only outside Allegro's X header, which brings them in together.
#include <allegro.h>
#include <xalleg.h>

#include <X11/Xatom.h>

#include <chrono>
#include <thread>

#include "ol/gl/Backend.h"

namespace ol {
namespace backend {

namespace {

// Whether a window's property, a list of atoms, holds wanted.
bool PropertyHasAtom(Display* d, Window w, Atom property, Atom wanted) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, property, 0, 1024, False, XA_ATOM, &type, &format, &count, &after,
                           &data) != Success)
        return false;
    bool found = false;
    if (type == XA_ATOM && format == 32 && data != nullptr) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == wanted;
    }
    if (data != nullptr) XFree(data);
    return found;
}

// The window an EWMH window manager names on the root, and names on itself
// too while it runs (a stale one left by a manager gone does not).
bool EwmhManagerRuns(Display* d, Window root) {
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    auto named = [&](Window on, Window& out) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool ok = XGetWindowProperty(d, on, check, 0, 1, False, XA_WINDOW, &type, &format,
                                           &count, &after, &data) == Success &&
                        type == XA_WINDOW && format == 32 && count == 1 && data != nullptr;
        if (ok) out = static_cast<Window>(*reinterpret_cast<const unsigned long*>(data));
        if (data != nullptr) XFree(data);
        return ok;
    };
    Window manager = None, again = None;
    if (!named(root, manager)) return false;
    // A window that is gone answers BadWindow; Allegro's error handler logs it.
    return named(manager, again) && again == manager;
}

}  // namespace

bool DesktopSize(int& width, int& height) {
    if (_xwin.display == nullptr) return false;
    XLOCK();
    width = DisplayWidth(_xwin.display, _xwin.screen);
    height = DisplayHeight(_xwin.display, _xwin.screen);
    XUNLOCK();
    return width > 0 && height > 0;
}

void CoverOutput(int& width, int& height) {
    Display* d = _xwin.display;
    const Window w = _xwin.window;
    if (d == nullptr || w == None) return;
    XLOCK();
    const Window root = RootWindow(d, _xwin.screen);
    const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
    const Atom full = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
    const bool managed = EwmhManagerRuns(d, root) &&
                         PropertyHasAtom(d, root, XInternAtom(d, "_NET_SUPPORTED", False), full);
    if (managed) {
        // The window was made of the screen's size and fixed at it; the
        // manager may fit it to the monitor it stands on instead.
        if (XSizeHints* hints = XAllocSizeHints()) {
            hints->flags = 0;
            XSetWMNormalHints(d, w, hints);
            XFree(hints);
        }
        XEvent e = {};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = state;
        e.xclient.format = 32;
        e.xclient.data.l[0] = 1;  // _NET_WM_STATE_ADD
        e.xclient.data.l[1] = static_cast<long>(full);
        e.xclient.data.l[3] = 1;  // asked by an application
        XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    } else {
        // Nobody manages windows: one at the top-left corner of the root's
        // size is the whole output already.
        XMoveResizeWindow(d, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XRaiseWindow(d, w);
    }
    XSync(d, False);
    XUNLOCK();
    // The manager answers in its own time: its mark on the window says the
    // change is done, and the size is read after it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (bool done = !managed; !done && std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        XLOCK();
        done = PropertyHasAtom(d, w, state, full);
        XUNLOCK();
    }
    // A manager may mark the state before it moves and sizes the window:
    // the size counts once it has held for a tenth of a second.
    auto readSize = [&](int& outW, int& outH) {
        XLOCK();
        XWindowAttributes a = {};
        const bool ok = XGetWindowAttributes(d, w, &a) != 0;
        XUNLOCK();
        if (ok && a.width > 0 && a.height > 0) {
            outW = a.width;
            outH = a.height;
        }
    };
    readSize(width, height);
    for (int steady = 0, tries = 0; managed && steady < 5 && tries < 50; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        int nowW = width, nowH = height;
        readSize(nowW, nowH);
        steady = nowW == width && nowH == height ? steady + 1 : 0;
        width = nowW;
        height = nowH;
    }
}

}  // namespace backend
}  // namespace ol
