#pragma once
// Runs the game's real frame in this process without a window: the world of
// a demo header, frames fed by a demo, a bot or a script.
#include <allegro.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "demo/demofile.h"
#include "demo/feeds.h"
#include "shell/frame.h"
#include "shell/startup.h"
#include "world/world.h"

// Allegro without a display, for the frame's yield and keyboard calls.
inline void EnsureAllegro() {
    static const int installed = install_allegro(SYSTEM_NONE, &errno, atexit);
    (void)installed;
}

// A fresh run from the header's seed on a screen of its size, nothing opened.
inline void StartRun(const DemoHeader& header) {
    EnsureAllegro();
    ScreenW = header.width;
    ScreenH = header.height;
    RestartRun(header.seed);
}

// Runs up to frames frames of feed while the run lasts, calling after(n)
// once frame n (from 1) is over; returns the frames run.
template <class After>
long RunFrames(FrameFeed& feed, long frames, After after) {
    LoopState loop;
    loop.feed = &feed;
    long n = 0;
    while (Game && n < frames) {
        RunFrame(loop);
        after(++n);
    }
    return n;
}

inline long RunFrames(FrameFeed& feed, long frames) {
    return RunFrames(feed, frames, [](long) {});
}

// Replays frames on the run as it stands while it lasts, keeping look(loop)
// after each frame.
template <class Look>
auto StatesAfterEachFrame(const std::vector<DemoFrame>& frames, Look look) {
    ReplayFeed feed(frames);
    LoopState loop;
    loop.feed = &feed;
    std::vector<decltype(look(loop))> states;
    while (Game && !feed.Done()) {
        RunFrame(loop);
        states.push_back(look(loop));
    }
    return states;
}

// The same input and Delta on every frame.
class SteadyFeed : public FrameFeed {
public:
    SteadyFeed(float delta, const InputSnapshot& input) : delta(delta), input(input) {}
    float NextDelta(float) override { return delta; }
    InputSnapshot NextInput() override { return input; }

private:
    float delta;
    InputSnapshot input;
};
