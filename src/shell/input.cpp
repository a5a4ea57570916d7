#include "shell/input.h"

#include <allegro.h>

#include <atomic>
#include <chrono>

#include "ol/Canvas.h"
#include "platform/taps.h"
#include "shell/livepad.h"
#include "shell/pause.h"

namespace {

struct KeyBit {
    int scancode;
    InputKey bit;
};

constexpr KeyBit kKeys[] = {
    {KEY_LEFT, IK_LEFT}, {KEY_RIGHT, IK_RIGHT}, {KEY_UP, IK_UP},   {KEY_DOWN, IK_DOWN},
    {KEY_A, IK_A},       {KEY_D, IK_D},         {KEY_W, IK_W},     {KEY_S, IK_S},
    {KEY_ESC, IK_ESC},   {KEY_Z, IK_Z},         {KEY_P, IK_PAUSE}, {KEY_PAUSE, IK_PAUSE},
};

PauseLatch pauseLatch;
// Whether the window is without the keyboard's focus, as Allegro's switch
// callbacks (run outside the game thread) leave it.
std::atomic<bool> focusAway{false};
// Input steps in a row that found the focus away.
int stepsAway = 0;
// When the focus last came, on the steady clock; a click within a tenth of a
// second of it was for the focus, not for the game.
std::atomic<std::chrono::steady_clock::rep> focusCame{0};
constexpr std::chrono::milliseconds kFocusSettles{100};

void OnSwitchOut() { focusAway = true; }
void OnSwitchIn() {
    focusCame = std::chrono::steady_clock::now().time_since_epoch().count();
    focusAway = false;
}

// True once per loss of the focus. X takes the focus away for a moment from
// a window that is being given it, so a loss counts once the next input step
// finds it still away.
bool FocusJustLost() {
    stepsAway = focusAway ? stepsAway + 1 : 0;
    return stepsAway == 2;
}

// True while the focus has only just come, since the last input step or a
// moment ago: a click then gave it.
bool FocusJustCame() {
    using Clock = std::chrono::steady_clock;
    static Clock::rep lastStep = 0;
    const Clock::rep now = Clock::now().time_since_epoch().count(), came = focusCame.load();
    const bool sinceLastStep = came > lastStep;
    lastStep = now;
    return !focusAway && (sinceLastStep || Clock::duration(now - came) < kFocusSettles);
}

}  // namespace

InputSnapshot ReadPlatformInput() {
    InputSnapshot input;
    for (const KeyBit& k : kKeys)
        if (platform::ReadKey(k.scancode)) input.keys |= k.bit;
    const ol::ViewPoint pointer = ol::View::Pointer(mouse_x, mouse_y);
    input.mouseX = pointer.x;
    input.mouseY = pointer.y;
    input.buttons = (mouse_b & ~1) | (platform::ReadLeftButton() ? 1 : 0);
    return input;
}

InputSnapshot ReadLiveInput() {
    const InputSnapshot desk = ReadPlatformInput();
    const LivePadPart pad = AddLivePad(desk, !focusAway);
    InputSnapshot input = pad.input;
    // A pad pulled out pauses as a lost focus does.
    const bool focusLost = FocusJustLost();
    input.paused =
        NextPaused(AskOf(desk, pad.pad, focusLost || pad.lost, FocusJustCame()), pauseLatch);
    return input;
}

void TakeInput(const InputSnapshot& input) {
    Input = input;
    LB_Down = (Input.buttons & 1) != 0;
}

void TakeLiveInput() { TakeInput(ReadLiveInput()); }

void UpdateMouse() { TakeLiveInput(); }

void StartLiveInput() {
    platform::StartTaps();
    StartLivePad();
    if (set_display_switch_mode(SWITCH_BACKGROUND) == 0) {
        set_display_switch_callback(SWITCH_OUT, OnSwitchOut);
        set_display_switch_callback(SWITCH_IN, OnSwitchIn);
    }
    ResetLiveInput();
}

void ResetLiveInput() {
    ResetLivePad();
    pauseLatch = PauseLatch();
    stepsAway = 0;
}

void StopLiveInput() { StopLivePad(); }
