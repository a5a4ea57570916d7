// Draws every image the game loads, from code, into the directory given on
// the command line (with --icons first, the menu icons instead; with --ico,
// the Windows programs' icon file). The output is the same on every run:
// shapes are maths, and the few scattered details come from a private
// generator with a fixed seed.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ol/core/Png.h"

namespace {

constexpr float kPi = 3.14159265358979f;

struct Rgb {
    float r, g, b;
};

Rgb operator*(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }
Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb Mix(Rgb a, Rgb b, float t) { return a * (1.0f - t) + b * t; }

float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }
float Smoothstep(float e0, float e1, float x) {
    float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}
// Area of a pixel covered by a shape, from its signed distance in pixels
// (negative inside): a one-pixel ramp across the edge is the anti-aliasing.
float Coverage(float d) { return Clamp01(0.5f - d); }
// A light that falls off with the distance outside a shape.
float Glow(float d, float reach) { return std::exp(-std::max(d, 0.0f) / reach); }

float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    float dx = bx - ax, dy = by - ay;
    float len2 = dx * dx + dy * dy;
    float t = len2 > 0.0f ? Clamp01(((px - ax) * dx + (py - ay) * dy) / len2) : 0.0f;
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// Signed distance to a regular star of n points, outer radius ro and inner
// radius ri, one point along -y.
float StarDistance(float x, float y, int n, float ro, float ri) {
    float sector = 2.0f * kPi / n;
    float a = std::atan2(x, -y);
    a = std::fmod(a + 2.0f * kPi + sector * 0.5f, sector) - sector * 0.5f;
    float r = std::hypot(x, y);
    // Folded into one half point: tip on the +y axis, valley at half a sector.
    float fx = std::fabs(r * std::sin(a)), fy = r * std::cos(a);
    float tipX = 0.0f, tipY = ro;
    float valX = ri * std::sin(sector * 0.5f), valY = ri * std::cos(sector * 0.5f);
    float d = SegmentDistance(fx, fy, tipX, tipY, valX, valY);
    // Inside when on the centre's side of the tip-valley edge.
    float ex = valX - tipX, ey = valY - tipY;
    float side = ex * (fy - tipY) - ey * (fx - tipX);
    return side < 0.0f ? -d : d;
}

// A premultiplied RGBA float image: layers compose by "over" without fringes.
struct Canvas {
    int w, h;
    std::vector<float> px;
    Canvas(int w, int h) : w(w), h(h), px(static_cast<size_t>(w) * h * 4, 0.0f) {}

    // Lays paint(x, y) -> {colour, alpha} over the image; (x, y) is the pixel
    // centre relative to (cx, cy).
    void Layer(float cx, float cy, const std::function<void(float, float, Rgb&, float&)>& paint) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Rgb c{1, 1, 1};
                float a = 0.0f;
                paint(x + 0.5f - cx, y + 0.5f - cy, c, a);
                a = Clamp01(a);
                if (a <= 0.0f) continue;
                float* p = &px[(static_cast<size_t>(y) * w + x) * 4];
                p[0] = c.r * a + p[0] * (1.0f - a);
                p[1] = c.g * a + p[1] * (1.0f - a);
                p[2] = c.b * a + p[2] * (1.0f - a);
                p[3] = a + p[3] * (1.0f - a);
            }
    }

    // Fades everything out between two radii about the centre: images that are
    // drawn turned must leave their corners empty, or the square would show.
    void ClipToCircle(float inner, float outer) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float r = std::hypot(x + 0.5f - w * 0.5f, y + 0.5f - h * 0.5f);
                float keep = 1.0f - Smoothstep(inner, outer, r);
                for (int k = 0; k < 4; ++k) px[(static_cast<size_t>(y) * w + x) * 4 + k] *= keep;
            }
    }
};

unsigned char ToByte(float v) {
    return static_cast<unsigned char>(std::lround(Clamp01(v) * 255.0f));
}

bool failed = false;

