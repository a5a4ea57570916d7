#pragma once
#include "ol/core/Vec2D.h"

namespace ol {

// Where and how a shape is put on screen: an offset, a rotation in radians
// (positive turns counter-clockwise on a y-down screen), a stretch and the
// pivot the rotation and stretch act about.
class Placement {
public:
    Placement() = default;
    explicit Placement(Vec2D position, float rotation = 0.0f, float stretch = 1.0f,
                       Vec2D rotationPivot = Vec2D());

    void SetPosition(Vec2D p) { position = p; }
    Vec2D GetPosition() const { return position; }
    void SetRotation(float radians) { rotation = radians; }
    float GetRotation() const { return rotation; }
    void SetStretch(float s) { stretch = s; }
    float GetStretch() const { return stretch; }
    void SetRotationPivot(Vec2D p) { pivot = p; }
    Vec2D GetRotationPivot() const { return pivot; }

    // Accumulates another placement into this one: positions and rotations
    // add, stretches multiply. The pivot is kept.
    void Accumulate(const Placement& other);

    // Maps a point: stretch and turn about the pivot, then shift by position.
    Vec2D Apply(Vec2D p) const;

private:
    Vec2D position;
    float rotation = 0.0f;
    float stretch = 1.0f;
    Vec2D pivot;
};

}  // namespace ol
