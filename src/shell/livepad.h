#pragma once
// The gamepad in live play: its part of the frame's input, and its rumble
// when the ship is hit or destroyed. Frames fed from elsewhere (a replayed
// demo, a bot) never read the pad and never shake it.
#include <optional>

#include "platform/pads.h"
#include "world/world.h"

// Starts reading pads; without them (none, or no pad support) nothing changes.
void StartLivePad();
// Forgets the pad's aim and the ship last seen: a run starts afresh.
void ResetLivePad();
// One input step's look at the pad.
struct LivePadPart {
    InputSnapshot input;                    // fromDesk with the pad's part added
    std::optional<platform::PadState> pad;  // the pad as this frame takes it; none without one
    bool lost = false;  // the pad that played was pulled out since the last step
};
// fromDesk with the playing pad's part added. A window without the focus
// takes nothing from the pad (no steering, fire, pause or quit), and a Back
// held then starts counting afresh once the focus is back.
LivePadPart AddLivePad(const InputSnapshot& fromDesk, bool focused);
// A pad plays and was used after the keyboard and mouse were: the pause
// screen names its buttons.
bool LivePadInHand();
// After the think passes: a jolt when the ship was hit or destroyed this
// frame, if the frame's input came from the pad; paused frames stop any.
void RumbleOnShipHarm();
// Stops any rumble at once.
void StopLiveRumble();
// Stops the rumble and lets go of the pads.
void StopLivePad();
