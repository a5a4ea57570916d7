#pragma once
#include <functional>

namespace ol {

// Measures the frame rate by counting started frames against a millisecond
// clock over an adaptive window of 11 to 51 frames. The first measurement
// spans 51 frames; after each later one the window halves (rounding down, at
// least 11) if the rate left 0.7x..1/0.7x of the previous measurement, and
// doubles (at most 51) otherwise: 51 -> 25 -> 12 -> 11, 11 -> 22 -> 44 -> 51.
namespace FpsCounter {
// A frame that starts more than this many milliseconds after the one before
// (a frozen X server, a process stopped and continued) drops the measurement
// under way as SkipTime does and starts the next one: no measured frame is
// longer, so GetDeltaTime never exceeds defaultFps * kStallMilliseconds / 1000.
constexpr long kStallMilliseconds = 10000;
// Resets the counter; defaultFps is the rate at which GetDeltaTime is 1.
void Start(float defaultFps);
void NewFrameStarted();
// Drops the frames and time of the measurement under way, keeping the rate
// last measured: time that must not count as frame time (a pause, a stalled
// loop) leaves no trace in the next measurement.
void SkipTime();
// defaultFps / measured rate; 0 before the first measurement.
float GetDeltaTime();
// The measured rate; 0 before the first measurement.
float GetFps();
// The counter's millisecond clock now.
long Milliseconds();
// Replaces the millisecond clock (tests drive it frame by frame); an empty
// function restores the kit's own 1 ms timer.
void SetClock(std::function<long()> milliseconds);
}  // namespace FpsCounter

}  // namespace ol
