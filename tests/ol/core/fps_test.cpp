// The frame counter driven by a test clock, frame by frame.
#include <gtest/gtest.h>

#include <vector>

#include "ol/core/FpsCounter.h"
#include "ol/core/FpsWindow.h"

namespace {

class FpsCounterTest : public ::testing::Test {
protected:
    void SetUp() override {
        now = 0;
        ol::FpsCounter::SetClock([this] { return now; });
        ol::FpsCounter::Start(85.0f);
    }
    void TearDown() override { ol::FpsCounter::SetClock({}); }

    // Starts n frames, msPerFrame apart; returns the rate seen after each.
    std::vector<float> Run(int n, long msPerFrame) {
        std::vector<float> seen;
        for (int i = 0; i < n; ++i) {
            now += msPerFrame;
            ol::FpsCounter::NewFrameStarted();
            seen.push_back(ol::FpsCounter::GetFps());
        }
        return seen;
    }

    // Runs frames until the next measurement; returns how many frames that
    // took (the window's length) or -1.
    int FramesToNextMeasurement(long msPerFrame, int limit = 200) {
        const long before = ol::FpsCounter::GetMeasurements();
        for (int i = 1; i <= limit; ++i) {
            now += msPerFrame;
            ol::FpsCounter::NewFrameStarted();
            if (ol::FpsCounter::GetMeasurements() != before) return i;
        }
        return -1;
    }

    long now = 0;
};

TEST_F(FpsCounterTest, ZeroUntilTheFirstMeasurementAfter51Frames) {
    EXPECT_EQ(ol::FpsCounter::GetFps(), 0.0f);
    EXPECT_EQ(ol::FpsCounter::GetDeltaTime(), 0.0f);
    const std::vector<float> seen = Run(51, 10);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(seen[i], 0.0f) << "frame " << i + 1;
    EXPECT_FLOAT_EQ(seen[50], 100.0f);
    EXPECT_FLOAT_EQ(ol::FpsCounter::GetDeltaTime(), 0.85f);
    EXPECT_EQ(ol::FpsCounter::GetWindow(), 51);
}

TEST_F(FpsCounterTest, ValuesHoldBetweenMeasurements) {
    Run(51, 10);
    const std::vector<float> seen = Run(50, 20);  // slower, but not yet measured
    for (float f : seen) EXPECT_FLOAT_EQ(f, 100.0f);
    EXPECT_FLOAT_EQ(ol::FpsCounter::GetDeltaTime(), 0.85f);
}

TEST_F(FpsCounterTest, DeltaIsTheDefaultRateOverTheMeasuredOne) {
    Run(51, 1000 / 85 + 1);  // 12 ms a frame: 83.33 fps
    EXPECT_NEAR(ol::FpsCounter::GetFps(), 1000.0f / 12, 1e-3);
    EXPECT_NEAR(ol::FpsCounter::GetDeltaTime(), 85.0f * 12 / 1000, 1e-5);
}

// 51 -> 25 -> 12 -> 11 on every jump of the rate beyond 0.7x / (1/0.7)x, and
// back 11 -> 22 -> 44 -> 51 while it stays steady.
TEST_F(FpsCounterTest, WindowHalvesOnJumpsAndDoublesWhileSteady) {
    Run(51, 10);
    ASSERT_FLOAT_EQ(ol::FpsCounter::GetFps(), 100.0f);
    struct Step {
        long msPerFrame;
        int frames;  // the window measured over
        float fps;
        int nextWindow;
    };
    const Step steps[] = {
        {10, 51, 100.0f, 51},                                              // steady at the cap
        {20, 51, 50.0f, 25},                                               // fell below 0.7x
        {10, 25, 100.0f, 12},                                              // rose above 1/0.7x
        {20, 12, 50.0f, 11},  {10, 11, 100.0f, 11},                        // never below 11
        {10, 11, 100.0f, 22}, {10, 22, 100.0f, 44}, {10, 44, 100.0f, 51},  // never above 51
        {10, 51, 100.0f, 51},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(FramesToNextMeasurement(s.msPerFrame), s.frames);
        EXPECT_FLOAT_EQ(ol::FpsCounter::GetFps(), s.fps);
        EXPECT_EQ(ol::FpsCounter::GetWindow(), s.nextWindow);
    }
}

TEST_F(FpsCounterTest, ChangesWithin70PercentKeepDoubling) {
    Run(51, 10);
    Run(51, 14);  // 100 -> 72.9 fps: not below 70
    EXPECT_NEAR(ol::FpsCounter::GetFps(), 1000.0f / 14, 1e-3);
    EXPECT_EQ(ol::FpsCounter::GetWindow(), 51);
}

TEST(FpsWindow, BoundaryRatesDoNotCountAsJumps) {
    EXPECT_EQ(ol::NextFpsWindow(25, 100.0f, 70.0f), 50);
    EXPECT_EQ(ol::NextFpsWindow(25, 100.0f, 69.9f), 12);
    EXPECT_EQ(ol::NextFpsWindow(25, 70.0f, 99.9f), 50);
    EXPECT_EQ(ol::NextFpsWindow(25, 70.0f, 100.1f), 12);
}

TEST_F(FpsCounterTest, AWindowWithinOneMillisecondGivesAFiniteRate) {
    Run(51, 0);
    EXPECT_FLOAT_EQ(ol::FpsCounter::GetFps(), 51000.0f);
}

TEST_F(FpsCounterTest, StartResets) {
    Run(51, 10);
    ol::FpsCounter::Start(85.0f);
    EXPECT_EQ(ol::FpsCounter::GetFps(), 0.0f);
    EXPECT_EQ(ol::FpsCounter::GetDeltaTime(), 0.0f);
    EXPECT_EQ(ol::FpsCounter::GetWindow(), 51);
    const std::vector<float> seen = Run(51, 20);
    EXPECT_EQ(seen[49], 0.0f);
    EXPECT_FLOAT_EQ(seen[50], 50.0f);
}

// A stall of five seconds between skipped frames leaves no trace: the rate
// holds, and the next measurement spans only frames started after the skip.
TEST_F(FpsCounterTest, SkippedTimeDoesNotCountInTheNextMeasurement) {
    Run(51, 10);
    Run(20, 10);
    now += 5000;
    ol::FpsCounter::SkipTime();
    EXPECT_FLOAT_EQ(ol::FpsCounter::GetFps(), 100.0f);
    const int window = ol::FpsCounter::GetWindow();
    EXPECT_EQ(FramesToNextMeasurement(10), window);
    EXPECT_FLOAT_EQ(ol::FpsCounter::GetFps(), 100.0f);
    EXPECT_FLOAT_EQ(ol::FpsCounter::GetDeltaTime(), 0.85f);
}

TEST(FpsCounterClock, OwnClockMeasuresRealTime) {
    ol::FpsCounter::SetClock({});
    ol::FpsCounter::Start(85.0f);
    for (int i = 0; i < 51; ++i) ol::FpsCounter::NewFrameStarted();
    EXPECT_GT(ol::FpsCounter::GetFps(), 0.0f);
}

}  // namespace
