#include "platform/pads.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "ol/core/Util.h"

namespace {

bool padsStarted = false;
SDL_GameController* playingPad = nullptr;
bool padHasRumble = false;
bool padRumbling = false;
// The newest joystick when they were last looked over for a pad to play:
// SDL numbers joysticks in the order they come, so one plugged in since is
// newer. Pulling out the pad that played has them looked over again.
SDL_JoystickID newestLookedOver = -1;
bool lookAgain = true;
// A pad that SDL names but could not open (busy, permissions changing as it
// comes) is tried again after a while, without waiting for another joystick.
constexpr Uint32 kReopenMs = 1000;
bool reopenDue = false;
Uint32 reopenAt = 0;

float PadAxis(SDL_GameControllerAxis axis) {
    return std::max(-1.0f, SDL_GameControllerGetAxis(playingPad, axis) / 32767.0f);
}

bool PadButton(SDL_GameControllerButton button) {
    return SDL_GameControllerGetButton(playingPad, button) != 0;
}

PadState ReadPlayingPad() {
    PadState pad;
    pad.leftX = PadAxis(SDL_CONTROLLER_AXIS_LEFTX);
    pad.leftY = PadAxis(SDL_CONTROLLER_AXIS_LEFTY);
    pad.rightX = PadAxis(SDL_CONTROLLER_AXIS_RIGHTX);
    pad.rightY = PadAxis(SDL_CONTROLLER_AXIS_RIGHTY);
    pad.trigger = std::max(0.0f, PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    pad.padLeft = PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    pad.padRight = PadButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    pad.padUp = PadButton(SDL_CONTROLLER_BUTTON_DPAD_UP);
    pad.padDown = PadButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    pad.shoulder = PadButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    pad.start = PadButton(SDL_CONTROLLER_BUTTON_START);
    pad.back = PadButton(SDL_CONTROLLER_BUTTON_BACK);
    pad.confirm = PadButton(SDL_CONTROLLER_BUTTON_A);
    return pad;
}

void LetGoOfPad() {
    SDL_GameControllerClose(playingPad);
    playingPad = nullptr;
    padHasRumble = padRumbling = false;
    lookAgain = true;
}

SDL_JoystickID NewestJoystick(int count) {
    SDL_JoystickID newest = -1;
    for (int i = 0; i < count; ++i) newest = std::max(newest, SDL_JoystickGetDeviceInstanceID(i));
    return newest;
}

// A joystick SDL cannot name the controls of is no pad; it is not looked at
// again until another joystick comes. A pad that failed to open is tried
// again then too, or once kReopenMs have passed.
void PickUpFirstPad() {
    const int count = SDL_NumJoysticks();
    const SDL_JoystickID newest = NewestJoystick(count);
    const bool retry = reopenDue && SDL_TICKS_PASSED(SDL_GetTicks(), reopenAt);
    if (!lookAgain && !retry && newest <= newestLookedOver) return;
    lookAgain = false;
    reopenDue = false;
    newestLookedOver = newest;
    for (int i = 0; i < count && playingPad == nullptr; ++i) {
        if (!SDL_IsGameController(i)) continue;
        playingPad = SDL_GameControllerOpen(i);
        if (playingPad == nullptr) {
            reopenDue = true;
            reopenAt = SDL_GetTicks() + kReopenMs;
        }
    }
    if (playingPad != nullptr) padHasRumble = SDL_GameControllerHasRumble(playingPad);
}

}  // namespace

bool StartPads() {
    if (padsStarted) return true;
    // Stop signals stay the game's, whatever the environment says: SDL would
    // otherwise turn them into a quit event that nobody reads.
    SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        ol::Note(std::string("no gamepads: ") + SDL_GetError());
        return false;
    }
    // The pads are polled, so no event is queued for nobody to take.
    SDL_JoystickEventState(SDL_IGNORE);
    SDL_GameControllerEventState(SDL_IGNORE);
    padsStarted = true;
    lookAgain = true;
    return true;
}

PadReading ReadPads() {
    PadReading reading;
    if (!padsStarted) return reading;
    // Also where SDL notices pads plugged in or pulled out.
    SDL_GameControllerUpdate();
    if (playingPad != nullptr && !SDL_GameControllerGetAttached(playingPad)) {
        LetGoOfPad();
        reading.lost = true;
    }
    if (playingPad == nullptr) PickUpFirstPad();
    if (playingPad != nullptr) reading.pad = ReadPlayingPad();
    return reading;
}

void RumblePad(float strength, int ms) {
    if (!padHasRumble) return;
    const float level = std::clamp(strength, 0.0f, 1.0f);
    if (level == 0.0f && !padRumbling) return;
    const auto motor = static_cast<Uint16>(level * 0xFFFF);
    SDL_GameControllerRumble(playingPad, motor, motor, static_cast<Uint32>(std::max(ms, 0)));
    padRumbling = level > 0.0f;
}

void StopPads() {
    if (!padsStarted) return;
    if (playingPad != nullptr) {
        RumblePad(0.0f, 0);
        LetGoOfPad();
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    padsStarted = false;
}
