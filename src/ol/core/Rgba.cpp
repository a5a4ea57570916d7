#include "ol/core/Rgba.h"

#include <algorithm>

namespace ol {

Rgba::Rgba(double r, double g, double b, double a)
    : r(static_cast<float>(r)),
      g(static_cast<float>(g)),
      b(static_cast<float>(b)),
      a(static_cast<float>(a)) {}

Rgba::Rgba(int r, int g, int b, int a)
    : r(r / 255.0f), g(g / 255.0f), b(b / 255.0f), a(a / 255.0f) {}

Rgba Rgba::WithAlpha(float alpha) const {
    Rgba c = *this;
    c.a = alpha;
    return c;
}

static float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// The tint is clamped first, as the shader clamps it: a flash colour above 1
// tints like white, a strength above 1 replaces the colour completely.
Rgba TintPixel(const Rgba& image, const Rgba& tint) {
    const float s = Clamp01(tint.a);
    Rgba out;
    out.r = (1.0f - s) * image.r + s * Clamp01(tint.r);
    out.g = (1.0f - s) * image.g + s * Clamp01(tint.g);
    out.b = (1.0f - s) * image.b + s * Clamp01(tint.b);
    out.a = image.a;
    return out;
}

}  // namespace ol
