#pragma once
// Vertex generation for the kit's shapes and sprites: pure maths, no GL. The
// backend feeds the results to its batcher; triangle lists are appended to a
// caller's vector so a frame can reuse one scratch buffer.
#include <vector>

#include "ol/core/Vec2D.h"

namespace ol {

// The segments a-b and c-d share a point. Exact orientation tests:
// collinear touching and overlapping count, and a zero-length segment is a
// point that touches when it lies on the other.
bool SegmentsTouch(Vec2D a, Vec2D b, Vec2D c, Vec2D d);

// Segments of a circle or ellipse of the given (largest) radius: accuracy
// segments per pixel of radius, at least 8 and at most 512.
int CircleSegments(float radius, float accuracy);

// Points on an ellipse, starting at angle 0 and growing in angle (clockwise
// on a y-down screen); the last point does not repeat the first.
void EllipsePoints(Vec2D center, float xRadius, float yRadius, int segments,
                   std::vector<Vec2D>& out);

// Corners of a rectangle with rounded corners (radius clamped to half the
// shorter side), clockwise on screen from the top-left arc.
void RoundedRectPoints(float x, float y, float w, float h, float roundness, float accuracy,
                       std::vector<Vec2D>& out);

// A convex polygon as a fan of triangles from its first point.
void AppendFan(const Vec2D* points, int count, std::vector<Vec2D>& triangles);

// The band of the given width centred on a closed polygon's edges, with
// mitred corners (the miter is limited so sharp corners stay bounded).
void AppendRing(const Vec2D* points, int count, float width, std::vector<Vec2D>& triangles);

// A segment stroked to width (at least 1 pixel), as two triangles; nothing
// for a segment of zero length, which has no direction.
void AppendLine(Vec2D a, Vec2D b, float width, std::vector<Vec2D>& triangles);

// A rectangle's outline as four bars of width centred on its edges that do
// not overlap; a rectangle too thin for a hole comes out filled.
void AppendRectBars(float x, float y, float w, float h, float width, std::vector<Vec2D>& triangles);

// An axis-aligned rectangle as two triangles.
void AppendRect(float x, float y, float w, float h, std::vector<Vec2D>& triangles);

// The four screen corners of a sprite (top-left, top-right, bottom-right,
// bottom-left of the image) drawn w x h with the point (px, py) of the drawn
// rectangle on (x, y), turned about it by angle radians; a growing angle turns
// the image clockwise on a y-down screen.
void SpriteQuad(float x, float y, float w, float h, float px, float py, float angle,
                Vec2D corners[4]);

// The area of triangle abc inside the rectangle (0, 0)-(w, h), in square pixels.
float TriangleAreaInRect(Vec2D a, Vec2D b, Vec2D c, float w, float h);

}  // namespace ol
