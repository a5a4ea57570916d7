/*
 * Blocks the stop signals for the calling thread while an object lives, so that threads started
 * meanwhile inherit the block.
 */
#include "platform/stopsignals.h"

#include <pthread.h>
#include <signal.h>

#include <cstring>
#include <initializer_list>

namespace platform {

StopSignalsHeldBack::StopSignalsHeldBack() {
    static_assert(sizeof(sigset_t) <= sizeof before, "room for the mask");
    sigset_t blocked, was;
    sigemptyset(&blocked);
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGTSTP}) sigaddset(&blocked, sig);
    pthread_sigmask(SIG_BLOCK, &blocked, &was);
    std::memcpy(before, &was, sizeof was);
}

StopSignalsHeldBack::~StopSignalsHeldBack() {
    sigset_t was;
    std::memcpy(&was, before, sizeof was);
    // Sets the saved mask whole instead of unblocking five signals: one blocked beforehand stays
    // blocked.
    pthread_sigmask(SIG_SETMASK, &was, nullptr);
}

}  // namespace platform
