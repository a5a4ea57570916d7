// The desktop through Win32, on the window Allegro made.
#include <allegro.h>
#include <winalleg.h>

#include "ol/gl/Desktop.h"

namespace ol {
namespace backend {

namespace {

int watchedW = 0, watchedH = 0;
bool covering = false;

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
    if (!ClientSize(width, height)) return false;
    watchedW = width;
    watchedH = height;
    return true;
}

bool WindowResized(int& width, int& height, bool& exposed) {
    exposed = false;
    int w = 0, h = 0;
    if (!ClientSize(w, h) || (w == watchedW && h == watchedH)) return false;
    watchedW = width = w;
    watchedH = height = h;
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

void AllowResizing(int, int) {
    const HWND window = win_get_window();
    if (window == nullptr) return;
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    SetWindowLongPtrW(window, GWL_STYLE, style | WS_THICKFRAME | WS_MAXIMIZEBOX);
}

bool CoversOutput() { return covering; }

// A borderless window over the whole monitor, no mode switch; back to a
// framed window of width x height.
void AskToCover(bool on, int width, int height) {
    const HWND window = win_get_window();
    if (window == nullptr) return;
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
    SetWindowPos(window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
}

}  // namespace backend
}  // namespace ol
