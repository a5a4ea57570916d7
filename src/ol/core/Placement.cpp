#include "ol/core/Placement.h"

#include "ol/core/Elementary.h"

namespace ol {

Placement::Placement(Vec2D position, float rotation, float stretch, Vec2D rotationPivot)
    : position(position), rotation(rotation), stretch(stretch), pivot(rotationPivot) {}

void Placement::Accumulate(const Placement& other) {
    position = position + other.position;
    rotation += other.rotation;
    stretch *= other.stretch;
}

// A positive rotation turns towards decreasing angles on a y-down screen,
// i.e. counter-clockwise as the player sees it.
Vec2D Placement::Apply(Vec2D p) const {
    const float dx = (p.x - pivot.x) * stretch;
    const float dy = (p.y - pivot.y) * stretch;
    double sd, cd;
    SinCos(rotation, sd, cd);
    const float c = static_cast<float>(cd), s = static_cast<float>(sd);
    return {pivot.x + c * dx + s * dy + position.x, pivot.y - s * dx + c * dy + position.y};
}

}  // namespace ol
