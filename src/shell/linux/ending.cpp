#include "shell/ending.h"
#include "shell/linux/ending.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include "ol/core/Util.h"
#include "ol/ol.h"
#include "platform/displayprobe.h"
#include "shell/problems.h"
#include "world/world.h"

namespace {

std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler stores to atomics");

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
constexpr size_t kStopSignalCount = sizeof kStopSignals / sizeof kStopSignals[0];
// Which of them the process was started with ignored, found before anything
// of ours or Allegro's replaced the disposition.
bool startedIgnored[kStopSignalCount];
bool dispositionsKnown = false;

// SIGTSTP (Ctrl+Z) is taken at the next frame, so that the pad's motors
// stop before the process does.
std::atomic<bool> suspendRequested{false};
bool suspendStartedIgnored = false;

// A fixed buffer, so that the line is written without allocating.
char lostLine[96] = "quorvane: lost the connection to the X display\n";
std::atomic<const char* (*)()> lostStep{nullptr};

// The start watch's pipe while there is one.
std::atomic<int> watchTold{-1};
std::atomic<bool> watchEnded{false};

// Only lock-free stores and a write: the frame under way finishes and the
// loop ends.
void OnStopSignal(int) {
    stopRequested = true;
    Game = false;
    const int told = watchTold.load();
    if (told < 0) return;
    const ssize_t written = write(told, "s", 1);
    (void)written;
}

void OnSuspendSignal(int) { suspendRequested = true; }

// However the process was stopped (Ctrl+Z, SIGSTOP, a debugger), it goes on
// with this.
std::atomic<unsigned long> continuations{0};
static_assert(std::atomic<unsigned long>::is_always_lock_free, "the signal handler adds to it");
void OnContinue(int) { continuations.fetch_add(1); }

void SayDisplayLost() {
    const char* (*const step)() = lostStep.load();
    const char* more = step != nullptr ? step() : nullptr;
    // One write, so that the line is never split by another's output.
    char line[sizeof lostLine + 64];
    size_t length = std::strlen(lostLine) - 1;  // without its newline
    std::memcpy(line, lostLine, length);
    const size_t extra = more != nullptr ? std::strlen(more) : 0;
    if (extra > 0 && extra < sizeof line - length - 1) {
        std::memcpy(line + length, more, extra);
        length += extra;
    }
    line[length++] = '\n';
    const ssize_t written = write(STDERR_FILENO, line, length);
    (void)written;
}

void NoteStartingDispositions() {
    if (dispositionsKnown) return;
    dispositionsKnown = true;
    for (size_t i = 0; i < kStopSignalCount; ++i) {
        struct sigaction now = {};
        sigaction(kStopSignals[i], nullptr, &now);
        startedIgnored[i] = !(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_IGN;
    }
    struct sigaction now = {};
    sigaction(SIGTSTP, nullptr, &now);
    suspendStartedIgnored = !(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_IGN;
}

struct sigaction SuspendAction() {
    struct sigaction action = {};
    action.sa_handler = suspendStartedIgnored ? SIG_IGN : OnSuspendSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return action;
}

void CatchStopSignals() {
    for (size_t i = 0; i < kStopSignalCount; ++i) {
        struct sigaction action = {};
        action.sa_handler = startedIgnored[i] ? SIG_IGN : OnStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(kStopSignals[i], &action, nullptr);
    }
    const struct sigaction suspend = SuspendAction();
    sigaction(SIGTSTP, &suspend, nullptr);
    struct sigaction resume = {};
    resume.sa_handler = OnContinue;
    sigemptyset(&resume.sa_mask);
    resume.sa_flags = SA_RESTART;
    sigaction(SIGCONT, &resume, nullptr);
}

sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kStopSignals) sigaddset(&set, sig);
    sigaddset(&set, SIGTSTP);
    return set;
}

}  // namespace

void PrepareForOutsideEnds() {
    ol::Setup::SetDisplayLostAction(SayDisplayLost);
    NoteStartingDispositions();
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

sigset_t MaskTakingStopSignals() {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    for (int sig : kStopSignals) sigdelset(&mask, sig);
    return mask;
}

bool StopRequested() { return stopRequested; }

bool SuspendRequested() { return suspendRequested; }

bool ContinuedSince(unsigned long& seen) {
    const unsigned long now = continuations.load();
    const bool continued = now != seen;
    seen = now;
    return continued;
}

void SuspendNow() {
    suspendRequested = false;
    struct sigaction stop = {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, nullptr);
    // The whole process stops here, and goes on from here at SIGCONT.
    raise(SIGTSTP);
    const struct sigaction ours = SuspendAction();
    sigaction(SIGTSTP, &ours, nullptr);
}

void SetProgramName(const char* name) {
    static const char rest[] = ": lost the connection to the X display\n";
    if (std::strlen(name) + sizeof rest > sizeof lostLine) return;
    std::strcpy(lostLine, name);
    std::strcat(lostLine, rest);
}

void SetDisplayLostStep(const char* (*step)()) { lostStep = step; }

StartWatch::StartWatch(std::string line) : unanswered(std::move(line)) {
    watchEnded = false;
    sigset_t stops;
    sigemptyset(&stops);
    for (size_t i = 0; i < kStopSignalCount; ++i)
        if (!startedIgnored[i]) sigaddset(&stops, kStopSignals[i]);
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) return;
    held = signalfd(-1, &stops, SFD_CLOEXEC | SFD_NONBLOCK);
    if (held < 0) return;
    watchTold = wake[1];
    // The watch takes no signal but through its descriptor.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    try {
        thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

StartWatch::~StartWatch() {
    watchTold = -1;
    watchEnded = true;
    if (thread.joinable()) {
        const ssize_t written = write(wake[1], "e", 1);
        (void)written;
        thread.join();
    }
    for (int fd : {wake[0], wake[1], held})
        if (fd >= 0) close(fd);
}

void StartWatch::Run() {
    constexpr std::chrono::milliseconds kAsked{500};
    sigset_t all;
    sigfillset(&all);
    while (!watchEnded) {
        struct pollfd watched[2] = {{wake[0], POLLIN, 0}, {held, POLLIN, 0}};
        // Once a stop has come, the server is asked again at each half second.
        const int waited = poll(watched, 2, stopRequested ? static_cast<int>(kAsked.count()) : -1);
        if (waited < 0 && errno != EINTR) return;
        char drained[64];
        while (read(wake[0], drained, sizeof drained) > 0) {
        }
        struct signalfd_siginfo taken;
        while (read(held, &taken, sizeof taken) == sizeof taken)
            OnStopSignal(static_cast<int>(taken.ssi_signo));
        if (watchEnded || !stopRequested) continue;
        const platform::DisplayProbe probe =
            platform::ProbeDisplay(kAsked, all, [] { return watchEnded.load(); });
        if (probe.answer == platform::DisplayAnswer::Silent) EndUnanswered();
    }
}

void StartWatch::EndUnanswered() {
    const char* (*const step)() = lostStep.load();
    const char* more = step != nullptr ? step() : nullptr;
    Fail(unanswered + (more != nullptr ? more : ""));
    ol::EndPartialFiles();
    _exit(1);
}
