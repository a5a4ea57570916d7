#pragma once
// The round glow sprite (BMPSHOT entry 0) that lights particles, shots,
// halos and the cursor, and the pulse that makes halos breathe.
#include "ol/ol.h"
#include "world/world.h"

// The glow centred on (x, y), stretched to edge x edge and turned by angle
// radians, its colour replaced by tint's as its alpha says; nothing while the
// image is not loaded. Drawn under whatever blender is set.
void DrawGlow(float x, float y, float edge, float angle, const ol::Rgba& tint, float opacity);
void DrawGlow(float x, float y, float edge, float angle, const ol::TintMode& tint, float opacity);

// An unturned glow under the additive blender, which is then put back to alpha
// blending: the halo behind a ship, an enemy or a pick-up.
void DrawHalo(float x, float y, float edge, const ol::Rgba& tint, float opacity);

// Moves glow by rate x Delta a frame between 0.5 and 0.8, turning at the ends.
// The rate's type sets the arithmetic each caller has always used (float or double).
template <class Rate, class Dir>
void PulseGlow(float& glow, Dir& glowDir, Rate rate) {
    if (glow <= 0.5f)
        glowDir = 1;
    else if (glow >= 0.8f)
        glowDir = -1;
    glow += glowDir * rate * Delta;
}
