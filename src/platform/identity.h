#pragma once
// Who the game's window is, told to the window manager and the desktop: its
// class (which ties it to the installed menu entry), its name, its process
// and machine, and its icon.
#include <string>
#include <vector>

namespace platform {

// Before the window is made: WM_CLASS's name and class for it. Takes effect
// on the windows opened after it.
void NameWindowClass(const char* resName, const char* resClass);

// Once the window is open, for the window drawn into: _NET_WM_NAME (UTF-8), _NET_WM_PID,
// WM_CLIENT_MACHINE and _NET_WM_ICON, the icon made of the PNG files given
// (one per size; a file that cannot be read is left out). Nothing happens
// without an X window.
void SetWindowIdentity(const std::string& title, const std::vector<std::string>& iconFiles);

// _NET_WM_ICON's data for the images: for each, its width, its height and its
// pixels as 0xAARRGGBB from the top row down, one to a long as Xlib wants
// 32-bit properties.
struct IconImage {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;  // width * height * 4 bytes
};
std::vector<long> IconProperty(const std::vector<IconImage>& images);

}  // namespace platform
