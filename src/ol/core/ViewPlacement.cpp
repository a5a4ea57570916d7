#include "ol/core/ViewPlacement.h"

#include <algorithm>
#include <cstring>

namespace ol {

ViewRect PlaceView(int viewW, int viewH, int windowW, int windowH) {
    ViewRect r;
    if (viewW <= 0 || viewH <= 0 || windowW <= 0 || windowH <= 0) return r;
    // Compared as products, so that an exact fit is exact.
    const bool widthBinds =
        static_cast<long long>(windowW) * viewH <= static_cast<long long>(windowH) * viewW;
    if (widthBinds) {
        r.scale = static_cast<float>(windowW) / static_cast<float>(viewW);
        r.width = windowW;
        r.height = static_cast<int>(static_cast<long long>(viewH) * windowW / viewW);
    } else {
        r.scale = static_cast<float>(windowH) / static_cast<float>(viewH);
        r.height = windowH;
        r.width = static_cast<int>(static_cast<long long>(viewW) * windowH / viewH);
    }
    r.x = (windowW - r.width) / 2;
    r.y = (windowH - r.height) / 2;
    return r;
}

int FittingScale(int viewW, int viewH, int asked, int screenW, int screenH) {
    int scale = std::max(asked, 1);
    while (scale > 1 && (static_cast<long long>(viewW) * scale > screenW ||
                         static_cast<long long>(viewH) * scale > screenH))
        --scale;
    return scale;
}

bool SoftwareRenderer(const char* renderer) {
    if (renderer == nullptr) return false;
    for (const char* name : {"llvmpipe", "softpipe", "SWR"})
        if (std::strstr(renderer, name) != nullptr) return true;
    return false;
}

bool DrawsAtViewSize(Drawing drawing, bool softwareRenderer, const ViewRect& placed, int viewW) {
    if (placed.width <= viewW) return false;  // nothing to gain at 1x or below
    return drawing == Drawing::Fast || (drawing == Drawing::Chosen && softwareRenderer);
}

WindowChoice ChooseWindow(int viewW, int viewH, Presentation asked, int desktopW, int desktopH) {
    WindowChoice c;
    c.width = viewW;
    c.height = viewH;
    const bool desktopKnown = desktopW > 0 && desktopH > 0;
    if (asked.fullScreen) {
        if (desktopKnown) {
            c.presentation.fullScreen = true;
            c.width = desktopW;
            c.height = desktopH;
        } else {
            c.problem = "the screen's size is unknown";
        }
    } else if (asked.scale > 1) {
        c.presentation.scale = desktopKnown
                                   ? FittingScale(viewW, viewH, asked.scale, desktopW, desktopH)
                                   : asked.scale;
        c.width = viewW * c.presentation.scale;
        c.height = viewH * c.presentation.scale;
    } else if (asked.large) {
        c.presentation.large = true;
        const ViewRect fit = PlaceView(viewW, viewH, desktopW * 9 / 10, desktopH * 9 / 10);
        if (fit.width > viewW) {
            c.width = fit.width;
            c.height = fit.height;
        }
    }
    return c;
}

ViewPoint WindowToView(const ViewRect& placed, int viewW, int viewH, int windowX, int windowY) {
    ViewPoint p;
    if (placed.width <= 0 || placed.height <= 0) {
        p.x = windowX;
        p.y = windowY;
        return p;
    }
    // A view pixel spans [i, i + 1) of view space; window pixel centres pick it.
    auto toView = [](int at, int origin, int shown, int view) {
        const long long fromOrigin = static_cast<long long>(at - origin);
        const long long v = fromOrigin < 0 ? -1 : fromOrigin * view / shown;
        return static_cast<int>(std::min<long long>(std::max<long long>(v, 0), view - 1));
    };
    p.x = toView(windowX, placed.x, placed.width, viewW);
    p.y = toView(windowY, placed.y, placed.height, viewH);
    return p;
}

}  // namespace ol