// Writes name.png (colour, opaque) and name_a.png (alpha). Colours under
// transparent pixels are spread out from the drawn ones, so texture filtering
// at the edges mixes in the shape's own colour, never black.
void SaveWithAlpha(const std::string& name, Canvas canvas) {
    canvas.ClipToCircle(canvas.w * 0.5f - 1.5f, canvas.w * 0.5f);
    const int w = canvas.w, h = canvas.h;
    const size_t n = static_cast<size_t>(w) * h;
    std::vector<float> rgb(n * 3, 0.0f);
    std::vector<unsigned char> known(n, 0), alpha(n);
    for (size_t i = 0; i < n; ++i) {
        const float* p = &canvas.px[i * 4];
        alpha[i] = ToByte(p[3]);
        if (alpha[i] == 0) continue;
        for (int k = 0; k < 3; ++k) rgb[i * 3 + k] = p[k] / p[3];
        known[i] = 1;
    }
    for (int pass = 0; pass < std::max(w, h); ++pass) {
        std::vector<size_t> fresh;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                size_t i = static_cast<size_t>(y) * w + x;
                if (known[i]) continue;
                float sum[3] = {0, 0, 0};
                int count = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        size_t j = static_cast<size_t>(ny) * w + nx;
                        if (known[j] != 1) continue;
                        for (int k = 0; k < 3; ++k) sum[k] += rgb[j * 3 + k];
                        ++count;
                    }
                if (count == 0) continue;
                for (int k = 0; k < 3; ++k) rgb[i * 3 + k] = sum[k] / count;
                fresh.push_back(i);
            }
        if (fresh.empty()) break;
        // Marked only after the pass, so each ring is filled from the one before.
        for (size_t i : fresh) known[i] = 1;
    }
    ol::Image colour;
    colour.width = w;
    colour.height = h;
    colour.rgba.resize(n * 4);
    for (size_t i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k)
            colour.rgba[i * 4 + k] = known[i] ? ToByte(rgb[i * 3 + k]) : 255;
        colour.rgba[i * 4 + 3] = 255;
    }
    if (!ol::WritePng(name + ".png", colour)) failed = true;
    if (!ol::WritePngGrey(name + "_a.png", w, h, alpha)) failed = true;
}

// Tinted sprites: white, with the shape carried by the alpha alone.
void SaveSprite(const std::string& name, int size,
                const std::function<float(float, float)>& alphaAt) {
    Canvas canvas(size, size);
    canvas.Layer(size * 0.5f, size * 0.5f,
                 [&](float x, float y, Rgb&, float& a) { a = alphaAt(x, y); });
    SaveWithAlpha(name, canvas);
}

// Fades a sprite out before the edge of its square, whatever its shape.
float EdgeWindow(float r, float inner, float outer) { return 1.0f - Smoothstep(inner, outer, r); }

// Projectile sprites are 256 x 256 and drawn about their centre (128, 128).

// The soft light blob: particles, halos and glows are all this sprite.
float GlowAlpha(float x, float y) {
    float t = std::hypot(x, y) / 124.0f;
    if (t >= 1.0f) return 0.0f;
    float body = std::pow(1.0f - t * t, 3.0f);
    float core = std::exp(-t * t / 0.02f);
    return 0.8f * body + 0.2f * core;
}

// A hot core inside a ring, with three brighter arcs on the ring so its spin shows.
float ProtonAlpha(float x, float y) {
    float r = std::hypot(x, y);
    float angle = std::atan2(y, x);
    float core = Coverage(r - 26.0f) * 0.95f + 0.55f * Glow(r - 26.0f, 12.0f);
    float arcs = 0.5f + 0.5f * std::cos(3.0f * angle);
    float ringWidth = 5.0f + 4.0f * arcs;
    float ringDistance = std::fabs(r - 70.0f) - ringWidth;
    float ring =
        Coverage(ringDistance) * (0.55f + 0.45f * arcs) + 0.35f * Glow(ringDistance, 10.0f);
    float haze = 0.25f * std::exp(-r * r / (2.0f * 60.0f * 60.0f));
    float a = 1.0f - (1.0f - Clamp01(core)) * (1.0f - Clamp01(ring)) * (1.0f - haze);
    return a * EdgeWindow(r, 100.0f, 126.0f);
}

float StarAlpha(float x, float y) {
    float r = std::hypot(x, y);
    float d = StarDistance(x, y, 5, 104.0f, 44.0f);
    float body = Coverage(d) * (0.8f + 0.2f * std::exp(-r / 40.0f));
    float glow = 0.4f * Glow(d, 12.0f);
    float a = 1.0f - (1.0f - body) * (1.0f - glow);
    return a * EdgeWindow(r, 112.0f, 127.0f);
}

