// X and GLX calls, in a file of their own because Xlib's names clash with
// Allegro's.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <link.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ol/core/Util.h"
#include "ol/gl/Backend.h"

namespace ol {
namespace backend {

namespace {

std::atomic<void (*)()> displayLostAction{nullptr};

// A connection of our own that nothing reads: when the server goes, the
// kernel hangs it up, which a fault handler can see without Xlib.
std::atomic<int> watchFd{-1};

// Xlib's own handler calls exit() from whichever thread noticed, so atexit
// code and destructors run under the other threads' feet, and Allegro's exit
// waits on locks those threads hold. None of it is needed to end: the partial
// file goes, the owner says why, and the process ends here.
[[noreturn]] void EndForLostDisplay() {
    // Several threads may notice at once: the first says so, and whichever
    // gets there ends the process, the partial file gone. The writer of that
    // file may be the one waiting here, so none waits for good.
    static std::atomic<bool> saying{false}, said{false};
    if (!saying.exchange(true)) {
        if (void (*action)() = displayLostAction.load()) {
            action();
        } else {
            static const char line[] = "ol: lost the connection to the X display\n";
            const ssize_t written = write(STDERR_FILENO, line, sizeof line - 1);
            (void)written;
        }
        said = true;
    } else {
        for (int i = 0; !said && i < 2000; ++i) poll(nullptr, 0, 1);
    }
    EndPartialFiles();
    _exit(1);
}

int OnDisplayLost(Display*) { EndForLostDisplay(); }

// The server closes its connections one after the other as it dies, so the
// one that faulted may go a moment before ours; a live server never hangs up.
bool ServerGone(int waitMs) {
    const int fd = watchFd.load();
    if (fd < 0) return false;
    pollfd p = {fd, POLLRDHUP, 0};
    int ready;
    while ((ready = poll(&p, 1, waitMs)) < 0 && errno == EINTR) {
    }
    return ready > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS};
struct sigaction faultBefore[sizeof kFaultSignals / sizeof kFaultSignals[0]];

// GL drivers talk to the server through XCB as well, and some of them
// dereference the empty reply a dead connection gives (Mesa inside glX set-up
// does), which Xlib never hears of. Such a fault with the server gone is the
// lost display; any other is a real crash and goes on to the handler that was
// there before, to crash as loudly as it would have.
void OnFault(int sig, siginfo_t* info, void*) {
    if (ServerGone(300)) EndForLostDisplay();
    for (size_t i = 0; i < sizeof kFaultSignals / sizeof kFaultSignals[0]; ++i)
        if (kFaultSignals[i] == sig) sigaction(sig, &faultBefore[i], nullptr);
    // A fault the kernel raised comes back when the instruction runs again; a
    // sent one has to be sent again, and arrives once this handler returns.
    if (info == nullptr || info->si_code <= 0) raise(sig);
}

// Keeps the first connection that worked open for the watch above.
void KeepWatchConnection(Display* dpy) {
    int expected = -1;
    if (watchFd.compare_exchange_strong(expected, ConnectionNumber(dpy)))
        return;  // never closed: the watch lasts as long as the process
    XCloseDisplay(dpy);
}

}  // namespace

void EndIfDisplayLost() {
    if (ServerGone(300)) EndForLostDisplay();
}

void CatchLostDisplayFaults() {
    for (size_t i = 0; i < sizeof kFaultSignals / sizeof kFaultSignals[0]; ++i) {
        struct sigaction now = {};
        sigaction(kFaultSignals[i], nullptr, &now);
        if ((now.sa_flags & SA_SIGINFO) && now.sa_sigaction == OnFault) continue;
        struct sigaction action = {};
        action.sa_sigaction = OnFault;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigaction(kFaultSignals[i], &action, &faultBefore[i]);
    }
}

void SetDisplayLostAction(void (*action)()) { displayLostAction = action; }

// Allegro's X start-up crashes without a display, so look before it does. A
// busy server can refuse or drop a new connection for a moment in several
// ways (EAGAIN, a reset racing the connect, a half-made connection closed), so
// every failure is retried for about a second while DISPLAY names a display.
void CatchLostDisplay() {
    // Process-wide, so it covers Allegro's connection and GLX's as well.
    XSetIOErrorHandler(OnDisplayLost);
    // A write to a server that is gone must come back as an error that Xlib
    // turns into the handler above, not kill the process with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
}

bool CheckDisplay() {
    CatchLostDisplay();
    const char* name = std::getenv("DISPLAY");
    const bool named = name != nullptr && name[0] != '\0';
    for (int attempt = 1;; ++attempt) {
        if (Display* dpy = XOpenDisplay(nullptr)) {
            KeepWatchConnection(dpy);
            return true;
        }
        if (!named || attempt >= kConnectAttempts) break;
        PauseBeforeRetry(attempt);
    }
    if (named)
        Log(std::string("cannot open X display '") + name + "': no server answers there");
    else
        Log("cannot open an X display: DISPLAY is not set");
    return false;
}

void PauseBeforeRetry(int attempt) { usleep(20000u * static_cast<unsigned>(attempt)); }

void* GlProc(const char* name) {
    if (OffscreenLive()) return OffscreenProc(name);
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
bool RequestSwapSync() {
    Display* dpy = glXGetCurrentDisplay();
    GLXDrawable drawable = glXGetCurrentDrawable();
    if (dpy == nullptr) return false;
    const char* ext = glXQueryExtensionsString(dpy, DefaultScreen(dpy));
    if (HasExtension(ext, "GLX_EXT_swap_control")) {
        using Fn = void (*)(Display*, GLXDrawable, int);
        if (auto fn = reinterpret_cast<Fn>(GlProc("glXSwapIntervalEXT"))) {
            fn(dpy, drawable, 1);
            return true;
        }
    }
    if (HasExtension(ext, "GLX_MESA_swap_control")) {
        using Fn = int (*)(unsigned);
        if (auto fn = reinterpret_cast<Fn>(GlProc("glXSwapIntervalMESA"))) {
            fn(1);
            return true;
        }
    }
    if (HasExtension(ext, "GLX_SGI_swap_control")) {
        using Fn = int (*)(int);
        if (auto fn = reinterpret_cast<Fn>(GlProc("glXSwapIntervalSGI"))) {
            fn(1);
            return true;
        }
    }
    // A server gone in the middle of set-up answers no query.
    if (ext == nullptr) EndIfDisplayLost();
    Note("the driver offers no swap control; frames are not synchronised to the display");
    return false;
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
