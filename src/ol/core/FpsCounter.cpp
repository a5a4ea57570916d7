#include "ol/core/FpsCounter.h"

#include <algorithm>
#include <chrono>

#include "ol/core/FpsWindow.h"

namespace ol {

// The window starts at 51 frames; after each measurement it halves (integer
// division, never below 11) when the rate moved outside 0.7x..1/0.7x of the
// previous one, otherwise doubles (never above 51): 51 -> 25 -> 12 -> 11 and
// back 11 -> 22 -> 44 -> 51.
int NextFpsWindow(int window, float previousRate, float newRate) {
    const bool jumped = newRate < 0.7f * previousRate || newRate > previousRate / 0.7f;
    return jumped ? std::max(kFpsMinWindow, window / 2) : std::min(kFpsMaxWindow, window * 2);
}

namespace {

long SteadyMilliseconds() {
    using namespace std::chrono;
    return static_cast<long>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

struct Counter {
    std::function<long()> clock = SteadyMilliseconds;
    float defaultFps = 85.0f;
    int window = kFpsMaxWindow;
    int frames = 0;
    long windowStart = 0;
    long lastFrame = 0;
    float fps = 0.0f;
    long measurements = 0;
};

Counter& State() {
    static Counter c;
    return c;
}

}  // namespace

namespace FpsCounter {

void Start(float defaultFps) {
    Counter& c = State();
    c.defaultFps = defaultFps;
    c.window = kFpsMaxWindow;
    c.frames = 0;
    c.fps = 0.0f;
    c.measurements = 0;
    c.windowStart = c.lastFrame = c.clock();
}

// The rate is frames started per elapsed millisecond over the window; a
// window that took no whole millisecond counts as one so the rate stays finite.
void NewFrameStarted() {
    Counter& c = State();
    const long now = c.clock();
    if (now - c.lastFrame > kStallMilliseconds) {
        c.frames = 0;
        c.windowStart = now;
    }
    c.lastFrame = now;
    if (++c.frames < c.window) return;
    const long elapsed = std::max(1L, now - c.windowStart);
    const float rate = c.frames * 1000.0f / static_cast<float>(elapsed);
    if (c.fps > 0.0f) c.window = NextFpsWindow(c.window, c.fps, rate);
    c.fps = rate;
    ++c.measurements;
    c.frames = 0;
    c.windowStart = now;
}

long Milliseconds() { return State().clock(); }

void SkipTime() {
    Counter& c = State();
    c.frames = 0;
    c.windowStart = c.lastFrame = c.clock();
}

float GetDeltaTime() {
    const Counter& c = State();
    return c.fps > 0.0f ? c.defaultFps / c.fps : 0.0f;
}

float GetFps() { return State().fps; }

int GetWindow() { return State().window; }

long GetMeasurements() { return State().measurements; }

void SetClock(std::function<long()> milliseconds) {
    State().clock =
        milliseconds ? std::move(milliseconds) : std::function<long()>(SteadyMilliseconds);
}

}  // namespace FpsCounter
}  // namespace ol
