#include "platform/pads.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "ol/core/Util.h"

namespace {

bool started = false;
SDL_GameController* playing = nullptr;
bool playingRumbles = false;
bool rumbling = false;
// Joysticks SDL counted when they were last looked over for a pad to play; a
// new one shows in the count. -1: look again whatever the count.
int joysticksLookedOver = -1;

float Axis(SDL_GameControllerAxis axis) {
    return std::max(-1.0f, SDL_GameControllerGetAxis(playing, axis) / 32767.0f);
}

bool Held(SDL_GameControllerButton button) {
    return SDL_GameControllerGetButton(playing, button) != 0;
}

PadState ReadPlaying() {
    PadState pad;
    pad.leftX = Axis(SDL_CONTROLLER_AXIS_LEFTX);
    pad.leftY = Axis(SDL_CONTROLLER_AXIS_LEFTY);
    pad.rightX = Axis(SDL_CONTROLLER_AXIS_RIGHTX);
    pad.rightY = Axis(SDL_CONTROLLER_AXIS_RIGHTY);
    pad.trigger = std::max(0.0f, Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    pad.padLeft = Held(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    pad.padRight = Held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    pad.padUp = Held(SDL_CONTROLLER_BUTTON_DPAD_UP);
    pad.padDown = Held(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    pad.shoulder = Held(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    pad.start = Held(SDL_CONTROLLER_BUTTON_START);
    pad.back = Held(SDL_CONTROLLER_BUTTON_BACK);
    return pad;
}

void LetGo() {
    SDL_GameControllerClose(playing);
    playing = nullptr;
    playingRumbles = rumbling = false;
    joysticksLookedOver = -1;
}

// A joystick SDL cannot name the controls of is no pad; it is looked at
// again only once the count of joysticks changes.
void PickUpFirstPad() {
    const int count = SDL_NumJoysticks();
    if (count == joysticksLookedOver) return;
    joysticksLookedOver = count;
    for (int i = 0; i < count && playing == nullptr; ++i)
        if (SDL_IsGameController(i)) playing = SDL_GameControllerOpen(i);
    if (playing != nullptr) playingRumbles = SDL_GameControllerHasRumble(playing);
}

}  // namespace

bool StartPads() {
    if (started) return true;
    // Stop signals stay the game's: SDL would otherwise turn them into a quit
    // event that nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        ol::Note(std::string("no gamepads: ") + SDL_GetError());
        return false;
    }
    // The pads are polled, so no event is queued for nobody to take.
    SDL_JoystickEventState(SDL_IGNORE);
    SDL_GameControllerEventState(SDL_IGNORE);
    started = true;
    joysticksLookedOver = -1;
    return true;
}

PadReading ReadPads() {
    PadReading reading;
    if (!started) return reading;
    // Also where SDL notices pads plugged in or pulled out.
    SDL_GameControllerUpdate();
    if (playing != nullptr && !SDL_GameControllerGetAttached(playing)) {
        LetGo();
        reading.lost = true;
    }
    if (playing == nullptr) PickUpFirstPad();
    if (playing != nullptr) reading.pad = ReadPlaying();
    return reading;
}

void RumblePad(float strength, int ms) {
    if (!playingRumbles) return;
    const float level = std::clamp(strength, 0.0f, 1.0f);
    if (level == 0.0f && !rumbling) return;
    const auto motor = static_cast<Uint16>(level * 0xFFFF);
    SDL_GameControllerRumble(playing, motor, motor, static_cast<Uint32>(std::max(ms, 0)));
    rumbling = level > 0.0f;
}

void StopPads() {
    if (!started) return;
    if (playing != nullptr) {
        RumblePad(0.0f, 0);
        LetGo();
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started = false;
}
