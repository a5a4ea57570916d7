#include "platform/sleep.h"

#include <windows.h>
// After windows.h.
#include <timeapi.h>

#include <thread>

namespace platform {

namespace {

// CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, which mingw-w64's headers lack.
constexpr DWORD kHighResolution = 0x00000002;

// A high-resolution waitable timer (Windows 10 1803 on) wakes within a
// millisecond; where there is none, the system's timer is asked to tick every
// millisecond for the process.
HANDLE Timer() {
    static const HANDLE timer = [] {
        HANDLE t = CreateWaitableTimerExW(nullptr, nullptr, kHighResolution, TIMER_ALL_ACCESS);
        if (t == nullptr) timeBeginPeriod(1);
        return t;
    }();
    return timer;
}

}  // namespace

void SleepUntil(std::chrono::steady_clock::time_point when) {
    const auto left = when - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return;
    const HANDLE timer = Timer();
    if (timer == nullptr) {
        std::this_thread::sleep_until(when);
        return;
    }
    // Relative, in 100-nanosecond steps.
    LARGE_INTEGER due;
    due.QuadPart = -std::chrono::duration_cast<std::chrono::nanoseconds>(left).count() / 100;
    if (SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE))
        WaitForSingleObject(timer, INFINITE);
    else
        std::this_thread::sleep_until(when);
}

}  // namespace platform
