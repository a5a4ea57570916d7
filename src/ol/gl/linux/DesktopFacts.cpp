/*
 * Asks the X server and its window manager for what placing the game's window needs (monitors,
 * work area, frame thickness, scale), and shows the window anew under fresh size hints.
 * PointerMonitor, RoomOn and MapWithHints take Allegro's display lock themselves; MonitorHolding,
 * FramePlace and the helpers in the unnamed namespaces take none and count on the caller to hold
 * it. A monitor found by PointerMonitor can go straight to RoomOn, which measures the room there.
 * Waits for the manager are bounded and give the lock up while they sleep, so window state may
 * change across them.
 */
#include "ol/gl/DesktopFacts.h"

#include <allegro.h>
#include <xalleg.h>

#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace ol {
namespace backend {

namespace {

// A window property of 32-bit items, at most count of them; empty when unset.
std::vector<long> LongsOf(Display* d, Window w, Atom property, Atom type, long count) {
    std::vector<long> out;
    Atom got = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, property, 0, count, False, type, &got, &format, &n, &after,
                           &data) == Success &&
        got == type && format == 32 && data != nullptr) {
        // Xlib hands 32-bit items over as C longs, 8 bytes apart on 64-bit Linux, so the data is
        // read as long and not as a 32-bit type.
        const long* items = reinterpret_cast<const long*>(data);
        out.assign(items, items + n);
    }
    if (data != nullptr) XFree(data);
    return out;
}

// The right and bottom edges are outside: with x 0 and width 1920, 1919 is in and 1920 belongs to
// the neighbour.
bool Contains(const RootArea& a, int x, int y) {
    return x >= a.x && y >= a.y && x < a.x + a.width && y < a.y + a.height;
}

// Areas that don't meet give a width or height of 0, never a negative one. Work area 0,27
// 3840x1053 with monitor 1920,0 1920x1080 gives 1920,27 1920x1053.
RootArea Intersect(const RootArea& a, const RootArea& b) {
    RootArea r;
    r.x = std::max(a.x, b.x);
    r.y = std::max(a.y, b.y);
    r.width = std::max(std::min(a.x + a.width, b.x + b.width) - r.x, 0);
    r.height = std::max(std::min(a.y + a.height, b.y + b.height) - r.y, 0);
    return r;
}

// The current desktop's work area, as the manager tells it; empty when it does not.
RootArea WorkArea(Display* d, Window root) {
    RootArea area;
    const std::vector<long> current =
        LongsOf(d, root, XInternAtom(d, "_NET_CURRENT_DESKTOP", False), XA_CARDINAL, 1);
    // A desktop number beyond any manager's few is no number.
    const long desk = current.empty() || current[0] < 0 || current[0] > 255 ? 0 : current[0];
    // The property holds four numbers for each desktop in turn: desktop 2 needs 12 items and its
    // own start at index 8.
    const std::vector<long> areas =
        LongsOf(d, root, XInternAtom(d, "_NET_WORKAREA", False), XA_CARDINAL, 4 * (desk + 1));
    if (areas.size() < static_cast<size_t>(4 * (desk + 1))) return area;
    const long* a = &areas[static_cast<size_t>(4 * desk)];
    area = {static_cast<int>(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]),
            static_cast<int>(a[3])};
    return area;
}

// The frame the manager would put around a window of ours, asked for one
// never shown (_NET_REQUEST_FRAME_EXTENTS); none where no manager offers to
// tell, or it does not within a moment. Allegro's thread reads this
// connection's events, so the answer is looked for on the window itself.
void FrameExtents(Display* d, Window root, int& across, int& down) {
    across = down = 0;
    const Atom supported = XInternAtom(d, "_NET_SUPPORTED", False);
    const Atom request = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
    const Atom extents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
    const std::vector<long> offered = LongsOf(d, root, supported, XA_ATOM, 4096);
    if (std::find(offered.begin(), offered.end(), static_cast<long>(request)) == offered.end())
        return;
    // The probe is never mapped, so nothing appears on the screen.
    const Window probe = XCreateSimpleWindow(d, root, 0, 0, 100, 100, 0, 0, 0);
    XEvent msg = {};
    msg.xclient.type = ClientMessage;
    msg.xclient.window = probe;
    msg.xclient.message_type = request;
    msg.xclient.format = 32;
    XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &msg);
    XSync(d, False);
    std::vector<long> told;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    // The property is read before the clock is looked at, so an answer that is already there costs
    // no sleep. The lock is released only around the sleep, and is held again whenever the loop
    // ends.
    while ((told = LongsOf(d, probe, extents, XA_CARDINAL, 4)).size() < 4 &&
           std::chrono::steady_clock::now() < until) {
        XUNLOCK();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        XLOCK();
    }
    // Destroyed before the answer is judged, so that a timeout leaves no window behind either.
    XDestroyWindow(d, probe);
    if (told.size() < 4) return;
    // The four extents come as left, right, top, bottom: 1, 1, 28, 1 make 2 across and 29 down.
    across = static_cast<int>(told[0] + told[1]);
    down = static_cast<int>(told[2] + told[3]);
}

