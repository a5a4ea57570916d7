#pragma once
// What the shot kinds share: angle maths, their images, the light core colour
// and the ageing that fades them.
#include "ol/core/Elementary.h"
#include "ol/ol.h"
#include "shots/shot.h"
#include "world/world.h"

namespace shotcommon {

inline double CosDeg(float degrees) { return ol::Cos(degrees * kPi / 180.0); }
inline double SinDeg(float degrees) { return ol::Sin(degrees * kPi / 180.0); }

// Entry index of BMPSHOT, or null while the images are not loaded.
inline const ol::Bitmap* ShotImage(size_t index) {
    return index < BMPSHOT.size() ? BMPSHOT[index] : nullptr;
}

// The light core colour of lasers and beams; components above 1 pass on as they are.
inline ol::Rgba LightColor(const ol::Rgba& color) {
    return ol::Rgba(color.r + 0.5, color.g + 0.5, color.b + 0.5, 0.8);
}

// Ages a shot by rate a frame at 85 fps and fades it with its age.
inline void AgeShot(CShot& shot, double rate) {
    shot.age += rate * Delta;
    shot.opacity = 1 - shot.age / shot.life;
}

}  // namespace shotcommon
