#pragma once
#include "world/world.h"

// The one place the game reads Allegro's keyboard and mouse.
InputSnapshot ReadPlatformInput();
// Makes input this frame's snapshot and sets LB_Down from its left button.
void TakeInput(const InputSnapshot& input);
// The live frame's input step: reads the platform once and takes it.
void UpdateMouse();
