// X and GLX calls, in a file of their own because Xlib's names clash with
// Allegro's.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ol/core/Util.h"
#include "ol/gl/Backend.h"

namespace ol {
namespace backend {

// Allegro's X start-up crashes without a display, so look before it does. A
// busy server refuses connections for a moment (EAGAIN), so those are retried
// for up to about a second; a missing or dead display fails at once.
bool CheckDisplay() {
    const char* name = std::getenv("DISPLAY");
    for (int attempt = 1;; ++attempt) {
        errno = 0;
        if (Display* dpy = XOpenDisplay(nullptr)) {
            XCloseDisplay(dpy);
            return true;
        }
        const bool busy = errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        if (!busy || name == nullptr || attempt >= kConnectAttempts) break;
        PauseBeforeRetry(attempt);
    }
    Log(std::string("cannot open X display '") + (name ? name : "") + "' (is DISPLAY set?)");
    return false;
}

void PauseBeforeRetry(int attempt) { usleep(20000u * static_cast<unsigned>(attempt)); }

void* GlProc(const char* name) {
    return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

static bool HasExtension(const char* list, const char* name) {
    if (list == nullptr) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
        const bool startOk = p == list || p[-1] == ' ';
        const bool endOk = p[n] == ' ' || p[n] == '\0';
        if (startOk && endOk) return true;
    }
    return false;
}

// One swap per display refresh, through whichever extension the driver offers.
void RequestSwapSync() {
    Display* dpy = glXGetCurrentDisplay();
    GLXDrawable drawable = glXGetCurrentDrawable();
    if (dpy == nullptr) return;
    const char* ext = glXQueryExtensionsString(dpy, DefaultScreen(dpy));
    if (HasExtension(ext, "GLX_EXT_swap_control")) {
        using Fn = void (*)(Display*, GLXDrawable, int);
        if (auto fn = reinterpret_cast<Fn>(GlProc("glXSwapIntervalEXT"))) {
            fn(dpy, drawable, 1);
            return;
        }
    }
    if (HasExtension(ext, "GLX_MESA_swap_control")) {
        using Fn = int (*)(unsigned);
        if (auto fn = reinterpret_cast<Fn>(GlProc("glXSwapIntervalMESA"))) {
            fn(1);
            return;
        }
    }
    if (HasExtension(ext, "GLX_SGI_swap_control")) {
        using Fn = int (*)(int);
        if (auto fn = reinterpret_cast<Fn>(GlProc("glXSwapIntervalSGI"))) {
            fn(1);
            return;
        }
    }
    Log("the driver offers no swap control; frames are not synchronised to the display");
}

// The GL driver is a plug-in that libGL unloads at exit, before leak checkers
// run; their reports of its allocations then name no module and cannot be
// told from ours. Keeping it mapped to the end costs nothing.
void KeepDriverLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            if (name != nullptr && std::strstr(name, "_dri.so") != nullptr) {
                if (void* h = dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(h);
            }
            return 0;
        },
        nullptr);
}

}  // namespace backend
}  // namespace ol
