#pragma once
// The pause: which frames are paused, and how a paused frame looks.
#include <optional>

#include "platform/pads.h"
#include "world/world.h"

// What deciding the pause keeps between frames.
struct PauseLatch {
    bool paused = false;
    bool toggleHeld = false;  // the pause key was held last frame
    bool clickHeld = false;   // the left button was held last frame
};

// What one frame's input asks of the pause.
struct PauseAsk {
    bool toggle = false;     // the pause key or the pad's Start held
    bool resume = false;     // the left button or the pad's confirm button held
    bool focusLost = false;  // the window lost the focus, or the pad that played went
};

// The ask of the keyboard and mouse (desk) and of the pad, when one plays for
// this frame: P, Pause or Start toggle; a left click or the pad's confirm
// button resume. The pad's sticks, triggers and shoulders never do.
PauseAsk AskOf(const InputSnapshot& desk, const std::optional<PadState>& pad, bool focusLost);

// Whether the frame is paused. A press of a toggle toggles it; losing the
// window's focus pauses (regaining it does not resume); a press of resume
// resumes.
bool NextPaused(const PauseAsk& ask, PauseLatch& latch);

// Over the world drawn this frame: the world dimmed, "Paused" and the keys
// that resume, in screen pixels.
void DrawPauseScreen();
