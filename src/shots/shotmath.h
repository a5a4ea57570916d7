#pragma once
// Helpers shared by the shot kinds.
#include <cmath>

#include "ol/ol.h"
#include "world/world.h"

namespace shotmath {

inline double CosDeg(float degrees) { return std::cos(degrees * kPi / 180.0); }
inline double SinDeg(float degrees) { return std::sin(degrees * kPi / 180.0); }

// Entry index of BMPSHOT, or null while the images are not loaded.
inline const ol::Bitmap* ShotImage(size_t index) {
    return index < BMPSHOT.size() ? BMPSHOT[index] : nullptr;
}

// The light core colour of lasers and beams; components above 1 pass on as they are.
inline ol::Rgba LightColor(const ol::Rgba& color) {
    return ol::Rgba(color.r + 0.5, color.g + 0.5, color.b + 0.5, 0.8);
}

// A glow sprite centred on (x, y), stretched to edge x edge.
inline void DrawGlow(float x, float y, float edge, float angle, const ol::Rgba& tint,
                     float opacity) {
    if (const ol::Bitmap* glow = ShotImage(0)) {
        glow->BlitTransformed(x, y, edge, edge, 128, 128, angle, ol::TintMode(tint), opacity);
    }
}

}  // namespace shotmath
