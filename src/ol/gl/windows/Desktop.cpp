// The desktop through Win32, on the window Allegro made.
#include <allegro.h>
#include <winalleg.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "ol/gl/Desktop.h"
#include "ol/gl/DesktopFacts.h"

namespace ol {
namespace backend {

namespace {

std::atomic<bool> covering{false};
// The framed window's place before it covered its monitor.
RECT framedAt{};
bool framedAtKnown = false;
// Set on Allegro's window thread, read on the game's: the client area's size
// from its last WM_SIZE and whether the game has not seen it yet; the least
// client size the player may size it down to (0 for none).
std::atomic<int> heardW{0}, heardH{0};
std::atomic<bool> heardResize{false};
std::atomic<int> leastW{0}, leastH{0};

bool ClientSize(int& width, int& height) {
    const HWND window = win_get_window();
    RECT r;
    if (window == nullptr || !GetClientRect(window, &r)) return false;
    width = r.right - r.left;
    height = r.bottom - r.top;
    return width > 0 && height > 0;
}

// The monitor the window is on (the primary one without a window).
bool MonitorRect(RECT& r) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(MonitorFromWindow(win_get_window(), MONITOR_DEFAULTTOPRIMARY), &info))
        return false;
    r = info.rcMonitor;
    return true;
}

// The least window (frame included) around the least client area.
SIZE LeastWindow(HWND window) {
    RECT least{0, 0, leastW, leastH};
    AdjustWindowRectEx(&least, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
    return SIZE{least.right - least.left, least.bottom - least.top};
}

constexpr UINT kGrowToLeast = WM_APP + 0x51;

// A size the window manager gave below the least is taken, then grown to the
// least by a size of the game's own: Wine passes that one on to the manager,
// not a size its own default procedure clamped.
bool BelowLeast(HWND window, const WINDOWPOS& pos) {
    if ((pos.flags & SWP_NOSIZE) != 0) return false;
    const SIZE least = LeastWindow(window);
    if (pos.cx >= least.cx && pos.cy >= least.cy) return false;
    PostMessageW(window, kGrowToLeast, 0, 0);
    return true;
}

void GrowToLeast(HWND window) {
    RECT r;
    if (covering || !GetWindowRect(window, &r)) return;
    const SIZE least = LeastWindow(window);
    SetWindowPos(window, nullptr, 0, 0, std::max<LONG>(r.right - r.left, least.cx),
                 std::max<LONG>(r.bottom - r.top, least.cy),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Allegro's window procedure asks this first: 0 when the message is answered
// here, else Allegro's own handling follows.
int OnWindowMessage(HWND window, UINT message, WPARAM parameter, LPARAM data, int* result) {
    const bool sized = leastW > 0 && !covering;
    if (message == WM_GETMINMAXINFO && sized) {
        const SIZE least = LeastWindow(window);
        auto* info = reinterpret_cast<MINMAXINFO*>(data);
        info->ptMinTrackSize.x = least.cx;
        info->ptMinTrackSize.y = least.cy;
        *result = 0;
        return 0;
    }
    if (message == WM_WINDOWPOSCHANGING && sized &&
        BelowLeast(window, *reinterpret_cast<const WINDOWPOS*>(data))) {
        *result = 0;
        return 0;
    }
    if (message == kGrowToLeast) {
        GrowToLeast(window);
        *result = 0;
        return 0;
    }
    if (message == WM_SIZE && parameter != SIZE_MINIMIZED && LOWORD(data) > 0 && HIWORD(data) > 0) {
        heardW = LOWORD(data);
        heardH = HIWORD(data);
        heardResize = true;
    }
    return 1;
}

// Before allegro_exit (registered earlier, so run later) closes the window.
void ForgetWindowMessages() { win_set_msg_pre_proc(nullptr); }

void HearWindowMessages() {
    static const bool once = std::atexit(ForgetWindowMessages) == 0;
    (void)once;
    win_set_msg_pre_proc(OnWindowMessage);
}

}  // namespace

// Window handles hold 32 significant bits, 64-bit Windows too.
unsigned long GameWindowId() {
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(win_get_window()));
}

std::string ShownDisplayName() { return std::string(); }

bool DesktopSize(int& width, int& height) {
    RECT r;
    if (!MonitorRect(r)) return false;
    width = r.right - r.left;
    height = r.bottom - r.top;
    return width > 0 && height > 0;
}

void CoverOutput(int& width, int& height) {
    AskToCover(true, width, height);
    ClientSize(width, height);
}

bool WatchWindow(int& width, int& height) {
    HearWindowMessages();
    heardResize = false;
    return ClientSize(width, height);
}

// The size from the latest WM_SIZE since the last call.
bool WindowResized(int& width, int& height, bool& exposed) {
    exposed = false;
    if (!heardResize.exchange(false)) return false;
    width = heardW;
    height = heardH;
    exposed = true;
    return true;
}

void StopMouseWarping() {}

bool PointerInWindow(int width, int height, int& x, int& y) {
    POINT p;
    if (!GetCursorPos(&p) || !ScreenToClient(win_get_window(), &p)) return false;
    if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) return false;
    x = p.x;
    y = p.y;
    return true;
}

bool CoversOutput() { return covering; }

// A borderless window over the whole monitor, no mode switch; back to a
// framed window of width x height where it was before.
void AskToCover(bool on, int width, int height) {
    const HWND window = win_get_window();
    if (window == nullptr) return;
    if (on && !covering) framedAtKnown = GetWindowRect(window, &framedAt) != 0;
    covering = on;
    LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    if (on) {
        RECT r;
        if (!MonitorRect(r)) return;
        SetWindowLongPtrW(window, GWL_STYLE, (style & ~WS_OVERLAPPEDWINDOW) | WS_POPUP);
        SetWindowPos(window, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_FRAMECHANGED | SWP_SHOWWINDOW);
        return;
    }
    style = (style & ~WS_POPUP) | WS_OVERLAPPEDWINDOW;
    SetWindowLongPtrW(window, GWL_STYLE, style);
    RECT r{0, 0, width, height};
    AdjustWindowRect(&r, static_cast<DWORD>(style), FALSE);
    const UINT place = framedAtKnown ? 0 : SWP_NOMOVE;
    SetWindowPos(window, nullptr, framedAt.left, framedAt.top, r.right - r.left, r.bottom - r.top,
                 place | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
}

// A monitor as the desktop has it: where it stands, its size.
RootArea AreaOf(const RECT& r) {
    RootArea area;
    area.x = r.left;
    area.y = r.top;
    area.width = r.right - r.left;
    area.height = r.bottom - r.top;
    return area;
}

bool PointerMonitor(RootArea& monitor) {
    POINT p;
    if (!GetCursorPos(&p)) return false;
    monitor = MonitorHolding(p.x, p.y);
    return monitor.width > 0 && monitor.height > 0;
}

RootArea MonitorHolding(int x, int y) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    const HMONITOR on = MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST);
    return GetMonitorInfoW(on, &info) ? AreaOf(info.rcMonitor) : RootArea();
}

