#pragma once

namespace ol {

struct Vec2D {
    float x = 0, y = 0;
    Vec2D() = default;
    Vec2D(float x, float y) : x(x), y(y) {}
    Vec2D operator+(const Vec2D& o) const { return {x + o.x, y + o.y}; }
    Vec2D operator-(const Vec2D& o) const { return {x - o.x, y - o.y}; }
    Vec2D operator*(float s) const { return {x * s, y * s}; }
};

}  // namespace ol
