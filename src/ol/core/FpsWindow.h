#pragma once

namespace ol {

constexpr int kFpsMinWindow = 11;
constexpr int kFpsMaxWindow = 51;

// The frame counter's next window size after a measurement of newRate that
// followed one of previousRate.
int NextFpsWindow(int window, float previousRate, float newRate);

namespace FpsCounter {
// The number of frames the current measurement spans.
int GetWindow();
// How many measurements have been made since Start.
long GetMeasurements();
}  // namespace FpsCounter

}  // namespace ol