// Pick-up icons are 64 x 64, turned about (32, 32) and drawn in their own colours.

// The disc every pick-up icon sits on: a dark glass face with a neon rim.
void Badge(Canvas& c, Rgb rim) {
    c.Layer(32, 32, [&](float x, float y, Rgb& col, float& a) {
        float r = std::hypot(x, y);
        col = rim * 0.6f;
        a = 0.5f * Glow(r - 30.0f, 1.5f) * Coverage(r - 31.5f);
    });
    c.Layer(32, 32, [&](float x, float y, Rgb& col, float& a) {
        float r = std::hypot(x, y);
        col = Mix(Rgb{0.02f, 0.02f, 0.06f}, rim * 0.25f, Smoothstep(10.0f, 29.0f, r));
        a = 0.7f * Coverage(r - 29.0f);
    });
    c.Layer(32, 32, [&](float x, float y, Rgb& col, float& a) {
        col = Mix(rim, Rgb{1, 1, 1}, 0.3f);
        a = Coverage(std::fabs(std::hypot(x, y) - 28.5f) - 1.1f);
    });
}

// A neon stroke: coloured glow, coloured body, near-white core.
void Neon(Canvas& c, Rgb colour, float glowReach, float coreInset,
          const std::function<float(float, float)>& dist) {
    c.Layer(32, 32, [&](float x, float y, Rgb& col, float& a) {
        col = colour;
        a = 0.55f * Glow(dist(x, y), glowReach);
    });
    c.Layer(32, 32, [&](float x, float y, Rgb& col, float& a) {
        col = colour;
        a = Coverage(dist(x, y));
    });
    c.Layer(32, 32, [&](float x, float y, Rgb& col, float& a) {
        col = Mix(colour, Rgb{1, 1, 1}, 0.75f);
        a = Coverage(dist(x, y) + coreInset);
    });
}

const Rgb kProtonBlue{0.45f, 0.5f, 1.0f};
const Rgb kStarCyan{0.45f, 1.0f, 1.0f};
const Rgb kLaserRed{1.0f, 0.22f, 0.02f};
const Rgb kBeamViolet{0.5f, 0.25f, 1.0f};
const Rgb kHealGreen{0.15f, 1.0f, 0.3f};
const Rgb kBombOrange{1.0f, 0.6f, 0.05f};

void IconProtonGun(const std::string& name) {
    Canvas c(64, 64);
    Badge(c, kProtonBlue);
    Neon(c, kProtonBlue, 4.0f, 1.0f,
         [](float x, float y) { return std::fabs(std::hypot(x, y) - 15.0f) - 1.6f; });
    Neon(c, kProtonBlue, 4.0f, 3.0f, [](float x, float y) { return std::hypot(x, y) - 8.0f; });
    // A single satellite spark on the ring shows the icon turning.
    Neon(c, kProtonBlue, 2.0f, 1.0f,
         [](float x, float y) { return std::hypot(x - 10.6f, y + 10.6f) - 2.6f; });
    SaveWithAlpha(name, c);
}

void IconStarGun(const std::string& name) {
    Canvas c(64, 64);
    Badge(c, kStarCyan);
    Neon(c, kStarCyan, 4.0f, 3.0f,
         [](float x, float y) { return StarDistance(x, y, 5, 22.0f, 9.5f); });
    SaveWithAlpha(name, c);
}

float BeamDistance(float x, float y, float ax, float ay, float bx, float by, float halfWidth) {
    return SegmentDistance(x, y, ax, ay, bx, by) - halfWidth;
}

void IconLaserGun(const std::string& name) {
    Canvas c(64, 64);
    Badge(c, kLaserRed);
    Neon(c, kLaserRed, 3.5f, 1.4f,
         [](float x, float y) { return BeamDistance(x, y, -18, 12, 18, -12, 3.0f); });
    Neon(c, kLaserRed, 3.0f, 2.0f,
         [](float x, float y) { return std::hypot(x + 18.0f, y - 12.0f) - 4.5f; });
    SaveWithAlpha(name, c);
}

