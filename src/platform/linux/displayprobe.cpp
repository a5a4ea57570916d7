/*
 * Forks a child that tries XOpenDisplay with its standard error on a pipe, while the parent waits
 * at the other end with a deadline. The child's words come through the pipe and its verdict
 * through its exit status, and ProbeDisplay turns the two into one answer. The end of the pipe's
 * data is the cue to reap the child; on an earlier return Child's destructor kills it instead.
 */
#include "platform/displayprobe.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// In the child: Xlib (its XCB, in fact) writes a refusal's reason to
// standard error, which is the pipe here.
constexpr int kConnected = 0, kNotConnected = 1, kNoDescriptors = 3, kNoMemory = 4;

[[noreturn]] void Connect(int said) {
    dup2(said, STDERR_FILENO);
    // Cleared so that a value left from before the fork is not taken for a shortage.
    errno = 0;
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy != nullptr) _exit(kConnected);
    _exit(errno == EMFILE || errno == ENFILE ? kNoDescriptors
          : errno == ENOMEM                  ? kNoMemory
                                             : kNotConnected);
}

// A shortage that keeps the probe itself from being made, or false.
bool Shortage(int error, DisplayProbe& probe) {
    if (error == EMFILE || error == ENFILE)
        probe.reason = "too many open files";
    else if (error == ENOMEM || error == EAGAIN)
        probe.reason = "out of memory";
    else
        return false;
    probe.answer = DisplayAnswer::Short;
    return true;
}

// Closes the pipe's end and ends the child on every path.
struct Child {
    pid_t pid = -1;
    int heard = -1;
    int status = -1;
    ~Child() {
        if (heard >= 0) close(heard);
        // kill with 0 or -1 would signal a whole group or more, so a failed fork and a child
        // already reaped stop here.
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    void Reap() {
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        pid = -1;
    }
};

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

}  // namespace

DisplayProbe ProbeDisplay(std::chrono::milliseconds bound, const sigset_t& waitMask,
                          bool (*stopAsked)()) {
    DisplayProbe probe;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        Shortage(errno, probe);
        return probe;
    }
    Child child;
    child.pid = fork();
    if (child.pid == 0) Connect(ends[1]);
    // Saved at once, since close may change errno.
    const int forkError = errno;
    // If the parent kept this end open, read would never report the end of the data.
    close(ends[1]);
    child.heard = ends[0];
    if (child.pid < 0) {
        Shortage(forkError, probe);
        return probe;
    }
    // Fixed once, so that signals and output do not lengthen the wait.
    const Clock::time_point end = Clock::now() + bound;
    std::string said;
    for (;;) {
        if (stopAsked()) {
            probe.answer = DisplayAnswer::Stopped;
            return probe;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0) {
            probe.answer = DisplayAnswer::Silent;
            return probe;
        }
        const struct timespec wait = {static_cast<time_t>(left.count() / 1000),
                                      static_cast<long>(left.count() % 1000) * 1000000L};
        struct pollfd watch = {child.heard, POLLIN, 0};
        // Changes the mask and waits in one step, so a signal blocked until now that came after
        // the stopAsked check still interrupts the wait.
        const int ready = ppoll(&watch, 1, &wait, &waitMask);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return probe;
        if (ready == 0) continue;
        char buffer[256];
        const ssize_t n = read(child.heard, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Reading goes on past the cap so that the child cannot block on a full pipe; the text
        // reaches 1279 bytes at most, 1023 plus one buffer of 256.
        if (said.size() < 1024) said.append(buffer, static_cast<size_t>(n));
    }
    child.Reap();
    // A child ended by a signal counts as not connected.
    const int status = WIFEXITED(child.status) ? WEXITSTATUS(child.status) : kNotConnected;
    if (status == kNoDescriptors && Shortage(EMFILE, probe)) return probe;
    if (status == kNoMemory && Shortage(ENOMEM, probe)) return probe;
    const bool made = status == kConnected;
    probe.reason = Trimmed(said);
    probe.answer = made                   ? DisplayAnswer::Answered
                   : probe.reason.empty() ? DisplayAnswer::Unreachable
                                          : DisplayAnswer::Refused;
    return probe;
}

}  // namespace platform
