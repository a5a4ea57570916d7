#include "ol/core/System.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace ol {

std::string ExecutablePath(std::string& why) {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) {
        why = "cannot read /proc/self/exe";
        return "";
    }
    return std::string(buf, static_cast<size_t>(n));
}

std::string ProgramName() { return program_invocation_short_name; }

bool IsAbsolutePath(const std::string& name) { return !name.empty() && name[0] == '/'; }

// poll is the pause here because a signal handler may call it.
void PauseMilliseconds(int ms) { poll(nullptr, 0, ms); }

void WaitForTheEnd() {
    for (;;) pause();
}

}  // namespace ol
