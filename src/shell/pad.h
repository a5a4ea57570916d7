#pragma once
// A twin-stick gamepad as one more source of the frame's input snapshot: the
// left stick or d-pad steers like the direction keys, the right stick aims
// and, pushed firmly, fires; the right trigger or shoulder fires; Start
// toggles the pause and Back, held for a second, ends the run like Escape.
// And what the pad's rumble tells of the ship.
#include <optional>

#include "platform/pads.h"
#include "world/world.h"

// Where the pad's aim starts from: the ship's screen position (the screen's
// centre once the ship is gone); and the frame timer's clock.
struct PadScene {
    float shipX = 0.0f;
    float shipY = 0.0f;
    long nowMs = 0;  // milliseconds
};

// What the mapping keeps from frame to frame: whether the right stick owns
// the aim, its last direction, the mouse position last seen, and since when
// Back is held.
struct PadMemory {
    bool aiming = false;
    float aimX = 1.0f, aimY = 0.0f;  // unit vector
    bool mouseSeen = false;
    int mouseX = 0, mouseY = 0;
    bool backHeld = false;
    long backSinceMs = 0;
};

// Stick travel ignored around the centre, as a fraction of full travel.
constexpr float kPadDeadZone = 0.25f;
// Right-stick travel past which the stick also fires.
constexpr float kPadFireTravel = 0.75f;
// Trigger travel past which it fires.
constexpr float kPadTriggerTravel = 0.5f;
// How long Back is held before it ends the run: a thumb brushing it does not.
constexpr long kPadQuitHoldMs = 1000;
// Screen pixels from the ship to the aim point; far enough that whole-pixel
// rounding turns the aim by well under a degree.
constexpr float kPadAimReach = 160.0f;

// The snapshot with the pad's part added to what the keyboard and mouse gave
// (fromDesk). The mouse owns the aim until the right stick leaves its dead
// zone, and again as soon as the mouse moves.
InputSnapshot ApplyPad(const InputSnapshot& fromDesk, const platform::PadState& pad,
                       const PadScene& scene, PadMemory& memory);

// What the player used last: the keyboard and mouse (the desk), or the pad.
// A pause screen names the buttons of the one in hand.
enum class LastUsed { Desk, Pad };
// What the desk gave at the last step, so that a step can tell it was used.
struct DeskSeen {
    bool seen = false;
    int mouseX = 0, mouseY = 0;
};
// After one step: the pad when it was used (a button, the trigger, a stick
// out of its dead zone), else the desk when it was (a key or button held,
// the pointer moved since the last step), else as before. desk is the
// keyboard's and mouse's part alone; pad, the pad as the step takes it.
LastUsed NextLastUsed(LastUsed before, const InputSnapshot& desk,
                      const std::optional<platform::PadState>& pad, DeskSeen& seen);

// A shake of the pad: strength 0..1 for ms milliseconds.
struct Jolt {
    float strength = 0.0f;
    int ms = 0;
};
constexpr Jolt kHitJolt{0.5f, 150};
constexpr Jolt kDestroyedJolt{1.0f, 600};

// The ship as one look saw it; a destroyed ship has no health left.
struct ShipSeen {
    bool seen = false;  // false before the first look of a run
    float health = 0.0f;
};

// What the ship went through since the last look, now, if it calls for a
// jolt: hit (its health fell) or destroyed (its health ran out). last
// becomes now.
std::optional<Jolt> JoltFor(ShipSeen& last, const ShipSeen& now);
