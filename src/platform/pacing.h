#pragma once
// How a player's loop keeps its pace: the driver's synchronised swaps where it
// has them, otherwise sleeping to the display's rate; and how a paused loop
// rests.
#include <string>

namespace platform {

// Chooses the pacing for the screen just opened: none of our own where the
// driver synchronises swaps to the display, else sleeping to refreshRate
// frames a second (kRuleFrameRate where it is 0, unknown).
void StartPacing(bool swapsSynced, int refreshRate);
// What StartPacing chose, in words for the player's notes.
std::string PacingInWords();
// Called once a frame has been shown: sleeps until the next frame is due,
// where frames are paced by sleeping. A loop that fell behind by more than a
// frame (a stall, a pause) starts afresh instead of hurrying to catch up.
void PaceFrame();
// Called by a paused loop between two input checks: sleeps until a key or
// button goes down or up (xinput.h), anything else the X server tells but no
// sooner than a frame after the last rest, or a short while at most. The next
// PaceFrame starts afresh.
void RestWhilePaused();

}  // namespace platform
