// Times a key's way to the picture in a window on the X display: presses P
// through XTEST and waits, through DAMAGE, for the first picture the window
// shows whose brightness has fallen (pausing: the 60% black veil) or risen
// (resuming) by more than a quarter from the one shown before the press.
// Prints a line per press ("pause MS" or "resume MS") and then the medians.
//   key_latency WINDOW_ID [TRIALS]
// The window must take the keyboard's focus (no window manager, or one that
// lets a client set it); the pointer is moved off it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Watch {
    Display* d = nullptr;
    Window window = 0;
    int damageEvent = 0;
    Damage damage = 0;
    int x = 0, y = 0, w = 0, h = 0;  // the measured part of the window
    // Read through shared memory: a picture is judged in a fraction of a
    // millisecond, before the next one is told of.
    XShmSegmentInfo shm{};
    XImage* image = nullptr;
};

bool StartReading(Watch& watch, const XWindowAttributes& a) {
    if (!XShmQueryExtension(watch.d) || a.depth != 24) return false;
    watch.image =
        XShmCreateImage(watch.d, a.visual, a.depth, ZPixmap, nullptr, &watch.shm, watch.w, watch.h);
    if (watch.image == nullptr || watch.image->bits_per_pixel != 32) return false;
    watch.shm.shmid = shmget(IPC_PRIVATE, watch.image->bytes_per_line * watch.h, IPC_CREAT | 0600);
    if (watch.shm.shmid < 0) return false;
    watch.shm.shmaddr = watch.image->data = static_cast<char*>(shmat(watch.shm.shmid, nullptr, 0));
    shmctl(watch.shm.shmid, IPC_RMID, nullptr);
    watch.shm.readOnly = False;
    return watch.shm.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(watch.d, &watch.shm);
}

// The summed brightness of the measured part, every second pixel of every
// second row; 0 when it cannot be read.
double Brightness(const Watch& watch) {
    if (!XShmGetImage(watch.d, watch.window, watch.image, watch.x, watch.y, AllPlanes)) return 0.0;
    double sum = 0.0;
    for (int row = 0; row < watch.h; row += 2) {
        const auto* p = reinterpret_cast<const unsigned char*>(watch.image->data +
                                                               row * watch.image->bytes_per_line);
        for (int col = 0; col < watch.w; col += 2)
            sum += p[col * 4] + p[col * 4 + 1] + p[col * 4 + 2];
    }
    return sum;
}

// Forgets the damage told so far.
void Settle(const Watch& watch) {
    XSync(watch.d, False);
    XEvent e;
    while (XPending(watch.d) > 0) XNextEvent(watch.d, &e);
    XDamageSubtract(watch.d, watch.damage, None, None);
    XSync(watch.d, False);
}

// The next damage, or false after a second without any.
bool NextDamage(const Watch& watch) {
    const auto until = Clock::now() + std::chrono::seconds(1);
    for (;;) {
        while (XPending(watch.d) > 0) {
            XEvent e;
            XNextEvent(watch.d, &e);
            if (e.type == watch.damageEvent + XDamageNotify) {
                XDamageSubtract(watch.d, watch.damage, None, None);
                return true;
            }
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0) return false;
        pollfd p = {ConnectionNumber(watch.d), POLLIN, 0};
        poll(&p, 1, static_cast<int>(left.count()) + 1);
    }
}

