#include "demo/progress.h"

#include <algorithm>
#include <cmath>

namespace {

// The pace is measured from this far into the work, past start-up...
constexpr double kSettleFrom = 0.5;
// ...over at least this long,
constexpr double kMeasureFor = 1.0;
// and shown once two estimates agree within this share (or a second).
constexpr double kAgreement = 0.2;

}  // namespace

void TimeLeft::Sample(double seconds, long done) {
    if (!based) {
        if (seconds < kSettleFrom || done <= 0) return;
        based = true;
        baseSeconds = seconds;
        baseDone = done;
        return;
    }
    const double spent = seconds - baseSeconds;
    const long made = done - baseDone;
    if (spent < kMeasureFor || made <= 0) return;
    const double estimate = spent * static_cast<double>(total - done) / static_cast<double>(made);
    if (!settled && lastEstimate >= 0.0) {
        // The last estimate, less the time since, against this one.
        const double expected = lastEstimate - (seconds - lastSeconds);
        settled = std::fabs(estimate - expected) <= std::max(1.0, kAgreement * estimate);
    }
    lastSeconds = seconds;
    lastEstimate = estimate;
    left = std::lround(estimate);
}
