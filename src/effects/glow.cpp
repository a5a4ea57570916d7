/*
 * Draws the glow sprite; both the Rgba overload and DrawHalo end in the TintMode overload, which
 * holds the check for a missing image.
 */
#include "effects/glow.h"

void DrawGlow(float x, float y, float edge, float angle, const ol::TintMode& tint, float opacity) {
    if (BMPSHOT.empty() || BMPSHOT[0] == nullptr) return;
    BMPSHOT[0]->BlitTransformed(x, y, edge, edge, 128, 128, angle, tint, opacity);
}

void DrawGlow(float x, float y, float edge, float angle, const ol::Rgba& tint, float opacity) {
    DrawGlow(x, y, edge, angle, ol::TintMode(tint), opacity);
}

void DrawHalo(float x, float y, float edge, const ol::Rgba& tint, float opacity) {
    ol::Blenders::Set(ol::Blenders::kAdditive);
    DrawGlow(x, y, edge, 0, tint, opacity);
    // Alpha is set outright, whatever blender was active before the call.
    ol::Blenders::Set(ol::Blenders::kAlpha);
}
