#pragma once
// The pause: which frames are paused, and how a paused frame looks.
#include "world/world.h"

// What deciding the pause keeps between frames.
struct PauseLatch {
    bool paused = false;
    bool toggleHeld = false;  // the pause key was held last frame
    bool clickHeld = false;   // the left button was held last frame
};

// Whether the frame with this input is paused. A press of the pause key
// toggles it; losing the window's focus pauses (regaining it does not
// resume); a left click resumes.
bool NextPaused(const InputSnapshot& input, bool focusLost, PauseLatch& latch);

// Over the world drawn this frame: the world dimmed, "Paused" and the keys
// that resume, in screen pixels.
void DrawPauseScreen();
