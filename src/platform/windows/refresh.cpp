#include "platform/refresh.h"

#include <allegro.h>
#include <winalleg.h>

namespace platform {

// The current mode of the monitor the game's window is on (or the primary
// one); 0 and 1 stand for the hardware's default, which says nothing.
int DisplayRefreshRate() {
    const HWND window = win_get_window();
    MONITORINFOEXW monitor{};
    monitor.cbSize = sizeof monitor;
    const HMONITOR on = MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY);
    const wchar_t* device = GetMonitorInfoW(on, &monitor) ? monitor.szDevice : nullptr;
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsW(device, ENUM_CURRENT_SETTINGS, &mode)) return 0;
    return mode.dmDisplayFrequency > 1 ? static_cast<int>(mode.dmDisplayFrequency) : 0;
}

}  // namespace platform
