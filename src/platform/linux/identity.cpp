// Xlib's names clash with Allegro's, so Allegro's X header comes after its own.
#include <allegro.h>
#include <xalleg.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "ol/core/Png.h"
#include "platform/identity.h"

namespace platform {

void NameWindowClass(const char* resName, const char* resClass) {
    xwin_set_window_name(resName, resClass);
}

// Puts the images one after another in a single run: a 2 by 1 image takes 4 longs, its width 2,
// its height 1 and two pixels. Each rgba must hold width * height * 4 bytes, as the loop counts by
// the dimensions and not by the vector's size.
std::vector<long> IconProperty(const std::vector<IconImage>& images) {
    std::vector<long> data;
    for (const IconImage& image : images) {
        data.push_back(image.width);
        data.push_back(image.height);
        const unsigned char* p = image.rgba.data();
        for (int i = 0; i < image.width * image.height; ++i, p += 4) {
            // Widened before the shift, since an alpha of 128 or more shifted by 24 would overflow
            // an int. Red 0x12, green 0x34, blue 0x56 and alpha 0xFF give 0xFF123456.
            const unsigned long argb = static_cast<unsigned long>(p[3]) << 24 |
                                       static_cast<unsigned long>(p[0]) << 16 |
                                       static_cast<unsigned long>(p[1]) << 8 | p[2];
            data.push_back(static_cast<long>(argb));
        }
    }
    return data;
}

namespace {

std::vector<IconImage> ReadIcons(const std::vector<std::string>& files) {
    std::vector<IconImage> images;
    for (const std::string& file : files) {
        ol::Image png;
        if (!ol::ReadPng(file, png)) continue;
        images.push_back({png.width, png.height, std::move(png.rgba)});
    }
    return images;
}

// Format 8 makes the length a count of bytes, not of characters.
void SetUtf8(Display* dpy, Window w, const char* property, const std::string& text) {
    XChangeProperty(dpy, w, XInternAtom(dpy, property, False),
                    XInternAtom(dpy, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()),
                    static_cast<int>(text.size()));
}

// With format 32 Xlib reads an array of long, even where long has 64 bits, and the length counts
// values rather than bytes.
void SetCardinals(Display* dpy, Window w, const char* property, const std::vector<long>& values) {
    XChangeProperty(dpy, w, XInternAtom(dpy, property, False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()),
                    static_cast<int>(values.size()));
}

void SetClientMachine(Display* dpy, Window w) {
    // Zeroed, and one byte longer than gethostname is told, so that a name cut short still ends in
    // a null.
    char host[HOST_NAME_MAX + 1] = {};
    if (gethostname(host, sizeof host - 1) != 0) return;
    char* list[] = {host};
    XTextProperty text;
    if (XStringListToTextProperty(list, 1, &text) == 0) return;
    XSetWMClientMachine(dpy, w, &text);
    XFree(text.value);
}

}  // namespace

void SetWindowIdentity(const std::string& title, const std::vector<std::string>& iconFiles) {
    // Read before taking Allegro's lock, which its input thread waits on.
    const std::vector<long> icon = IconProperty(ReadIcons(iconFiles));
    XLOCK();
    Display* dpy = _xwin.display;
    // AllegroGL's window, which the window manager is given.
    const Window w = _xwin.window;
    if (dpy != nullptr && w != None) {
        SetUtf8(dpy, w, "_NET_WM_NAME", title);
        SetUtf8(dpy, w, "_NET_WM_ICON_NAME", title);
        SetCardinals(dpy, w, "_NET_WM_PID", {static_cast<long>(getpid())});
        SetClientMachine(dpy, w);
        if (!icon.empty()) SetCardinals(dpy, w, "_NET_WM_ICON", icon);
        // Sends the requests still waiting in Xlib's buffer, as nothing later in this method does.
        XFlush(dpy);
    }
    XUNLOCK();
}

}  // namespace platform
