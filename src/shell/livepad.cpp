/*
 * Joins the gamepad to a live frame's input and shakes it when the ship is harmed. AddLivePad
 * marks the frame as live, and RumbleOnShipHarm later uses that mark up, so a frame fed from
 * elsewhere starts no rumble. The statics below carry this from frame to frame until ResetLivePad.
 */
#include "shell/livepad.h"

#include "ol/core/FpsCounter.h"
#include "platform/pads.h"
#include "player/player.h"
#include "shell/pad.h"

namespace {

PadMemory padMemory;
ShipSeen shipSeen;
// The pad was read for this frame's input: the frame is played, not replayed.
bool readThisFrame = false;
bool padPlays = false;
LastUsed lastUsed = LastUsed::Desk;
DeskSeen deskSeen;

// Aiming works in screen pixels, hence the camera is taken off; without a ship the screen's middle
// stands in.
PadScene ShipOnScreen() {
    PadScene scene;
    scene.shipX = P1 != nullptr ? P1->x - CamX : ScreenW / 2.0f;
    scene.shipY = P1 != nullptr ? P1->y - CamY : ScreenH / 2.0f;
    scene.nowMs = ol::FpsCounter::Milliseconds();
    return scene;
}

ShipSeen LookAtShip() {
    ShipSeen ship;
    ship.seen = true;
    // A missing ship reads as health 0, so one that vanishes between two looks counts as
    // destroyed.
    ship.health = P1 != nullptr ? P1->health : 0.0f;
    return ship;
}

}  // namespace

void StartLivePad() { platform::StartPads(); }

void ResetLivePad() {
    padMemory = PadMemory();
    shipSeen = ShipSeen();
    readThisFrame = false;
    padPlays = false;
    lastUsed = LastUsed::Desk;
    deskSeen = DeskSeen();
    platform::RumblePad(0.0f, 0);
}

LivePadPart AddLivePad(const InputSnapshot& fromDesk, bool focused) {
    const platform::PadReading reading = platform::ReadPads();
    readThisFrame = true;
    padPlays = reading.pad.has_value();
    LivePadPart part;
    part.input = fromDesk;
    part.lost = reading.lost;
    // The mouse owns the aim again until a pad's right stick takes it.
    if (reading.lost) padMemory = PadMemory();
    // Otherwise the time spent away would count towards the hold that quits.
    if (!focused) padMemory.backHeld = false;
    if (!reading.pad || !focused) {
        lastUsed = NextLastUsed(lastUsed, fromDesk, std::nullopt, deskSeen);
        return part;
    }
    lastUsed = NextLastUsed(lastUsed, fromDesk, reading.pad, deskSeen);
    part.pad = reading.pad;
    part.input = ApplyPad(fromDesk, *reading.pad, ShipOnScreen(), padMemory);
    return part;
}

bool LivePadInHand() { return padPlays && lastUsed == LastUsed::Pad; }

void RumbleOnShipHarm() {
    const bool live = readThisFrame;
    readThisFrame = false;
    // This comes before the live check so that shipSeen keeps up on other frames too; a later live
    // frame would otherwise jolt for old harm.
    const std::optional<Jolt> jolt = JoltFor(shipSeen, LookAtShip());
    if (!live) return;
    if (Input.paused)
        platform::RumblePad(0.0f, 0);
    else if (jolt)
        platform::RumblePad(jolt->strength, jolt->ms);
}

void StopLiveRumble() { platform::RumblePad(0.0f, 0); }

void StopLivePad() { platform::StopPads(); }
