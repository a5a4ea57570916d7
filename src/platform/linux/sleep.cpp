/*
 * Blocks the calling thread until a steady-clock time; a past time returns at once.
 */
#include "platform/sleep.h"

#include <thread>

namespace platform {

void SleepUntil(std::chrono::steady_clock::time_point when) { std::this_thread::sleep_until(when); }

}  // namespace platform
