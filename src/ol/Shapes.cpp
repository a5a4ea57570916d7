/*
 * Turns lines, ellipses, rectangles and polygons into triangles and hands them to the batcher in
 * one colour. Curved and polygon shapes first collect outline points, then make a fan for a fill
 * or a ring for an outline. The draw methods share two scratch buffers, so each clears what it
 * uses, and no other shape may be drawn between that clearing and AddTriangles.
 */
#include "ol/Shapes.h"

#include <algorithm>
#include <cmath>

#include "ol/Backend.h"
#include "ol/core/Geometry.h"

namespace ol {

namespace {

// A negative accuracy is looked up at each draw, so a changed setting also reaches shapes made
// earlier; zero and above are passed on as they are.
float AccuracyOf(float accuracy) { return accuracy < 0.0f ? Settings::GetCircleAccuracy() : accuracy; }

// Shapes build their triangles only when they can be drawn.
bool Drawable(const Rgba& c) { return backend::ContextLive() && c.a > 0.0f; }

}  // namespace

// The constructors live with the drawing so that the classes' vtables, emitted
// here, always come along with them from the static library.
Ellipse::Ellipse(Vec2D center, float xRadius, float yRadius, float lineWidth, float accuracy)
    : Shape(lineWidth), center(center), xRadius(xRadius), yRadius(yRadius), accuracy(accuracy) {}

Rect::Rect(float x, float y, float w, float h, float lineWidth, float roundness, float accuracy)
    : Shape(lineWidth), x(x), y(y), w(w), h(h), roundness(roundness), accuracy(accuracy) {}

// The vertices are kept as given; the pivot goes to the placement, which holds all later movement.
Poly::Poly(const std::vector<Vec2D>& vertices, Vec2D pivot) : vertices(vertices) {
    placement.SetRotationPivot(pivot);
}

void Line::Draw(const Rgba& color) const {
    if (!Drawable(color)) return;
    auto& tris = backend::Scratch();
    tris.clear();
    AppendLine(start, end, lineWidth, tris);
    backend::AddTriangles(tris, color);
}

void Ellipse::Draw(const Rgba& color) const {
    if (!Drawable(color)) return;
    auto& pts = backend::Scratch2();
    auto& tris = backend::Scratch();
    pts.clear();
    tris.clear();
    // The larger radius sets the number of segments, so an ellipse of 40 by 10 is cut as finely as
    // a circle of radius 40. The absolute values let a negative radius count by its size.
    EllipsePoints(center, xRadius, yRadius,
                  CircleSegments(std::max(std::fabs(xRadius), std::fabs(yRadius)), AccuracyOf(accuracy)), pts);
    AppendFan(pts.data(), static_cast<int>(pts.size()), tris);
    backend::AddTriangles(tris, color);
}

void Ellipse::DrawOutline(const Rgba& color) const {
    if (!Drawable(color)) return;
    auto& pts = backend::Scratch2();
    auto& tris = backend::Scratch();
    pts.clear();
    tris.clear();
    EllipsePoints(center, xRadius, yRadius,
                  CircleSegments(std::max(std::fabs(xRadius), std::fabs(yRadius)), AccuracyOf(accuracy)), pts);
    // Points and triangles need separate buffers: the ring is read through a raw pointer while the
    // triangle list grows.
    AppendRing(pts.data(), static_cast<int>(pts.size()), lineWidth, tris);
    backend::AddTriangles(tris, color);
}

void Rect::Draw(const Rgba& color) const {
    if (!Drawable(color)) return;
    auto& tris = backend::Scratch();
    tris.clear();
    // Zero or negative roundness means square corners, which need no outline points.
    if (roundness > 0.0f) {
        auto& pts = backend::Scratch2();
        pts.clear();
        RoundedRectPoints(x, y, w, h, roundness, AccuracyOf(accuracy), pts);
        AppendFan(pts.data(), static_cast<int>(pts.size()), tris);
    } else {
        AppendRect(x, y, w, h, tris);
    }
    backend::AddTriangles(tris, color);
}

void Rect::DrawOutline(const Rgba& color) const {
    if (!Drawable(color)) return;
    auto& tris = backend::Scratch();
    tris.clear();
    if (roundness > 0.0f) {
        auto& pts = backend::Scratch2();
        pts.clear();
        RoundedRectPoints(x, y, w, h, roundness, AccuracyOf(accuracy), pts);
        AppendRing(pts.data(), static_cast<int>(pts.size()), lineWidth, tris);
    } else {
        AppendRectBars(x, y, w, h, lineWidth, tris);
    }
    backend::AddTriangles(tris, color);
}

void Poly::Draw(const Rgba& color) const {
    // Fewer than three vertices enclose no area, so a default-made Poly draws nothing.
    if (!Drawable(color) || vertices.size() < 3) return;
    auto& pts = backend::Scratch2();
    auto& tris = backend::Scratch();
    pts.clear();
    tris.clear();
    // Placed copies are drawn and the stored vertices stay untouched, so repeated draws do not add
    // up the movement or its rounding errors.
    for (const Vec2D& v : vertices) pts.push_back(placement.Apply(v));
    AppendFan(pts.data(), static_cast<int>(pts.size()), tris);
    backend::AddTriangles(tris, color);
}

void Poly::DrawOutline(const Rgba& color) const {
    // Two vertices are enough here, since an outline needs only an edge.
    if (!Drawable(color) || vertices.size() < 2) return;
    auto& pts = backend::Scratch2();
    auto& tris = backend::Scratch();
    pts.clear();
    tris.clear();
    for (const Vec2D& v : vertices) pts.push_back(placement.Apply(v));
    AppendRing(pts.data(), static_cast<int>(pts.size()), lineWidth, tris);
    backend::AddTriangles(tris, color);
}

}  // namespace ol
