/*
 * Keeps the view inside the world, then shifts drawing by the negated camera position, so world
 * point (CamX, CamY) lands at the screen's origin.
 */
#include "shell/camera.h"

#include "world/world.h"

void ClampCamera() {
    if (CamX < 0.0f)
        CamX = 0.0f;
    else if (CamX + ScreenW > WorldW())
        CamX = WorldW() - ScreenW;
    if (CamY < 0.0f)
        CamY = 0.0f;
    else if (CamY + ScreenH > WorldH())
        CamY = WorldH() - ScreenH;
}

ol::Transforms::PlacementScope UpdateCam() {
    ClampCamera();
    ol::Transforms::PlacementScope shift;
    ol::Transforms::SetPosition(-CamX, -CamY);
    return shift;
}
