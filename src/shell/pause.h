#pragma once
// The pause: which frames are paused, and how a paused frame looks.
#include <optional>
#include <string>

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
    bool focusNew = false;   // the window took the focus a moment ago: a click now took it
};

// The ask of the keyboard and mouse (desk) and of the pad, when one plays for
// this frame: P, Pause or Start toggle; a left click or the pad's confirm
// button resume. The pad's sticks, triggers and shoulders never do.
PauseAsk AskOf(const InputSnapshot& desk, const std::optional<platform::PadState>& pad,
               bool focusLost, bool focusNew = false);

// Whether the frame is paused. A press of a toggle toggles it; losing the
// window's focus pauses (regaining it does not resume); a press of resume
// resumes, but not one that begins as the window takes the focus: that
// click was for the focus.
bool NextPaused(const PauseAsk& ask, PauseLatch& latch);

// Whose pause is shown, and so what the pause screen invites to do.
enum class PauseInvite {
    Replay,      // a demo replayed: its pauses end by themselves
    Keys,        // a player at the keyboard and mouse
    KeysAndPad,  // a player with a pad as well
};

// The pause screen's second line, the pause key named pauseKey.
const std::string& PauseKeysLine(PauseInvite invite, const std::string& pauseKey = "P");
// Where the pause screen's two lines are centred, in screen pixels from the
// top: in the upper quarter of the view while the ship is in its lower half,
// else in the lower quarter, so the lines never cover the ship.
int PauseLinesMiddle(bool shipThere, float shipScreenY, int screenH);

// Over the world drawn this frame: the world dimmed, "Paused" and what
// resumes, in screen pixels, clear of the ship.
void DrawPauseScreen(PauseInvite invite);
