/*
 * Turns lines, ellipses, rectangles and polygons into triangles of one colour and hands them to
 * the batch. A draw first checks that it can show anything, then builds an outline, if the shape
 * needs one, and from it a fan for the filled form or a ring for the outlined one. The point and
 * triangle lists are shared by all shapes and emptied for each use, so a list holds good only
 * until the next shape asks for it.
 */
#include "ol/Shapes.h"

#include <algorithm>
#include <cmath>

#include "ol/core/Geometry.h"
#include "ol/gl/Batch.h"

namespace ol {

namespace {
float circleAccuracy = 2.0f;

// A negative accuracy stands for the global setting, read at each draw, so SetCircleAccuracy also
// changes shapes that already exist. Zero is not negative and is passed on as it is.
float AccuracyOf(float accuracy) {
    return accuracy < 0.0f ? Settings::GetCircleAccuracy() : accuracy;
}

// Shapes build their triangles only when they can be drawn.
bool Drawable(const Rgba& c) { return backend::ContextLive() && c.a > 0.0f; }

// The shared lists shapes build in, emptied: outline points and triangles.
std::vector<Vec2D>& NewPoints() {
    // This must be another list than the one NewTriangles empties: DrawFilled and DrawRing still
    // read the outline while they write triangles.
    auto& pts = backend::Scratch2();
    pts.clear();
    return pts;
}

std::vector<Vec2D>& NewTriangles() {
    auto& tris = backend::Scratch();
    tris.clear();
    return tris;
}

// A closed outline drawn filled, or as a ring of the given width.
void DrawFilled(const std::vector<Vec2D>& pts, const Rgba& color) {
    auto& tris = NewTriangles();
    AppendFan(pts.data(), static_cast<int>(pts.size()), tris);
    backend::AddTriangles(tris, color);
}

void DrawRing(const std::vector<Vec2D>& pts, float width, const Rgba& color) {
    auto& tris = NewTriangles();
    AppendRing(pts.data(), static_cast<int>(pts.size()), width, tris);
    backend::AddTriangles(tris, color);
}

const std::vector<Vec2D>& OutlineOf(const Ellipse& e) {
    auto& pts = NewPoints();
    // The larger radius sets the segment count for the whole outline: radii of 10 and -40 give the
    // count for 40.
    const float radius = std::max(std::fabs(e.xRadius), std::fabs(e.yRadius));
    EllipsePoints(e.center, e.xRadius, e.yRadius, CircleSegments(radius, AccuracyOf(e.accuracy)),
                  pts);
    return pts;
}

const std::vector<Vec2D>& RoundedOutlineOf(const Rect& r) {
    auto& pts = NewPoints();
    RoundedRectPoints(r.x, r.y, r.w, r.h, r.roundness, AccuracyOf(r.accuracy), pts);
    return pts;
}

}  // namespace

namespace Settings {
float GetCircleAccuracy() { return circleAccuracy; }
void SetCircleAccuracy(float accuracy) { circleAccuracy = accuracy; }
}  // namespace Settings

bool Line::Collides(const Line& other) const {
    return SegmentsTouch(start, end, other.start, other.end);
}

// Returns a list of its own, not the shared one, so later draws leave it alone; the points are
// placed as Draw places them.
std::vector<Vec2D> Poly::GetTransformedVertices() const {
    std::vector<Vec2D> out;
    out.reserve(vertices.size());
    for (const Vec2D& v : vertices) out.push_back(placement.Apply(v));
    return out;
}

// The constructors live with the drawing so that the classes' vtables, emitted
// here, always come along with them from the static library.
Ellipse::Ellipse(Vec2D center, float xRadius, float yRadius, float lineWidth, float accuracy)
    : Shape(lineWidth), center(center), xRadius(xRadius), yRadius(yRadius), accuracy(accuracy) {}

Rect::Rect(float x, float y, float w, float h, float lineWidth, float roundness, float accuracy)
    : Shape(lineWidth), x(x), y(y), w(w), h(h), roundness(roundness), accuracy(accuracy) {}

// The vertices stay as given; the placement is applied afresh at each draw, so moving or turning
// the shape never builds up rounding in them.
Poly::Poly(const std::vector<Vec2D>& vertices, Vec2D pivot) : vertices(vertices) {
    placement.SetRotationPivot(pivot);
}

void Line::Draw(const Rgba& color) const {
    if (!Drawable(color)) return;
    auto& tris = NewTriangles();
    AppendLine(start, end, lineWidth, tris);
    backend::AddTriangles(tris, color);
}

void Ellipse::Draw(const Rgba& color) const {
    if (Drawable(color)) DrawFilled(OutlineOf(*this), color);
}

void Ellipse::DrawOutline(const Rgba& color) const {
    if (Drawable(color)) DrawRing(OutlineOf(*this), lineWidth, color);
}

void Rect::Draw(const Rgba& color) const {
    if (!Drawable(color)) return;
    if (roundness > 0.0f) {
        DrawFilled(RoundedOutlineOf(*this), color);
        return;
    }
    auto& tris = NewTriangles();
    AppendRect(x, y, w, h, tris);
    backend::AddTriangles(tris, color);
}

void Rect::DrawOutline(const Rgba& color) const {
    if (!Drawable(color)) return;
    if (roundness > 0.0f) {
        DrawRing(RoundedOutlineOf(*this), lineWidth, color);
        return;
    }
    auto& tris = NewTriangles();
    AppendRectBars(x, y, w, h, lineWidth, tris);
    backend::AddTriangles(tris, color);
}

void Poly::Draw(const Rgba& color) const {
    // Fewer than three points enclose no area; DrawOutline makes do with two.
    if (!Drawable(color) || vertices.size() < 3) return;
    auto& pts = NewPoints();
    for (const Vec2D& v : vertices) pts.push_back(placement.Apply(v));
    DrawFilled(pts, color);
}

void Poly::DrawOutline(const Rgba& color) const {
    if (!Drawable(color) || vertices.size() < 2) return;
    auto& pts = NewPoints();
    for (const Vec2D& v : vertices) pts.push_back(placement.Apply(v));
    DrawRing(pts, lineWidth, color);
}

}  // namespace ol
