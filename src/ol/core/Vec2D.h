#pragma once

namespace ol {

// Pi, as every angle conversion of the kit and the game uses it.
constexpr double kPi = 3.141592653589793;

struct Vec2D {
    float x = 0, y = 0;
    Vec2D() = default;
    Vec2D(float x, float y) : x(x), y(y) {}
    Vec2D operator+(const Vec2D& o) const { return {x + o.x, y + o.y}; }
    Vec2D operator-(const Vec2D& o) const { return {x - o.x, y - o.y}; }
    Vec2D operator*(float s) const { return {x * s, y * s}; }
};

}  // namespace ol