// Xft.dpi of the resources the desktop keeps on the root now; 0 when unset.
double ResourceDpi(Display* d, Window root) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is counted in 32-bit units, so up to 4 MiB of resources are read.
    if (XGetWindowProperty(d, root, XA_RESOURCE_MANAGER, 0, 1 << 20, False, XA_STRING, &type,
                           &format, &count, &after, &data) != Success ||
        type != XA_STRING || format != 8 || data == nullptr) {
        if (data != nullptr) XFree(data);
        return 0.0;
    }
    XrmInitialize();
    XrmDatabase db = XrmGetStringDatabase(reinterpret_cast<const char*>(data));
    XFree(data);
    if (db == nullptr) return 0.0;
    char* kind = nullptr;
    XrmValue value = {};
    double dpi = 0.0;
    // The value points into the database, so it is turned into a number before the database is
    // destroyed. Text that is no number gives 0, the same as unset.
    if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &kind, &value) && value.addr != nullptr)
        dpi = std::atof(value.addr);
    XrmDestroyDatabase(db);
    return dpi;
}

}  // namespace

// The display must be open, as it is used unchecked. Without RandR or any monitor listed, the
// whole screen stands in for the monitor.
RootArea MonitorHolding(int x, int y) {
    Display* d = _xwin.display;
    const Window root = RootWindow(d, _xwin.screen);
    RootArea monitor = {0, 0, DisplayWidth(d, _xwin.screen), DisplayHeight(d, _xwin.screen)};
    int event = 0, error = 0, count = 0;
    XRRMonitorInfo* monitors =
        XRRQueryExtension(d, &event, &error) ? XRRGetMonitors(d, root, True, &count) : nullptr;
    int chosen = -1;
    // First the monitor that contains the point, then the primary one, then the first listed. With
    // two 1920x1080 monitors side by side, 2000,500 picks the right one, while -1,-1 lies on
    // neither and falls to the primary.
    for (int pass = 0; pass < 3 && chosen < 0; ++pass)
        for (int i = 0; i < count && chosen < 0; ++i) {
            const XRRMonitorInfo& m = monitors[i];
            const RootArea area = {m.x, m.y, m.width, m.height};
            if ((pass == 0 && Contains(area, x, y)) || (pass == 1 && m.primary) || pass == 2)
                chosen = i;
        }
    if (chosen >= 0)
        monitor = {monitors[chosen].x, monitors[chosen].y, monitors[chosen].width,
                   monitors[chosen].height};
    if (monitors != nullptr) XRRFreeMonitors(monitors);
    return monitor;
}

bool PointerMonitor(RootArea& monitor) {
    Display* d = _xwin.display;
    if (d == nullptr) return false;
    XLOCK();
    Window root = None, child = None;
    int px = -1, py = -1, wx = 0, wy = 0;
    unsigned int buttons = 0;
    // The call fails when the pointer is on another screen, yet still fills in coordinates; -1,-1
    // keeps those from matching a monitor here.
    if (!XQueryPointer(d, RootWindow(d, _xwin.screen), &root, &child, &px, &py, &wx, &wy, &buttons))
        px = py = -1;
    monitor = MonitorHolding(px, py);
    XUNLOCK();
    return monitor.width > 0 && monitor.height > 0;
}

bool FramePlace(int& x, int& y) {
    Display* d = _xwin.display;
    if (d == nullptr || _xwin.window == None) return false;
    Window child = None;
    if (!XTranslateCoordinates(d, _xwin.window, RootWindow(d, _xwin.screen), 0, 0, &x, &y, &child))
        return false;
    const std::vector<long> frame =
        LongsOf(d, _xwin.window, XInternAtom(d, "_NET_FRAME_EXTENTS", False), XA_CARDINAL, 4);
    // The translated point is the corner of the window's inside. With left 1 and top 28, an inside
    // at 101,128 has its frame at 100,100. With no extents set, the inside's corner is the answer.
    if (frame.size() == 4) {
        x -= static_cast<int>(frame[0]);
        y -= static_cast<int>(frame[2]);
    }
    return true;
}

