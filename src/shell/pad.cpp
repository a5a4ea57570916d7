/*
 * Works out what a pad's state adds to the desk's input, which of the two was used last, and when
 * harm to the ship earns a jolt. It reads no device and no clock: the caller passes those in and
 * must keep the memory structs from frame to frame, because a held Back, a moved mouse and lost
 * health are found by comparing with them.
 */
#include "shell/pad.h"

#include <cmath>

namespace {

// Sin of 22.5 degrees: a stick within 22.5 degrees of an axis holds only
// that axis's direction, between them both (eight ways).
constexpr float kDiagonal = 0.38268343f;

float Travel(float x, float y) { return std::sqrt(x * x + y * y); }

unsigned StickKeys(float x, float y) {
    const float travel = Travel(x, y);
    if (travel < kPadDeadZone) return 0;
    unsigned keys = 0;
    // The threshold grows with travel, so past the dead zone only direction counts. At 0.6, 0.2
    // the travel is about 0.63 and the threshold 0.24, giving right alone; at 0.5, 0.4 they are
    // 0.64 and 0.245, giving right and down.
    if (x < -kDiagonal * travel) keys |= IK_LEFT;
    if (x > kDiagonal * travel) keys |= IK_RIGHT;
    if (y < -kDiagonal * travel) keys |= IK_UP;
    if (y > kDiagonal * travel) keys |= IK_DOWN;
    return keys;
}

unsigned PadKeys(const platform::PadState& pad) {
    unsigned keys = StickKeys(pad.leftX, pad.leftY);
    if (pad.padLeft) keys |= IK_LEFT;
    if (pad.padRight) keys |= IK_RIGHT;
    if (pad.padUp) keys |= IK_UP;
    if (pad.padDown) keys |= IK_DOWN;
    if (pad.start) keys |= IK_PAUSE;
    return keys;
}

// Back ends the run once it has been held for kPadQuitHoldMs.
bool BackHeldToQuit(const platform::PadState& pad, const PadScene& scene, PadMemory& memory) {
    if (!pad.back) {
        memory.backHeld = false;
        return false;
    }
    // The time is noted only as the hold begins; noting it each frame would keep the elapsed time
    // at 0.
    if (!memory.backHeld) {
        memory.backHeld = true;
        memory.backSinceMs = scene.nowMs;
    }
    return scene.nowMs - memory.backSinceMs >= kPadQuitHoldMs;
}

// The mouse takes the aim back the moment it moves.
void FollowMouse(const InputSnapshot& desk, PadMemory& memory) {
    // Without mouseSeen the first look would compare with a position never read.
    const bool moved =
        memory.mouseSeen && (desk.mouseX != memory.mouseX || desk.mouseY != memory.mouseY);
    if (moved) memory.aiming = false;
    memory.mouseSeen = true;
    memory.mouseX = desk.mouseX;
    memory.mouseY = desk.mouseY;
}

void TakeAim(const platform::PadState& pad, PadMemory& memory) {
    const float travel = Travel(pad.rightX, pad.rightY);
    // A released stick keeps the last aim, as aiming stays set until the mouse moves.
    if (travel < kPadDeadZone) return;
    memory.aiming = true;
    // This leaves a direction of length 1: 0.3, 0.4 has travel 0.5 and becomes 0.6, 0.8.
    memory.aimX = pad.rightX / travel;
    memory.aimY = pad.rightY / travel;
}

bool Firing(const platform::PadState& pad) {
    return pad.shoulder || pad.trigger > kPadTriggerTravel ||
           Travel(pad.rightX, pad.rightY) > kPadFireTravel;
}

bool PadUsed(const platform::PadState& pad) {
    return pad.padLeft || pad.padRight || pad.padUp || pad.padDown || pad.shoulder || pad.start ||
           pad.back || pad.confirm || pad.trigger >= kPadDeadZone ||
           Travel(pad.leftX, pad.leftY) >= kPadDeadZone ||
           Travel(pad.rightX, pad.rightY) >= kPadDeadZone;
}

bool DeskUsed(const InputSnapshot& desk, DeskSeen& seen) {
    const bool moved = seen.seen && (desk.mouseX != seen.mouseX || desk.mouseY != seen.mouseY);
    seen.seen = true;
    seen.mouseX = desk.mouseX;
    seen.mouseY = desk.mouseY;
    return moved || desk.keys != 0 || desk.buttons != 0;
}

}  // namespace

LastUsed NextLastUsed(LastUsed before, const InputSnapshot& desk,
                      const std::optional<platform::PadState>& pad, DeskSeen& seen) {
    // Called even when the pad wins, since it also stores the pointer; otherwise old mouse
    // movement would count as new later.
    const bool deskUsed = DeskUsed(desk, seen);
    if (pad && PadUsed(*pad)) return LastUsed::Pad;
    return deskUsed ? LastUsed::Desk : before;
}

InputSnapshot ApplyPad(const InputSnapshot& fromDesk, const platform::PadState& pad,
                       const PadScene& scene, PadMemory& memory) {
    InputSnapshot input = fromDesk;
    input.keys |= PadKeys(pad);
    if (BackHeldToQuit(pad, scene, memory)) input.keys |= IK_ESC;
    // The mouse goes first, so when both move in one frame the stick sets aiming again and wins.
    FollowMouse(fromDesk, memory);
    TakeAim(pad, memory);
    if (memory.aiming) {
        input.mouseX = static_cast<int>(std::lround(scene.shipX + memory.aimX * kPadAimReach));
        input.mouseY = static_cast<int>(std::lround(scene.shipY + memory.aimY * kPadAimReach));
    }
    if (Firing(pad)) input.buttons |= 1;
    return input;
}

std::optional<Jolt> JoltFor(ShipSeen& last, const ShipSeen& now) {
    const bool wasAlive = last.seen && last.health > 0.0f;
    const bool fell = wasAlive && now.health < last.health;
    // Stored before the return so that healing raises the baseline: 50, 80, 60 jolts at the last
    // step.
    last = now;
    if (!fell) return std::nullopt;
    return now.health > 0.0f ? kHitJolt : kDestroyedJolt;
}
