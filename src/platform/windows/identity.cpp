#include "platform/identity.h"

#include <allegro.h>
#include <winalleg.h>

#include "ol/core/windows/Wide.h"

namespace platform {

// Windows ties a window to its program by the executable: there is no class
// name to give.
void NameWindowClass(const char*, const char*) {}

void SetWindowIdentity(const std::string& title, const std::vector<std::string>&) {
    const HWND window = win_get_window();
    std::wstring wide;
    if (window != nullptr && ol::Widen(title, wide)) SetWindowTextW(window, wide.c_str());
}

}  // namespace platform