DesktopRoom RoomOn(const RootArea& monitor) {
    DesktopRoom room;
    room.monitorW = monitor.width;
    room.monitorH = monitor.height;
    Display* d = _xwin.display;
    if (d == nullptr) return room;
    XLOCK();
    const Window root = RootWindow(d, _xwin.screen);
    const RootArea work = WorkArea(d, root);
    if (work.width > 0 && work.height > 0) {
        // The manager's work area spans all monitors together, so only its part on this one
        // counts.
        const RootArea on = Intersect(work, monitor);
        room.workW = on.width;
        room.workH = on.height;
    }
    FrameExtents(d, root, room.frameW, room.frameH);
    room.scale = DesktopScale(std::getenv("GDK_SCALE"), std::getenv("QT_SCALE_FACTOR"),
                              ResourceDpi(d, root));
    XUNLOCK();
    return room;
}

namespace {

// Waits, the display unlocked meanwhile, until done holds or a second has gone.
template <typename Done>
void AwaitWithLock(Done done) {
    // The condition runs with the lock held, and is tested once before any sleep. Callers aren't
    // told of a timeout and carry on regardless.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!done() && std::chrono::steady_clock::now() < until) {
        XUNLOCK();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        XLOCK();
    }
}

// Whether the manager has let go of w: no longer shown, its parent the root,
// and no state of a managed window left on it.
bool Withdrawn(Display* d, Window w, Window root) {
    XWindowAttributes a = {};
    // A window that can't be queried counts as let go, or the wait would run its full second for
    // nothing.
    if (XGetWindowAttributes(d, w, &a) == 0) return true;
    Window rootBack = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(d, w, &rootBack, &parent, &children, &count) == 0) return true;
    if (children != nullptr) XFree(children);
    // The property's type is the same atom as its name. Its first item is the state, where 0 means
    // withdrawn.
    const Atom state = XInternAtom(d, "WM_STATE", False);
    const std::vector<long> held = LongsOf(d, w, state, state, 1);
    return a.map_state == IsUnmapped && parent == root && (held.empty() || held[0] == 0);
}

}  // namespace

void MapWithHints(int minW, int minH, const RootArea* at) {
    Display* d = _xwin.display;
    const Window w = _xwin.window;
    if (d == nullptr || w == None) return;
    // Allocated before the lock is taken, so the early return has nothing to unlock.
    XSizeHints* size = XAllocSizeHints();
    if (size == nullptr) return;
    XLOCK();
    const Window root = RootWindow(d, _xwin.screen);
    // A manager reads the hints as a window is mapped, so the window is withdrawn, given its hints
    // and mapped again. Mapping before the manager has let go could get the new request mixed up
    // with the old withdrawal.
    XWithdrawWindow(d, w, _xwin.screen);
    XSync(d, False);
    AwaitWithLock([&] { return Withdrawn(d, w, root); });
    size->flags = PMinSize;
    size->min_width = minW;
    size->min_height = minH;
    if (at != nullptr) {
        // These flags say the user chose the place and size, which managers tend to respect over
        // their own placement. With at null, the place is left to the manager.
        size->flags |= USPosition | USSize;
        size->x = at->x;
        size->y = at->y;
        size->width = at->width;
        size->height = at->height;
        XMoveResizeWindow(d, w, at->x, at->y, static_cast<unsigned>(at->width),
                          static_cast<unsigned>(at->height));
    }
    XSetWMNormalHints(d, w, size);
    if (XWMHints* hints = XGetWMHints(d, w)) {
        hints->flags &= ~WindowGroupHint;
        hints->window_group = None;
        XSetWMHints(d, w, hints);
        XFree(hints);
    }
    XMapWindow(d, w);
    XSync(d, False);
    // Viewable means that the window and its ancestors, a manager's frame included, are mapped. A
    // failed query ends the wait too.
    AwaitWithLock([&] {
        XWindowAttributes a = {};
        return XGetWindowAttributes(d, w, &a) == 0 || a.map_state == IsViewable;
    });
    XUNLOCK();
    XFree(size);
}

}  // namespace backend
}  // namespace ol
