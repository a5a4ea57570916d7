#pragma once
// Gamepads by what their controls mean, through SDL's game controller layer:
// its database names the sticks, triggers and buttons of most pads, and a
// player adds others with SDL_GAMECONTROLLERCONFIG. The first pad connected
// plays; when it goes, the next one still connected takes over.
#include <chrono>
#include <optional>

namespace platform {

// One reading of a pad. Sticks run -1..1 with right and down positive.
struct PadState {
    float leftX = 0.0f, leftY = 0.0f;
    float rightX = 0.0f, rightY = 0.0f;
    float trigger = 0.0f;  // right trigger, 0 released .. 1 fully pressed
    bool padLeft = false, padRight = false, padUp = false, padDown = false;
    bool shoulder = false;  // right shoulder button
    bool start = false;
    bool back = false;
    bool confirm = false;  // the south face button: A, or a PlayStation pad's cross
};

// What one look at the pads found.
struct PadReading {
    std::optional<PadState> pad;  // the playing pad; none while no pad plays
    bool lost = false;            // the pad that played was pulled out since the last look
};

// Starts SDL's game controller layer alone (no window, sound or event loop),
// leaving the process's signals to the game. SDL's start asks the desktop's
// buses, which may keep it waiting without end, so it runs on a thread of its
// own and this waits for it a fraction of a second at most: pads join when it
// is up (said under -v when that is late), or never. False, with a note for
// -v, when SDL cannot: then there are no pads and every other call does
// nothing. A start still stuck at StopPads is abandoned to the process's end.
bool StartPads();
// Waits at most wait for a start under way to end; whether SDL's layer is up.
bool AwaitPads(std::chrono::milliseconds wait);
// Takes in what the pads did since the last call, picks up a pad connected
// meanwhile and lets go of one pulled out.
PadReading ReadPads();
// Shakes the playing pad at strength 0..1 for ms milliseconds, in place of
// any shaking under way; strength 0 stops it. Nothing happens on a pad
// without rumble.
void RumblePad(float strength, int ms);
// Stops any rumble, lets go of the pad and shuts SDL's layer down.
void StopPads();

}  // namespace platform
