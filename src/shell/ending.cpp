#include "shell/ending.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "ol/ol.h"
#include "world/world.h"

namespace {

std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler stores to atomics");

// Only lock-free stores: the frame under way finishes and the loop ends.
void OnStopSignal(int) {
    stopRequested = true;
    Game = false;
}

void SayDisplayLost() {
    static const char line[] = "quorvane: lost the connection to the X display\n";
    const ssize_t written = write(STDERR_FILENO, line, sizeof line - 1);
    (void)written;
}

void CatchStopSignals() {
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

}  // namespace

void PrepareForOutsideEnds() {
    ol::Setup::SetDisplayLostAction(SayDisplayLost);
    CatchStopSignals();
    // Threads Allegro starts inherit the mask, so they never take these
    // signals; the main thread takes them once Allegro is up.
    const sigset_t set = StopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void TakeOverStopSignals() {
    CatchStopSignals();
    const sigset_t set = StopSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

bool StopRequested() { return stopRequested; }
