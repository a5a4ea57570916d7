#pragma once

// Sets the screen mode; full screen falls back to a window of the same size.
// False, after one line on standard error, when no mode could be set.
bool OpenScreen(int width, int height, bool fullscreen, int rate);
