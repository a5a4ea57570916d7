#pragma once
#include "ol/Canvas.h"

// Clamps the camera into the world and pushes the world shift for this frame;
// the shift lasts until the loop pops it after drawing the world, or until
// the returned scope ends, whichever comes first.
[[nodiscard]] ol::Transforms::PlacementScope UpdateCam();
// The clamp alone.
void ClampCamera();
