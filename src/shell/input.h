#pragma once
#include "world/world.h"

// The one place the game reads Allegro's keyboard, mouse and the window's
// focus, and takes in the gamepad's part (livepad.h).

// The keys and the mouse: a key or the left button counts as held when it is
// down now or was pressed since the last call (a tap between two frames
// is held for one), and the pointer where it is now.
InputSnapshot ReadPlatformInput();
// The live frame's input: the keys and the mouse, a gamepad's part (when one
// was found) and whether the frame is paused.
InputSnapshot ReadLiveInput();
// Makes input this frame's snapshot and sets LB_Down from its left button.
void TakeInput(const InputSnapshot& input);
// The live frame's whole input step: the keys, the pointer and its buttons, a
// pad's part and the pause, read from the platform once and taken.
void TakeLiveInput();
// The main loop's name for its input step, which is TakeLiveInput: more than
// the mouse.
void UpdateMouse();
// Starts reading gamepads (none, or no pad support, leaves the keyboard and mouse
// alone and says nothing) and watching the window's focus.
void StartLiveInput();
// Forgets the pause, the pad's aim and any focus lost: a run starts unpaused.
void ResetLiveInput();
// Lets go of the gamepads.
void StopLiveInput();
