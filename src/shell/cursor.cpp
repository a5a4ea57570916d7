/*
 * Draws a glow and the cursor image at the pointer with additive blending, then sets alpha
 * blending for later drawing; the shared angle advances with Delta, so a pause freezes the spin.
 */
#include "shell/cursor.h"

#include "effects/glow.h"
#include "world/world.h"

void DrawMouse() {
    const int x = Input.mouseX;
    const int y = Input.mouseY;
    ol::Blenders::Set(ol::Blenders::kAdditive);
    static const ol::TintMode glowTint(ol::Rgba(0.5, 1.0, 0.5, 1.0));
    DrawGlow(x, y, 100.0f, mAngle, glowTint, 0.6f);
    if (BmpCursor != nullptr) BmpCursor->BlitRotated(x, y, 16.0f, 16.0f, mAngle, 0.8f);
    ol::Blenders::Set(ol::Blenders::kAlpha);
    mAngle += 0.02f * Delta;
}
