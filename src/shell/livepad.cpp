#include "shell/livepad.h"

#include "platform/pads.h"
#include "player/player.h"
#include "shell/pad.h"

namespace {

PadMemory padMemory;
ShipSeen shipSeen;
// The pad was read for this frame's input: the frame is played, not replayed.
bool readThisFrame = false;

PadScene ShipOnScreen() {
    PadScene scene;
    scene.shipX = P1 != nullptr ? P1->x - CamX : ScreenW / 2.0f;
    scene.shipY = P1 != nullptr ? P1->y - CamY : ScreenH / 2.0f;
    return scene;
}

ShipSeen LookAtShip() {
    ShipSeen ship;
    ship.seen = true;
    ship.health = P1 != nullptr ? P1->health : 0.0f;
    return ship;
}

}  // namespace

void StartLivePad() { platform::StartPads(); }

void ResetLivePad() {
    padMemory = PadMemory();
    shipSeen = ShipSeen();
    readThisFrame = false;
    platform::RumblePad(0.0f, 0);
}

InputSnapshot AddLivePad(const InputSnapshot& fromDesk, bool& padLost) {
    const platform::PadReading reading = platform::ReadPads();
    readThisFrame = true;
    padLost = reading.lost;
    // The mouse owns the aim again until a pad's right stick takes it.
    if (reading.lost) padMemory = PadMemory();
    if (!reading.pad) return fromDesk;
    return ApplyPad(fromDesk, *reading.pad, ShipOnScreen(), padMemory);
}

void RumbleOnShipHarm() {
    const bool live = readThisFrame;
    readThisFrame = false;
    const std::optional<Jolt> jolt = JoltFor(shipSeen, LookAtShip());
    if (!live) return;
    if (Input.paused)
        platform::RumblePad(0.0f, 0);
    else if (jolt)
        platform::RumblePad(jolt->strength, jolt->ms);
}

void StopLiveRumble() { platform::RumblePad(0.0f, 0); }

void StopLivePad() { platform::StopPads(); }