// Presses P and returns the milliseconds until a picture whose brightness
// passes the test against the last one shown before it; -1 if none comes.
template <class Changed>
double TimePress(const Watch& watch, KeyCode p, Changed changed) {
    Settle(watch);
    const double before = Brightness(watch);
    Settle(watch);
    const Clock::time_point pressed = Clock::now();
    XTestFakeKeyEvent(watch.d, p, True, CurrentTime);
    XFlush(watch.d);
    double ms = -1.0;
    while (NextDamage(watch)) {
        const Clock::time_point shown = Clock::now();
        if (changed(Brightness(watch), before)) {
            ms = std::chrono::duration<double, std::milli>(shown - pressed).count();
            break;
        }
    }
    XTestFakeKeyEvent(watch.d, p, False, CurrentTime);
    XSync(watch.d, False);
    return ms;
}

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * (v.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: key_latency WINDOW_ID [TRIALS]\n");
        return 2;
    }
    Watch watch;
    watch.window = std::strtoul(argv[1], nullptr, 0);
    const int trials = argc > 2 ? std::atoi(argv[2]) : 40;
    watch.d = XOpenDisplay(nullptr);
    if (watch.d == nullptr) {
        std::fprintf(stderr, "key_latency: no X display\n");
        return 1;
    }
    int error = 0, major = 0, minor = 0, testEvent = 0;
    if (!XTestQueryExtension(watch.d, &testEvent, &error, &major, &minor) ||
        !XDamageQueryExtension(watch.d, &watch.damageEvent, &error)) {
        std::fprintf(stderr, "key_latency: the display has no XTEST or DAMAGE\n");
        return 1;
    }
    XWindowAttributes a{};
    if (!XGetWindowAttributes(watch.d, watch.window, &a)) {
        std::fprintf(stderr, "key_latency: no window %s\n", argv[1]);
        return 1;
    }
    // The middle of the window: the veil covers it, a HUD in the corners stays.
    watch.x = a.width / 8;
    watch.y = a.height / 6;
    watch.w = a.width - 2 * watch.x;
    watch.h = a.height - 2 * watch.y;
    if (!StartReading(watch, a)) {
        std::fprintf(stderr, "key_latency: the window cannot be read through MIT-SHM\n");
        return 1;
    }
    watch.damage = XDamageCreate(watch.d, watch.window, XDamageReportNonEmpty);
    XTestFakeMotionEvent(watch.d, -1, DisplayWidth(watch.d, DefaultScreen(watch.d)) - 1,
                         DisplayHeight(watch.d, DefaultScreen(watch.d)) - 1, CurrentTime);
    XSetInputFocus(watch.d, watch.window, RevertToParent, CurrentTime);
    XSync(watch.d, False);
    const KeyCode p = XKeysymToKeycode(watch.d, XK_p);

    // Presses fall at every moment of a frame: the waits between them are drawn
    // at random, the same draws for every program measured.
    std::mt19937 draws(45);
    std::uniform_int_distribution<int> jitter(0, 20);
    std::vector<double> pauses, resumes;
    for (int i = 0; i < trials; ++i) {
        const double pause =
            TimePress(watch, p, [](double now, double before) { return now < 0.75 * before; });
        if (pause < 0) {
            std::fprintf(stderr, "key_latency: no paused picture came\n");
            return 1;
        }
        // Long enough for a paused loop to be at rest.
        std::this_thread::sleep_for(std::chrono::milliseconds(150 + jitter(draws)));
        const double resume =
            TimePress(watch, p, [](double now, double before) { return now > before / 0.75; });
        if (resume < 0) {
            std::fprintf(stderr, "key_latency: no playing picture came\n");
            return 1;
        }
        std::printf("pause %.2f\nresume %.2f\n", pause, resume);
        pauses.push_back(pause);
        resumes.push_back(resume);
        // Played briefly: the ship is not left to its enemies for long.
        std::this_thread::sleep_for(std::chrono::milliseconds(40 + jitter(draws)));
    }
    std::printf(
        "median pause %.2f ms (90th percentile %.2f), resume %.2f ms (%.2f), %d presses each\n",
        Percentile(pauses, 0.5), Percentile(pauses, 0.9), Percentile(resumes, 0.5),
        Percentile(resumes, 0.9), trials);
    XDamageDestroy(watch.d, watch.damage);
    XShmDetach(watch.d, &watch.shm);
    XCloseDisplay(watch.d);
    shmdt(watch.shm.shmaddr);
    return 0;
}