bool FramePlace(int& x, int& y) {
    RECT r;
    const HWND window = win_get_window();
    if (window == nullptr || !GetWindowRect(window, &r)) return false;
    x = r.left;
    y = r.top;
    return true;
}

// The monitor, its work area (without the task bar) and what a window's
// frame adds, at the desktop's scale of 1.
DesktopRoom RoomOn(const RootArea& monitor) {
    DesktopRoom room;
    room.monitorW = monitor.width;
    room.monitorH = monitor.height;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    const HMONITOR on =
        MonitorFromPoint(POINT{monitor.x + monitor.width / 2, monitor.y + monitor.height / 2},
                         MONITOR_DEFAULTTONEAREST);
    if (GetMonitorInfoW(on, &info)) {
        room.workW = info.rcWork.right - info.rcWork.left;
        room.workH = info.rcWork.bottom - info.rcWork.top;
    }
    RECT frame{0, 0, 0, 0};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    room.frameW = frame.right - frame.left;
    room.frameH = frame.bottom - frame.top;
    return room;
}

// The player and Windows may size the window down to a client area of
// minW x minH; at covers a full screen's monitor at once.
void MapWithHints(int minW, int minH, const RootArea* at) {
    const HWND window = win_get_window();
    RECT before;
    if (window == nullptr || !GetClientRect(window, &before)) return;
    leastW = minW;
    leastH = minH;
    HearWindowMessages();
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    SetWindowLongPtrW(window, GWL_STYLE, style | WS_THICKFRAME | WS_MAXIMIZEBOX);
    if (at != nullptr) {
        SetWindowLongPtrW(window, GWL_STYLE, (style & ~WS_OVERLAPPEDWINDOW) | WS_POPUP);
        SetWindowPos(window, HWND_TOP, at->x, at->y, at->width, at->height,
                     SWP_FRAMECHANGED | SWP_SHOWWINDOW);
        covering = true;
        return;
    }
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    // The new frame may take its room from the client area (as Wine's does):
    // the window grows by what the client area lost, which keeps its size.
    RECT outer, client;
    if (!GetWindowRect(window, &outer) || !GetClientRect(window, &client)) return;
    const int lostW = (before.right - before.left) - (client.right - client.left);
    const int lostH = (before.bottom - before.top) - (client.bottom - client.top);
    if (lostW == 0 && lostH == 0) return;
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left + lostW,
                 outer.bottom - outer.top + lostH, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace backend
}  // namespace ol
