/*
 * Works out where a fixed-size view stands in a window, how large a window to open for it, and
 * which view pixel lies under a window point. PlaceView is the common step: ChooseWindow fits
 * large and shrunk windows with it, and WindowToView inverts the rectangle it returns.
 * DesktopScale supplies the factor a DesktopRoom carries into ChooseWindow. The functions keep no
 * state, and sizes are multiplied in 64 bits where a product could pass the range of int.
 */
#include "ol/core/ViewPlacement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace ol {

// The tighter side fills the window and the other follows by integer division. A 320x240 view in
// 1920x1080 is bound by height: scale 4.5, 1440x1080, x = 240. A size of zero or less gives the
// default empty rectangle, which also keeps the divisions below from dividing by zero.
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

// Counts down from asked: 320x240 asked at 5 on 1920x1080 needs 1200 rows, so 4 is returned. The
// result is 1 even where the view itself does not fit; ChooseWindow shrinks that case later.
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

namespace {

// A setting's number, or 0 where it is unset or no number.
double SettingNumber(const char* text) {
    if (text == nullptr || *text == '\0') return 0.0;
    char* end = nullptr;
    const double n = std::strtod(text, &end);
    // The whole text must be the number: "2x", "inf" and "-1" all count as unset.
    return end != text && *end == '\0' && std::isfinite(n) && n > 0.0 ? n : 0.0;
}

bool Fits(long long w, long long h, int roomW, int roomH) { return w <= roomW && h <= roomH; }

}  // namespace

float DesktopScale(const char* gdkScale, const char* qtScaleFactor, double xftDpi) {
    // The floor turns a GDK_SCALE below 1 into 0, so the next source is asked.
    double scale = std::floor(SettingNumber(gdkScale));
    if (scale <= 0.0) scale = SettingNumber(qtScaleFactor);
    if (scale <= 0.0 && std::isfinite(xftDpi) && xftDpi > 0.0) scale = xftDpi / 96.0;
    // Counts half steps, ties going down: 120 dpi is 1.25, ceil(2.5 - 0.5) = 2 halves, so 1.0; 144
    // dpi gives 3 halves, 1.5. With nothing set the lower bound of 2 halves gives 1.
    const double halves = std::ceil(scale * 2.0 - 0.5);
    return static_cast<float>(std::min(std::max(halves, 2.0), 16.0) / 2.0);
}

WindowChoice ChooseWindow(int viewW, int viewH, Presentation asked, const DesktopRoom& room) {
    WindowChoice c;
    c.width = viewW;
    c.height = viewH;
    const bool monitorKnown = room.monitorW > 0 && room.monitorH > 0;
    if (asked.fullScreen) {
        if (monitorKnown) {
            c.presentation.fullScreen = true;
            c.width = room.monitorW;
            c.height = room.monitorH;
            return c;
        }
        c.problem = "the screen's size is unknown";
        // Drops the scale and large requests too, so the fallback is a plain window; problem stays
        // set beside it.
        asked = Presentation();
    }
    if (!monitorKnown) {
        c.presentation.scale = std::max(asked.scale, 1);
        // A scale above 1 wins over large, the same precedence as in the branches below.
        c.presentation.large = asked.large && asked.scale <= 1;
        c.width = viewW * c.presentation.scale;
        c.height = viewH * c.presentation.scale;
        return c;
    }
    // The window's own pixels the frame leaves room for.
    const bool workKnown = room.workW > 0 && room.workH > 0;
    const int roomW = (workKnown ? room.workW : room.monitorW) - std::max(room.frameW, 0);
    const int roomH = (workKnown ? room.workH : room.monitorH) - std::max(room.frameH, 0);
    if (asked.scale > 1) {
        c.presentation.scale = FittingScale(viewW, viewH, asked.scale, roomW, roomH);
        c.width = viewW * c.presentation.scale;
        c.height = viewH * c.presentation.scale;
    } else if (asked.large) {
        c.presentation.large = true;
        const ViewRect fit = PlaceView(viewW, viewH, std::min(room.monitorW * 9 / 10, roomW),
                                       std::min(room.monitorH * 9 / 10, roomH));
        // Otherwise the view's own size stays, also where there is no room and PlaceView returned
        // an empty rectangle.
        if (fit.width > viewW) {
            c.width = fit.width;
            c.height = fit.height;
        }
    } else {
        // A 640x480 view at scale 2 with room for 1200x900 fails at 1280x960 and takes 960x720 at
        // 1.5. If no step above 1 fits, the view's own size set at the top remains.
        for (float s = room.scale; s > 1.0f; s -= 0.5f) {
            const long long w = std::lround(viewW * s), h = std::lround(viewH * s);
            if (!Fits(w, h, roomW, roomH)) continue;
            c.width = static_cast<int>(w);
            c.height = static_cast<int>(h);
            break;
        }
    }
    // Reached with a size that does not fit only when even 1x is too big. Without positive room
    // PlaceView would return a zero size, so the window is then left as it is.
    if (!Fits(c.width, c.height, roomW, roomH) && roomW > 0 && roomH > 0) {
        const ViewRect fit = PlaceView(viewW, viewH, roomW, roomH);
        c.width = fit.width;
        c.height = fit.height;
        c.shrunk = true;
    }
    return c;
}

WindowChoice ChooseWindow(int viewW, int viewH, Presentation asked, int desktopW, int desktopH) {
    DesktopRoom room;
    room.monitorW = desktopW;
    room.monitorH = desktopH;
    return ChooseWindow(viewW, viewH, asked, room);
}

ViewPoint WindowToView(const ViewRect& placed, int viewW, int viewH, int windowX, int windowY) {
    ViewPoint p;
    // An empty placement has nothing to divide by, so the window point is passed through
    // unchanged.
    if (placed.width <= 0 || placed.height <= 0) {
        p.x = windowX;
        p.y = windowY;
        return p;
    }
    // A view pixel spans [i, i + 1) of view space; window pixel centres pick it.
    auto toView = [](int at, int origin, int shown, int view) {
        // With the view 320 wide shown 1440 wide from x = 240, window x 249 gives 9 * 320 / 1440 =
        // 2. In the right bar, x 1700 gives 324, held to 319.
        const long long fromOrigin = static_cast<long long>(at - origin);
        const long long v = fromOrigin < 0 ? -1 : fromOrigin * view / shown;
        return static_cast<int>(std::min<long long>(std::max<long long>(v, 0), view - 1));
    };
    p.x = toView(windowX, placed.x, placed.width, viewW);
    p.y = toView(windowY, placed.y, placed.height, viewH);
    return p;
}

}  // namespace ol