void IconLaserShotgun(const std::string& name) {
    Canvas c(64, 64);
    Badge(c, kLaserRed);
    Neon(c, kLaserRed, 3.0f, 1.0f, [](float x, float y) {
        float d = 1e9f;
        for (int i = -2; i <= 2; ++i) {
            float a = i * 0.33f;
            d = std::min(d, BeamDistance(x, y, -18, 0, -18 + 36.0f * std::cos(a),
                                         36.0f * std::sin(a), 1.8f));
        }
        return d;
    });
    Neon(c, kLaserRed, 3.0f, 2.0f,
         [](float x, float y) { return std::hypot(x + 18.0f, y) - 4.5f; });
    SaveWithAlpha(name, c);
}

void IconParticleCannon(const std::string& name) {
    Canvas c(64, 64);
    Badge(c, kBeamViolet);
    auto wave = [](float t) { return 6.0f * std::sin(t * 0.23f); };
    Neon(c, kBeamViolet, 3.5f, 1.3f, [&](float x, float y) {
        float d = 1e9f;
        for (float t = -21.0f; t < 21.0f; t += 1.0f)
            d = std::min(d, SegmentDistance(x, y, t, wave(t), t + 1.0f, wave(t + 1.0f)));
        return d - 2.2f;
    });
    // The particles the beam sheds to its sides.
    static const float dots[][3] = {{-13, -9, 1.8f}, {-4, 9, 1.6f},  {5, -10, 1.9f},
                                    {14, 9, 1.5f},   {-19, 8, 1.3f}, {19, -7, 1.4f}};
    Neon(c, kBeamViolet, 2.0f, 0.8f, [&](float x, float y) {
        float d = 1e9f;
        for (const auto& dot : dots) d = std::min(d, std::hypot(x - dot[0], y - dot[1]) - dot[2]);
        return d;
    });
    SaveWithAlpha(name, c);
}

float BoxDistance(float x, float y, float halfW, float halfH, float round) {
    float qx = std::fabs(x) - halfW + round, qy = std::fabs(y) - halfH + round;
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - round;
}

void IconHeal(const std::string& name) {
    Canvas c(64, 64);
    Badge(c, kHealGreen);
    Neon(c, kHealGreen, 4.0f, 2.2f, [](float x, float y) {
        return std::min(BoxDistance(x, y, 18.0f, 6.0f, 2.0f), BoxDistance(x, y, 6.0f, 18.0f, 2.0f));
    });
    SaveWithAlpha(name, c);
}

// A bomb as a shaded sphere inside a tilted orbit ring.
void IconBomb(const std::string& name) {
    Canvas c(64, 64);
    Badge(c, kBombOrange);
    const float ringA = 22.0f, ringB = 8.0f, tilt = -0.45f;
    auto ringDistance = [&](float x, float y, bool front) {
        float ct = std::cos(tilt), st = std::sin(tilt);
        float u = x * ct + y * st, v = -x * st + y * ct;
        if ((v > 0.0f) != front) return 1e9f;
        // Distance to an ellipse, to first order: the implicit value over its gradient.
        float f = u * u / (ringA * ringA) + v * v / (ringB * ringB) - 1.0f;
        float gx = 2.0f * u / (ringA * ringA), gy = 2.0f * v / (ringB * ringB);
        return std::fabs(f) / std::max(std::hypot(gx, gy), 1e-4f) - 1.4f;
    };
    Neon(c, kBombOrange, 3.0f, 0.9f, [&](float x, float y) { return ringDistance(x, y, false); });
    c.Layer(32, 32, [&](float x, float y, Rgb& col, float& a) {
        float r = std::hypot(x, y);
        a = 0.6f * Glow(r - 13.0f, 4.0f);
        col = kBombOrange;
    });
    c.Layer(32, 32, [&](float x, float y, Rgb& col, float& a) {
        float r = std::hypot(x, y);
        float light = Clamp01(1.0f - std::hypot(x + 5.0f, y + 5.0f) / 22.0f);
        col = Mix(Rgb{0.45f, 0.14f, 0.0f}, Rgb{1.0f, 0.85f, 0.45f}, light * light);
        a = Coverage(r - 13.0f);
    });
    Neon(c, kBombOrange, 3.0f, 0.9f, [&](float x, float y) { return ringDistance(x, y, true); });
    SaveWithAlpha(name, c);
}

