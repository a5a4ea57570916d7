#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "demo/demofile.h"
#include "shell/frame.h"

// Gives a demo's frames back in order. A frame asks for its Delta first and
// its input second; the input ends the frame's turn.
class ReplayFeed : public FrameFeed {
public:
    explicit ReplayFeed(const std::vector<DemoFrame>& frames) : frames(frames) {}
    float NextDelta(float) override { return frames[next].delta; }
    InputSnapshot NextInput() override { return frames[next++].input; }
    bool Done() const { return next >= frames.size(); }
    size_t Played() const { return next; }

private:
    const std::vector<DemoFrame>& frames;
    size_t next = 0;
};

// Passes on what its source gives (the clock and the platform when there is
// none) and writes every frame to a demo. When recording stops before the
// end, tell (if given) says why, once.
class RecordingFeed : public FrameFeed {
public:
    RecordingFeed(DemoWriter& writer, FrameFeed* source,
                  void (*tell)(const std::string& what) = nullptr)
        : writer(writer), source(source), tell(tell) {}
    float NextDelta(float measured) override;
    InputSnapshot NextInput() override;

private:
    DemoWriter& writer;
    FrameFeed* source;
    void (*tell)(const std::string& what);
    float delta = 0.0f;
};
