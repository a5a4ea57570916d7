#pragma once
// SCREEN_W and SCREEN_H read Allegro's graphics driver; logic tests give it a
// stand-in driver of the wanted size instead of opening a window.
#include <allegro.h>

inline void SetScreenSize(int w, int h) {
    static GFX_DRIVER fake{};
    fake.w = w;
    fake.h = h;
    gfx_driver = &fake;
}
