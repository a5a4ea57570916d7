#include "shell/camera.h"

#include <allegro.h>

#include "world/world.h"

void ClampCamera() {
    if (CamX < 0.0f)
        CamX = 0.0f;
    else if (CamX + SCREEN_W > WorldW())
        CamX = WorldW() - SCREEN_W;
    if (CamY < 0.0f)
        CamY = 0.0f;
    else if (CamY + SCREEN_H > WorldH())
        CamY = WorldH() - SCREEN_H;
}

void UpdateCam() {
    ClampCamera();
    ol::Transforms::PushPlacement();
    ol::Transforms::SetPosition(-CamX, -CamY);
}
