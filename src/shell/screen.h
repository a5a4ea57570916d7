#pragma once
#include "ol/core/ViewPlacement.h"

// Opens a window showing a view of width x height as presentation asks, at
// the rules' frame rate where the driver can set one. Full screen that cannot
// be had becomes a plain window, and a scale too large for the screen the
// largest that fits, each said in one line on standard error.
// False, after one line on standard error, when no window could be opened.
bool OpenScreen(int width, int height, ol::Presentation presentation);
// The refresh rate of the open screen as Allegro knows it, in frames a
// second; 0 where it does not (no screen, or a desktop mode the game never
// set). The one place the game reads it: the HUD shows it, pacing starts from it.
int ScreenRefreshRate();
