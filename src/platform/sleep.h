#pragma once
// Sleeping to a moment on the steady clock, to within a millisecond or so:
// one implementation per system (Windows' default timer ticks every 15.6 ms,
// longer than a frame at 85 a second).
#include <chrono>

namespace platform {

void SleepUntil(std::chrono::steady_clock::time_point when);

}  // namespace platform
