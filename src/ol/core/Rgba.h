#pragma once

namespace ol {

// A colour of four floats in 0..1. Components are not clamped: callers may
// pass values above 1 (a light tint) and the backend clamps when it draws.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;

    Rgba() = default;
    // From doubles in 0..1.
    Rgba(double r, double g, double b, double a = 1.0);
    // From integers in 0..255 (each n stands for n / 255).
    Rgba(int r, int g, int b, int a = 255);

    // A copy with the alpha replaced.
    Rgba WithAlpha(float alpha) const;
};

// The colour a TintMode gives an image pixel: (1 - c.a) * image + c.a * c.rgb,
// alpha kept. Pure maths, shared by the backend and the tests.
Rgba TintPixel(const Rgba& image, const Rgba& tint);

}  // namespace ol
