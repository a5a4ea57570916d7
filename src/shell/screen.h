#pragma once
#include "ol/core/ViewPlacement.h"

// Opens a window showing a view of width x height as presentation asks. Full
// screen that cannot be had becomes a plain window, and a scale too large for
// the screen the largest that fits, each said in one line on standard error.
// False, after one line on standard error, when no window could be opened.
bool OpenScreen(int width, int height, ol::Presentation presentation, int rate);
