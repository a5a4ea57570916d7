#include "shell/input.h"

#include <allegro.h>

namespace {

struct KeyBit {
    int scancode;
    InputKey bit;
};

constexpr KeyBit kKeys[] = {
    {KEY_LEFT, IK_LEFT}, {KEY_RIGHT, IK_RIGHT}, {KEY_UP, IK_UP}, {KEY_DOWN, IK_DOWN}, {KEY_A, IK_A},
    {KEY_D, IK_D},       {KEY_W, IK_W},         {KEY_S, IK_S},   {KEY_ESC, IK_ESC},   {KEY_Z, IK_Z},
};

}  // namespace

InputSnapshot ReadPlatformInput() {
    InputSnapshot input;
    for (const KeyBit& k : kKeys)
        if (key[k.scancode]) input.keys |= k.bit;
    input.mouseX = mouse_x;
    input.mouseY = mouse_y;
    input.buttons = mouse_b;
    return input;
}

void TakeInput(const InputSnapshot& input) {
    Input = input;
    LB_Down = (Input.buttons & 1) != 0;
}

void UpdateMouse() { TakeInput(ReadPlatformInput()); }