// 32 x 32, turned about (16, 16) and drawn additively: it can only brighten
// what lies below, so it is all light and no dark outline.
void Cursor(const std::string& name) {
    Canvas c(32, 32);
    const Rgb colour{0.75f, 1.0f, 0.9f};
    auto shape = [](float x, float y) {
        float r = std::hypot(x, y);
        float ring = std::fabs(r - 8.5f) - 0.9f;
        float ticks = 1e9f;
        for (int i = 0; i < 4; ++i) {
            float a = i * kPi * 0.5f, dx = std::cos(a), dy = std::sin(a);
            ticks = std::min(
                ticks,
                SegmentDistance(x, y, dx * 11.0f, dy * 11.0f, dx * 14.3f, dy * 14.3f) - 0.9f);
        }
        float dot = r - 1.3f;
        return std::min(ring, std::min(ticks, dot));
    };
    c.Layer(16, 16, [&](float x, float y, Rgb& col, float& a) {
        col = colour;
        a = 0.3f * Glow(shape(x, y), 1.5f);
    });
    c.Layer(16, 16, [&](float x, float y, Rgb& col, float& a) {
        col = colour;
        a = Coverage(shape(x, y));
    });
    SaveWithAlpha(name, c);
}

// It exactly covers the larger world (1536 x 1152) and so is blitted once in
// either screen mode; every element also wraps around its edges, so tiling it
// would show no seam either.
constexpr int kBgW = 1536, kBgH = 1152;
constexpr int kGridStep = 64;         // divides both sides, so the grid wraps
constexpr int kMajorEvery = 3;        // 192 px, also a divisor of both sides
constexpr float kGridOffset = 32.0f;  // keeps lines off the image's own edges

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

// Value noise that repeats every cellsX x cellsY lattice cells across the image.
float PeriodicNoise(float x, float y, int cellsX, int cellsY, uint32_t seed) {
    float u = x / kBgW * cellsX, v = y / kBgH * cellsY;
    float fu = std::floor(u), fv = std::floor(v);
    float tu = u - fu, tv = v - fv;
    tu = tu * tu * tu * (tu * (tu * 6.0f - 15.0f) + 10.0f);
    tv = tv * tv * tv * (tv * (tv * 6.0f - 15.0f) + 10.0f);
    auto wrap = [](int i, int n) { return static_cast<uint32_t>(((i % n) + n) % n); };
    int iu = static_cast<int>(fu), iv = static_cast<int>(fv);
    uint32_t x0 = wrap(iu, cellsX), x1 = wrap(iu + 1, cellsX);
    uint32_t y0 = wrap(iv, cellsY), y1 = wrap(iv + 1, cellsY);
    auto value = [&](uint32_t a, uint32_t b) {
        return (Hash(a, b, seed) & 0xffffff) / 16777215.0f;
    };
    float top = value(x0, y0) + (value(x1, y0) - value(x0, y0)) * tu;
    float bottom = value(x0, y1) + (value(x1, y1) - value(x0, y1)) * tu;
    return top + (bottom - top) * tv;
}

// Octaves from 384 px cells (4 x 3 across the image) down.
float Fbm(float x, float y, int octaves, uint32_t seed) {
    float sum = 0.0f, amp = 0.5f, norm = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * PeriodicNoise(x, y, 4 << o, 3 << o, seed + o * 101u);
        norm += amp;
        amp *= 0.5f;
    }
    return sum / norm;
}

