// The game's window on the desktop: the screen's size, and a window that
// covers its output without a mode switch. Xlib's names clash with Allegro's
// own only outside Allegro's X header, which brings them in together.
#include <allegro.h>
#include <xalleg.h>

#include <X11/Xatom.h>

#include <chrono>
#include <string>
#include <thread>

#include "ol/gl/Backend.h"
#include "ol/gl/DesktopFacts.h"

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

// Where the full-screen state is asked of a manager, and whether one runs.
struct Ewmh {
    Atom state, full;
    bool managed;
};

Ewmh AskManager(Display* d) {
    const Window root = RootWindow(d, _xwin.screen);
    Ewmh e;
    e.state = XInternAtom(d, "_NET_WM_STATE", False);
    e.full = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
    e.managed = EwmhManagerRuns(d, root) &&
                PropertyHasAtom(d, root, XInternAtom(d, "_NET_SUPPORTED", False), e.full);
    return e;
}

// Where no manager runs, the window covers the output because we put it
// there, and goes back to where it stood before.
bool coveredByUs = false;
int uncoveredX = 0, uncoveredY = 0;

// Where a managed window's frame stood as it went full screen: it goes back
// there, as managers do not all remember it.
bool placeKept = false;
int keptX = 0, keptY = 0;

// Asks for full screen (or its end), without waiting for the answer. With
// the display locked.
void RequestCover(Display* d, Window w, const Ewmh& e, bool on, int width, int height) {
    const Window root = RootWindow(d, _xwin.screen);
    if (e.managed) {
        if (on && !PropertyHasAtom(d, w, e.state, e.full)) placeKept = FramePlace(keptX, keptY);
        XEvent msg = {};
        msg.xclient.type = ClientMessage;
        msg.xclient.window = w;
        msg.xclient.message_type = e.state;
        msg.xclient.format = 32;
        msg.xclient.data.l[0] = on ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
        msg.xclient.data.l[1] = static_cast<long>(e.full);
        msg.xclient.data.l[3] = 1;  // asked by an application
        XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &msg);
        // A window born full screen has no smaller size for the manager to
        // go back to.
        if (!on && placeKept)
            XMoveResizeWindow(d, w, keptX, keptY, static_cast<unsigned>(width),
                              static_cast<unsigned>(height));
        else if (!on)
            XResizeWindow(d, w, static_cast<unsigned>(width), static_cast<unsigned>(height));
    } else if (on) {
        // Nobody manages windows: one of the monitor's place and size covers
        // it, the monitor that holds the window's middle.
        XWindowAttributes a = {};
        if (XGetWindowAttributes(d, w, &a) == 0) return;
        if (!coveredByUs) {
            uncoveredX = a.x;
            uncoveredY = a.y;
        }
        const RootArea m = MonitorHolding(a.x + a.width / 2, a.y + a.height / 2);
        XMoveResizeWindow(d, w, m.x, m.y, static_cast<unsigned>(m.width),
                          static_cast<unsigned>(m.height));
        XRaiseWindow(d, w);
        coveredByUs = true;
    } else {
        XMoveResizeWindow(d, w, uncoveredX, uncoveredY, static_cast<unsigned>(width),
                          static_cast<unsigned>(height));
        coveredByUs = false;
    }
}

// The kit's own connection, on which the game's window tells of its size.
Display* watch = nullptr;
Window watched = None;

}  // namespace

unsigned long GameWindowId() { return _xwin.display != nullptr ? _xwin.window : None; }

std::string ShownDisplayName() {
    if (_xwin.display == nullptr) return std::string();
    XLOCK();
    std::string name = DisplayString(_xwin.display);
    XUNLOCK();
    return name;
}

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
    const Ewmh e = AskManager(d);
    const bool managed = e.managed;
    const Atom state = e.state, full = e.full;
    coveredByUs = placeKept = false;
    uncoveredX = uncoveredY = 0;
    RequestCover(d, w, e, true, width, height);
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

bool WatchWindow(int& width, int& height) {
    if (_xwin.display == nullptr || _xwin.window == None) return false;
    if (watch == nullptr) {
        XLOCK();
        const char* name = DisplayString(_xwin.display);
        XUNLOCK();
        // Kept for the process, as the window it watches may be opened again.
        watch = XOpenDisplay(name);
        if (watch == nullptr) return false;
    }
    watched = _xwin.window;
    XSelectInput(watch, watched, StructureNotifyMask | ExposureMask);
    XWindowAttributes a = {};
    const bool ok = XGetWindowAttributes(watch, watched, &a) != 0 && a.width > 0 && a.height > 0;
    if (ok) {
        width = a.width;
        height = a.height;
    }
    return ok;
}

bool WindowResized(int& width, int& height, bool& exposed) {
    exposed = false;
    if (watch == nullptr) return false;
    bool told = false;
    while (XPending(watch) > 0) {
        XEvent e;
        XNextEvent(watch, &e);
        if (e.type == Expose && e.xexpose.window == watched) exposed = true;
        if (e.type != ConfigureNotify || e.xconfigure.window != watched) continue;
        width = e.xconfigure.width;
        height = e.xconfigure.height;
        told = true;
    }
    return told;
}

void StopMouseWarping() {
    if (_xwin.display == nullptr) return;
    XLOCK();
    _xwin.mouse_warped = 0;
    XUNLOCK();
}

bool PointerInWindow(int width, int height, int& x, int& y) {
    if (watch == nullptr || watched == None) return false;
    Window root = None, child = None;
    int rootX = 0, rootY = 0;
    unsigned int buttons = 0;
    if (!XQueryPointer(watch, watched, &root, &child, &rootX, &rootY, &x, &y, &buttons))
        return false;
    return x >= 0 && y >= 0 && x < width && y < height;
}

bool CoversOutput() {
    Display* d = _xwin.display;
    if (d == nullptr || _xwin.window == None) return false;
    XLOCK();
    const Ewmh e = AskManager(d);
    const bool covers = e.managed ? PropertyHasAtom(d, _xwin.window, e.state, e.full) : coveredByUs;
    XUNLOCK();
    return covers;
}

void AskToCover(bool on, int width, int height) {
    Display* d = _xwin.display;
    if (d == nullptr || _xwin.window == None) return;
    int desktopW = 0, desktopH = 0;
    if (on && !DesktopSize(desktopW, desktopH)) return;
    XLOCK();
    RequestCover(d, _xwin.window, AskManager(d), on, on ? desktopW : width, on ? desktopH : height);
    XFlush(d);
    XUNLOCK();
}

}  // namespace backend
}  // namespace ol
