#pragma once
// The gamepad in live play: its part of the frame's input, and its rumble
// when the ship is hit or destroyed. Frames fed from elsewhere (a replayed
// demo, a bot) never read the pad and never shake it.
#include "world/world.h"

// Starts reading pads; without them (none, or no pad support) nothing changes.
void StartLivePad();
// Forgets the pad's aim and the ship last seen: a run starts afresh.
void ResetLivePad();
// fromDesk with the playing pad's part added. padLost: the pad that played
// was pulled out since the last step.
InputSnapshot AddLivePad(const InputSnapshot& fromDesk, bool& padLost);
// After the think passes: a jolt when the ship was hit or destroyed this
// frame, if the frame's input came from the pad; paused frames stop any.
void RumbleOnShipHarm();
// Stops any rumble at once.
void StopLiveRumble();
// Stops the rumble and lets go of the pads.
void StopLivePad();
