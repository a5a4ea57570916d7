#include "platform/pacing.h"

#include <chrono>
#include <thread>

#include "platform/sleep.h"
#include "platform/xinput.h"
#include "world/rate.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// A pause wakes at once on a key or button; what the X server does not tell
// of (a pad, a signal's request) is looked at 50 times a second.
constexpr auto kPausedRest = std::chrono::milliseconds(20);

bool sleeping = false;
int rate = kRuleFrameRate;
bool rateKnown = false;
Clock::duration period{};
Clock::time_point due{};
// When the last paused rest ended.
Clock::time_point restEnded{};

}  // namespace

void StartPacing(bool swapsSynced, int refreshRate) {
    sleeping = !swapsSynced;
    rateKnown = refreshRate > 0;
    rate = rateKnown ? refreshRate : kRuleFrameRate;
    period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    // The clock's epoch serves as "no deadline yet": it lies so far back that the next PaceFrame
    // restarts from now without sleeping.
    due = Clock::time_point{};
}

std::string PacingInWords() {
    if (!sleeping) return "frames are paced by the display (the driver synchronises its swaps)";
    return "frames are paced by sleeping to " + std::to_string(rate) + " a second (" +
           (rateKnown ? "the display's rate" : "the display's rate is unknown") +
           "; the driver has no swap control)";
}

void PaceFrame() {
    if (!sleeping) return;
    const Clock::time_point now = Clock::now();
    due += period;
    if (now > due + period) {
        due = now;
        return;
    }
    if (now < due) SleepUntil(due);
}

// A moving pointer redraws a paused picture at most at the frame rate.
void RestWhilePaused() {
    WaitForInput(Clock::now() + kPausedRest, restEnded + period);
    restEnded = Clock::now();
    due = Clock::time_point{};
}

}  // namespace platform