void Background(const std::string& name) {
    std::vector<Rgb> img(static_cast<size_t>(kBgW) * kBgH);
    const Rgb deep{0.010f, 0.008f, 0.030f};
    const Rgb nebulaA{0.30f, 0.08f, 0.45f};  // violet
    const Rgb nebulaB{0.04f, 0.22f, 0.40f};  // teal blue
    const Rgb nebulaC{0.35f, 0.05f, 0.22f};  // magenta
    const Rgb gridColour{0.20f, 0.40f, 0.90f};
    for (int y = 0; y < kBgH; ++y)
        for (int x = 0; x < kBgW; ++x) {
            float fx = x + 0.5f, fy = y + 0.5f;
            // Warping the lookup by another noise field turns blobs into wisps.
            float wx = Fbm(fx, fy, 3, 11) - 0.5f, wy = Fbm(fx, fy, 3, 23) - 0.5f;
            float sx = fx + 260.0f * wx, sy = fy + 260.0f * wy;
            float clouds = Fbm(sx, sy, 6, 37);
            float blotches = Smoothstep(0.42f, 0.68f, Fbm(fx, fy, 3, 55));
            float ridge = 1.0f - std::fabs(2.0f * Fbm(sx * 2.0f, sy * 2.0f, 4, 61) - 1.0f);
            float density = blotches * (0.7f * Smoothstep(0.3f, 0.75f, clouds) +
                                        0.5f * ridge * ridge * ridge * ridge);
            float hue = Fbm(sx, sy, 2, 71);
            Rgb nebula = Mix(Mix(nebulaB, nebulaA, Smoothstep(0.3f, 0.6f, hue)), nebulaC,
                             Smoothstep(0.6f, 0.8f, hue));

            float gx = std::fabs(std::remainder(fx - kGridOffset, static_cast<float>(kGridStep)));
            float gy = std::fabs(std::remainder(fy - kGridOffset, static_cast<float>(kGridStep)));
            float majorStep = static_cast<float>(kGridStep * kMajorEvery);
            float mx = std::fabs(std::remainder(fx - kGridOffset, majorStep));
            float my = std::fabs(std::remainder(fy - kGridOffset, majorStep));
            auto line = [](float d, float width) {
                return std::exp(-d * d / (2.0f * width * width));
            };
            float grid = 0.07f * std::max(line(gx, 0.6f), line(gy, 0.6f)) +
                         0.035f * std::max(line(mx, 1.8f), line(my, 1.8f)) +
                         0.05f * std::max(line(mx, 0.7f), line(my, 0.7f));
            float node = 0.12f * line(gx, 1.2f) * line(gy, 1.2f);
            // The grid breathes across the field instead of lying flat.
            float gridLight = 0.5f + 1.0f * Fbm(fx, fy, 2, 97) + 0.8f * density;

            img[static_cast<size_t>(y) * kBgW + x] =
                deep + nebula * (0.8f * density) + gridColour * ((grid + node) * gridLight);
        }

    // mt19937's raw output is fixed by the standard (unlike its distributions),
    // so the stars land in the same places with every standard library.
    std::mt19937 rng(20240611u);
    auto uniform = [](std::mt19937& g) { return static_cast<float>(g() >> 8) / 16777216.0f; };
    const Rgb starTints[] = {
        {1.0f, 1.0f, 1.0f}, {0.7f, 0.8f, 1.0f}, {1.0f, 0.9f, 0.7f}, {0.8f, 0.7f, 1.0f}};
    auto splat = [&](float cx, float cy, float sigma, float flare, Rgb colour) {
        int reach = static_cast<int>(std::ceil(sigma * 4.0f + flare));
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                int x = static_cast<int>(std::floor(cx)) + dx,
                    y = static_cast<int>(std::floor(cy)) + dy;
                float ox = x + 0.5f - cx, oy = y + 0.5f - cy;
                float k = std::exp(-(ox * ox + oy * oy) / (2.0f * sigma * sigma));
                if (flare > 0.0f) {
                    float spike = std::exp(-std::fabs(ox) / 0.6f) *
                                      std::exp(-std::fabs(oy) / (flare * 0.35f)) +
                                  std::exp(-std::fabs(oy) / 0.6f) *
                                      std::exp(-std::fabs(ox) / (flare * 0.35f));
                    k += 0.35f * spike;
                }
                Rgb& p = img[static_cast<size_t>(((y % kBgH) + kBgH) % kBgH) * kBgW +
                             ((x % kBgW) + kBgW) % kBgW];
                p = p + colour * k;
            }
    };
    for (int i = 0; i < 900; ++i) {
        float x = uniform(rng) * kBgW, y = uniform(rng) * kBgH;
        float b = 0.08f + 0.5f * std::pow(uniform(rng), 3.0f);
        Rgb tint = starTints[static_cast<int>(uniform(rng) * 4.0f) % 4];
        splat(x, y, 0.45f + 0.35f * uniform(rng), 0.0f, tint * b);
    }
    for (int i = 0; i < 14; ++i) {
        float x = uniform(rng) * kBgW, y = uniform(rng) * kBgH;
        Rgb tint = starTints[static_cast<int>(uniform(rng) * 4.0f) % 4];
        float flare = 7.0f + 5.0f * uniform(rng);
        float b = 0.55f + 0.3f * uniform(rng);
        splat(x, y, 0.9f, flare, tint * b);
    }

    ol::Image out;
    out.width = kBgW;
    out.height = kBgH;
    out.rgba.resize(img.size() * 4);
    for (size_t i = 0; i < img.size(); ++i) {
        out.rgba[i * 4 + 0] = ToByte(img[i].r);
        out.rgba[i * 4 + 1] = ToByte(img[i].g);
        out.rgba[i * 4 + 2] = ToByte(img[i].b);
        out.rgba[i * 4 + 3] = 255;
    }
    if (!ol::WritePng(name, out)) failed = true;
}

