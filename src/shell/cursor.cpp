#include "shell/cursor.h"

#include "world/world.h"

void DrawMouse() {
    const int x = Input.mouseX;
    const int y = Input.mouseY;
    ol::Blenders::Set(1);
    if (!BMPSHOT.empty()) {
        static const ol::TintMode glowTint(ol::Rgba(0.5, 1.0, 0.5, 1.0));
        BMPSHOT[0]->BlitTransformed(x, y, 100.0f, 100.0f, 128.0f, 128.0f, mAngle, glowTint, 0.6f);
    }
    if (BmpCursor != nullptr) BmpCursor->BlitRotated(x, y, 16.0f, 16.0f, mAngle, 0.8f);
    ol::Blenders::Set(0);
    mAngle += 0.02f * Delta;
}
