#include "platform/process.h"

#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

namespace platform {

namespace {

constexpr long kMb = 1024L * 1024L;

// The address-space limit in megabytes, 0 when there is none.
long AddressSpaceLimitMb() {
    struct rlimit limit = {};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
    return std::max(1L, static_cast<long>(limit.rlim_cur / kMb));
}

}  // namespace

void KeepStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free number is fd itself, the ones below being open.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

namespace {

// In a child about to run another program (the bus's unixexec, a launcher):
// it starts as a program run from a shell would, whatever thread forked it.
void StartChildClean() {
    sigset_t none;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
    signal(SIGXFSZ, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
}

}  // namespace

void LetWritesFail() {
    signal(SIGXFSZ, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    static const bool registered = pthread_atfork(nullptr, nullptr, StartChildClean) == 0;
    (void)registered;
}

long FitToAddressSpace(long neededMb, long besideMb) {
    const long cores = std::max(1L, static_cast<long>(std::thread::hardware_concurrency()));
    const long limit = AddressSpaceLimitMb();
    if (limit == 0) return cores;
    // Each thread's own arena would reserve 64 MB of its own.
    mallopt(M_ARENA_MAX, 1);
    const long fit = std::clamp((limit - neededMb) / (kRasteriserThreadMb + besideMb), 0L, cores);
    const char* asked = std::getenv("LP_NUM_THREADS");
    if ((asked == nullptr || asked[0] == '\0') && fit < cores)
        setenv("LP_NUM_THREADS", std::to_string(fit).c_str(), 1);
    return fit;
}

std::string AddressSpaceShortfall(long neededMb, const std::string& what) {
    const long limit = AddressSpaceLimitMb();
    if (limit == 0 || limit >= neededMb) return "";
    return "the address-space limit (ulimit -v) of " + std::to_string(limit) +
           " MB is too small: " + what + " needs at least " + std::to_string(neededMb) + " MB";
}

}  // namespace platform