// The menu icon: the player's ship, its glowing orange ring, on a tile of the
// dark field. Drawn in units of the 256-pixel icon and scaled, so every size is
// drawn sharp instead of shrunk.
void Icon(const std::string& name, int size) {
    Canvas c(size, size);
    const float s = size / 256.0f;
    const float px = 1.0f / s;  // one pixel in design units
    const Rgb deep{0.010f, 0.008f, 0.030f};
    const Rgb violet{0.30f, 0.08f, 0.45f};
    const Rgb teal{0.04f, 0.22f, 0.40f};
    const Rgb gridColour{0.20f, 0.40f, 0.90f};
    const Rgb orange{1.0f, 150.0f / 255.0f, 0.0f};
    const float ringRadius = 62.0f, ringHalfWidth = std::max(5.0f, 1.1f * px);
    // Distances in design units; Coverage wants pixels.
    auto cover = [&](float d) { return Coverage(d * s); };
    auto tile = [](float x, float y) { return BoxDistance(x, y, 120.0f, 120.0f, 44.0f); };
    const float centre = size * 0.5f;
    auto layer = [&](const std::function<void(float, float, Rgb&, float&)>& paint) {
        c.Layer(centre, centre, [&](float x, float y, Rgb& col, float& a) {
            paint(x / s, y / s, col, a);
            a *= cover(tile(x / s, y / s));
        });
    };

    layer([&](float x, float y, Rgb& col, float& a) {
        float violetHaze = std::exp(-(std::pow(x + 60.0f, 2.0f) + std::pow(y + 70.0f, 2.0f)) /
                                    (2.0f * 80.0f * 80.0f));
        float tealHaze = std::exp(-(std::pow(x - 70.0f, 2.0f) + std::pow(y - 80.0f, 2.0f)) /
                                  (2.0f * 70.0f * 70.0f));
        float gx = std::fabs(std::remainder(x, 64.0f)), gy = std::fabs(std::remainder(y, 64.0f));
        float lineWidth = std::max(1.5f, 0.8f * px);
        float grid =
            0.22f * std::max(Coverage((gx - lineWidth) * s), Coverage((gy - lineWidth) * s));
        col = deep + violet * (0.55f * violetHaze) + teal * (0.5f * tealHaze) + gridColour * grid;
        a = 1.0f;
    });
    // The halo, the ship's glow sprite tinted orange.
    layer([&](float x, float y, Rgb& col, float& a) {
        col = orange;
        a = 0.75f * GlowAlpha(x * 124.0f / 150.0f, y * 124.0f / 150.0f);
    });
    // Sparks left behind as it flies up and to the right.
    static const float sparks[][3] = {{-92, 70, 7}, {-70, 96, 5}, {-104, 100, 4}, {-60, 66, 4}};
    layer([&](float x, float y, Rgb& col, float& a) {
        float d = 1e9f;
        for (const auto& spark : sparks)
            d = std::min(d, std::hypot(x - spark[0], y - spark[1]) - spark[2]);
        col = Mix(orange, Rgb{1, 1, 1}, 0.35f);
        a = std::max(cover(d), 0.6f * Glow(d, 8.0f));
    });
    // Full health: the disc inside the ring.
    layer([&](float x, float y, Rgb& col, float& a) {
        col = orange;
        a = 0.45f * cover(std::hypot(x, y) - ringRadius);
    });
    layer([&](float x, float y, Rgb& col, float& a) {
        float d = std::fabs(std::hypot(x, y) - ringRadius) - ringHalfWidth;
        col = Mix(orange, Rgb{1, 1, 1}, 0.2f);
        a = std::max(cover(d), 0.5f * Glow(d, 10.0f));
    });

    ol::Image out;
    out.width = out.height = size;
    out.rgba.resize(c.px.size());
    for (size_t i = 0; i < c.px.size(); i += 4) {
        float alpha = c.px[i + 3];
        for (int k = 0; k < 3; ++k)
            out.rgba[i + k] = alpha > 0.0f ? ToByte(c.px[i + k] / alpha) : 0;
        out.rgba[i + 3] = ToByte(alpha);
    }
    if (!ol::WritePng(name, out)) failed = true;
}

