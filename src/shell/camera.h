#pragma once

// Clamps the camera into the world and pushes the world shift for this frame.
void UpdateCam();
// The clamp alone.
void ClampCamera();
