#pragma once
// The X server's input taken on the game thread. Allegro's own input thread
// looks at the connection only once per 10 ms; a frame takes what the server
// has already delivered as it reads its input, and a paused loop sleeps on the
// connection itself, so that a key wakes it at once.
#include <chrono>

namespace platform {

// Hands every event the X server has delivered so far to Allegro's handlers,
// on the calling thread and under Allegro's lock: a key pressed and released
// before the call is latched (taps.h) when it returns. Also starts what
// WaitForInput waits for afresh. Without a display, does nothing.
void TakeDeliveredInput();

// What ended a WaitForInput.
enum class Woken {
    Press,  // a key or mouse button went down or up
    Other,  // anything else the server told (pointer motion, exposure, the window's size)
    Time,   // nothing before the latest time
};

// Sleeps until a key or mouse button goes down or up after the last
// TakeDeliveredInput, or until latest. Any other event the server delivers
// ends it too, but no earlier than othersFrom, so that a moving pointer is not
// answered faster than frames are shown. Events that arrive are handled as
// TakeDeliveredInput handles them.
Woken WaitForInput(std::chrono::steady_clock::time_point latest,
                   std::chrono::steady_clock::time_point othersFrom);

// Told by the keyboard's and mouse's callbacks, on whichever thread handles
// the event: a key or button went down or up. Never blocks.
void TellOfPress();

}  // namespace platform