// Icons for the desktop's menu, in the sizes of its hicolor theme.
int DrawIcons(const std::string& out) {
    for (int size : {48, 64, 128, 256}) {
        const std::string dir =
            out + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        std::error_code error;
        std::filesystem::create_directories(dir, error);
        if (error) {
            std::fprintf(stderr, "gen_assets: cannot create '%s': %s\n", dir.c_str(),
                         error.message().c_str());
            return 1;
        }
        Icon(dir + "/quorvane.png", size);
    }
    return failed ? 1 : 0;
}

bool ReadWhole(const std::string& name, std::vector<unsigned char>& bytes) {
    FILE* f = std::fopen(name.c_str(), "rb");
    if (f == nullptr) return false;
    unsigned char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

void PutLe(std::vector<unsigned char>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// The Windows program's icon: the menu icon in the sizes Windows shows, each
// kept as a PNG inside the .ico (an entry Windows reads since Vista).
int DrawIco(const std::string& name) {
    const int sizes[] = {16, 20, 24, 32, 40, 48, 64, 256};
    std::vector<std::vector<unsigned char>> images;
    for (int size : sizes) {
        const std::string part = name + "." + std::to_string(size) + ".png";
        Icon(part, size);
        images.emplace_back();
        const bool read = ReadWhole(part, images.back());
        std::remove(part.c_str());
        if (failed || !read) {
            std::fprintf(stderr, "gen_assets: cannot draw the %d-pixel icon for '%s'\n", size,
                         name.c_str());
            return 1;
        }
    }
    std::vector<unsigned char> out;
    PutLe(out, 0, 2);  // reserved
    PutLe(out, 1, 2);  // an icon
    PutLe(out, static_cast<uint32_t>(images.size()), 2);
    uint32_t at = 6 + 16 * static_cast<uint32_t>(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const int size = sizes[i];
        PutLe(out, size >= 256 ? 0 : size, 1);  // 0 stands for 256
        PutLe(out, size >= 256 ? 0 : size, 1);
        PutLe(out, 0, 1);   // no palette
        PutLe(out, 0, 1);   // reserved
        PutLe(out, 1, 2);   // planes
        PutLe(out, 32, 2);  // bits a pixel
        PutLe(out, static_cast<uint32_t>(images[i].size()), 4);
        PutLe(out, at, 4);
        at += static_cast<uint32_t>(images[i].size());
    }
    for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());
    FILE* f = std::fopen(name.c_str(), "wb");
    const bool ok = f != nullptr && std::fwrite(out.data(), 1, out.size(), f) == out.size();
    if (f != nullptr && std::fclose(f) != 0) return 1;
    if (!ok) {
        std::fprintf(stderr, "gen_assets: cannot write '%s'\n", name.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--icons") return DrawIcons(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--ico") return DrawIco(argv[2]);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR | --icons ICONDIR | --ico FILE.ico\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    std::error_code error;
    for (const char* sub : {"projectiles", "weapons", "bonuses", "bombs", "backgrounds", "icons"}) {
        std::filesystem::create_directories(out + "/" + sub, error);
        if (error) {
            std::fprintf(stderr, "gen_assets: cannot create '%s/%s': %s\n", out.c_str(), sub,
                         error.message().c_str());
            return 1;
        }
    }
    SaveSprite(out + "/projectiles/1", 256, GlowAlpha);
    SaveSprite(out + "/projectiles/2", 256, ProtonAlpha);
    SaveSprite(out + "/projectiles/3", 256, StarAlpha);
    IconProtonGun(out + "/weapons/1");
    IconStarGun(out + "/weapons/2");
    IconLaserGun(out + "/weapons/3");
    IconLaserShotgun(out + "/weapons/4");
    IconParticleCannon(out + "/weapons/5");
    IconHeal(out + "/bonuses/1");
    IconBomb(out + "/bombs/1");
    Cursor(out + "/cursor");
    Background(out + "/backgrounds/1.png");
    // The window's own icon, which the game hands the window manager at run time.
    for (int size : {16, 32, 48, 64, 128})
        Icon(out + "/icons/" + std::to_string(size) + ".png", size);
    return failed ? 1 : 0;
}
