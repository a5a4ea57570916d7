#include "shell/input.h"

#include <allegro.h>

#include <atomic>

#include "platform/taps.h"
#include "player/player.h"
#include "shell/pad.h"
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

// Where a pad's controls sit among its axes and buttons: the layout of an
// Xbox-style pad under Linux, or the right stick on axes 2 and 3 of a pad
// with only four.
constexpr int kMaxAxes = 8;
constexpr int kShoulderButton = 5, kBackButton = 6, kStartButton = 7;

bool padFound = false;
PadMemory padMemory;
PauseLatch pauseLatch;
// Whether the window is without the keyboard's focus, as Allegro's switch
// callbacks (run outside the game thread) leave it.
std::atomic<bool> focusAway{false};
// Input steps in a row that found the focus away.
int stepsAway = 0;

void OnSwitchOut() { focusAway = true; }
void OnSwitchIn() { focusAway = false; }

// True once per loss of the focus. X takes the focus away for a moment from
// a window that is being given it, so a loss counts once the next input step
// finds it still away.
bool FocusJustLost() {
    stepsAway = focusAway ? stepsAway + 1 : 0;
    return stepsAway == 2;
}

float Axis(const int (&axes)[kMaxAxes], int count, int index) {
    return index < count ? axes[index] / 128.0f : 0.0f;
}

bool Button(int index) { return index < joy[0].num_buttons && joy[0].button[index].b != 0; }

// The first pad's axes, stick by stick, in the order its driver numbers them.
int ReadAxes(int (&axes)[kMaxAxes]) {
    int count = 0;
    for (int s = 0; s < joy[0].num_sticks; ++s)
        for (int a = 0; a < joy[0].stick[s].num_axis && count < kMaxAxes; ++a)
            axes[count++] = joy[0].stick[s].axis[a].pos;
    return count;
}

bool ReadPad(PadState& pad) {
    if (!padFound || poll_joystick() != 0 || num_joysticks < 1) return false;
    int axes[kMaxAxes] = {};
    const int count = ReadAxes(axes);
    const bool full = count >= 6;
    pad.leftX = Axis(axes, count, 0);
    pad.leftY = Axis(axes, count, 1);
    pad.rightX = Axis(axes, count, full ? 3 : 2);
    pad.rightY = Axis(axes, count, full ? 4 : 3);
    // A trigger rests at one end of its axis.
    pad.trigger = full ? (Axis(axes, count, 5) + 1.0f) / 2.0f : 0.0f;
    pad.padLeft = Axis(axes, count, 6) < -0.5f;
    pad.padRight = Axis(axes, count, 6) > 0.5f;
    pad.padUp = Axis(axes, count, 7) < -0.5f;
    pad.padDown = Axis(axes, count, 7) > 0.5f;
    pad.shoulder = Button(kShoulderButton);
    pad.back = Button(kBackButton);
    pad.start = Button(kStartButton);
    return true;
}

PadScene ShipOnScreen() {
    PadScene scene;
    scene.shipX = P1 != nullptr ? P1->x - CamX : ScreenW / 2.0f;
    scene.shipY = P1 != nullptr ? P1->y - CamY : ScreenH / 2.0f;
    return scene;
}

}  // namespace

InputSnapshot ReadPlatformInput() {
    InputSnapshot input;
    for (const KeyBit& k : kKeys)
        if (platform::ReadKey(k.scancode)) input.keys |= k.bit;
    input.mouseX = mouse_x;
    input.mouseY = mouse_y;
    input.buttons = (mouse_b & ~1) | (platform::ReadLeftButton() ? 1 : 0);
    return input;
}

InputSnapshot ReadLiveInput() {
    InputSnapshot input = ReadPlatformInput();
    PadState pad;
    if (ReadPad(pad)) input = ApplyPad(input, pad, ShipOnScreen(), padMemory);
    input.paused = NextPaused(input, FocusJustLost(), pauseLatch);
    return input;
}

void TakeInput(const InputSnapshot& input) {
    Input = input;
    LB_Down = (Input.buttons & 1) != 0;
}

void UpdateMouse() { TakeInput(ReadLiveInput()); }

void StartLiveInput() {
    platform::StartTaps();
    padFound = install_joystick(JOY_TYPE_AUTODETECT) == 0 && num_joysticks > 0;
    if (set_display_switch_mode(SWITCH_BACKGROUND) == 0) {
        set_display_switch_callback(SWITCH_OUT, OnSwitchOut);
        set_display_switch_callback(SWITCH_IN, OnSwitchIn);
    }
    ResetLiveInput();
}

void ResetLiveInput() {
    padMemory = PadMemory();
    pauseLatch = PauseLatch();
    stepsAway = 0;
}
