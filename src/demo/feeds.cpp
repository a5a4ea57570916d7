/*
 * Keeps the Delta from NextDelta until NextInput joins it with the input into one recorded frame,
 * so NextDelta has to be called first.
 */
#include "demo/feeds.h"

#include "shell/input.h"

float RecordingFeed::NextDelta(float measured) {
    delta = source != nullptr ? source->NextDelta(measured) : measured;
    return delta;
}

InputSnapshot RecordingFeed::NextInput() {
    const InputSnapshot input = source != nullptr ? source->NextInput() : ReadLiveInput();
    DemoFrame frame;
    frame.delta = delta;
    frame.input = input;
    if (!writer.Add(frame) && tell != nullptr) tell(writer.Failure() + "; recording stops here");
    return input;
}
