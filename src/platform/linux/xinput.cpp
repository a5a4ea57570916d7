// Xlib's names clash with Allegro's, so Allegro's X header comes after its own.
#include <allegro.h>
#include <xalleg.h>
#include <poll.h>
#include <sys/eventfd.h>

#include <cerrno>
#include <thread>

#include "platform/xinput.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Counts the presses told since the last TakeDeliveredInput. Kept for the
// process's life: Allegro's input thread may tell of a key until it ends.
int PressCount() {
    static const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return fd;
}

// Whether a press was told since the count was last taken; takes it.
bool TakePresses() {
    eventfd_t count = 0;
    return PressCount() >= 0 && eventfd_read(PressCount(), &count) == 0 && count > 0;
}

// Allegro's handler takes at most 50 events a call, leaving the rest of a
// burst in Xlib's queue; a frame takes a few calls' worth at most.
constexpr int kMostHandlerCalls = 8;

// With how, XEventsQueued's QueuedAlready (in Xlib's queue) or
// QueuedAfterReading (also what the connection holds, read without waiting).
bool EventsQueued(Display* d, int how = QueuedAlready) {
    XLOCK();
    const bool queued = XEventsQueued(d, how) > 0;
    XUNLOCK();
    return queued;
}

// Allegro's handler takes Allegro's lock, as its input thread does, and syncs
// with the server first: a round trip, made only when events have come.
void HandleDelivered(Display* d) {
    for (int i = 0; i < kMostHandlerCalls && EventsQueued(d, QueuedAfterReading); ++i)
        _xwin_handle_input();
}

int MillisecondsUntil(Clock::time_point until) {
    const auto left = until - Clock::now();
    if (left <= Clock::duration::zero()) return 0;
    // Rounded up: poll must not wake just before the time and spin.
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

}  // namespace

// The presses handled here are read by the caller's input step: only those
// after it are left to wake a wait.
void TakeDeliveredInput() {
    if (Display* d = _xwin.display) HandleDelivered(d);
    TakePresses();
}

Woken WaitForInput(Clock::time_point latest, Clock::time_point othersFrom) {
    Display* d = _xwin.display;
    bool other = false;
    for (;;) {
        if (TakePresses()) return Woken::Press;
        const Clock::time_point until = other && othersFrom < latest ? othersFrom : latest;
        if (Clock::now() >= until) return other ? Woken::Other : Woken::Time;
        if (d == nullptr) {
            std::this_thread::sleep_until(until);
            continue;
        }
        // What an earlier read left in Xlib's queue is on no socket to wake on.
        if (EventsQueued(d)) {
            HandleDelivered(d);
            other = true;
            continue;
        }
        pollfd watched[2] = {{ConnectionNumber(d), POLLIN, 0}, {PressCount(), POLLIN, 0}};
        const int ready = poll(watched, 2, MillisecondsUntil(until));
        if (ready < 0 && errno != EINTR) return other ? Woken::Other : Woken::Time;
        if (ready <= 0) continue;
        // The connection also carries the replies to Allegro's own thread, which
        // reads them under its lock: what is left to read after it is events.
        // A connection gone is the lost display's handler's to tell, as Xlib
        // reads it.
        if (watched[0].revents != 0 && EventsQueued(d, QueuedAfterReading)) {
            HandleDelivered(d);
            other = true;
        }
        if ((watched[0].revents | watched[1].revents) & POLLNVAL)
            return other ? Woken::Other : Woken::Time;
    }
}

void TellOfPress() {
    if (PressCount() >= 0) eventfd_write(PressCount(), 1);
}

}  // namespace platform
