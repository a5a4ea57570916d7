/*
 * Turns 2D shapes into outlines and triangle lists, and answers questions about touching segments
 * and clipped areas, all in float and without shared state. EllipsePoints and RoundedRectPoints
 * produce closed outlines whose first point is not repeated; AppendFan can fill such an outline
 * and AppendRing can stroke it. Triangles are three consecutive points each. Output is appended to
 * the caller's vector, so several shapes can gather in one list.
 */
#include "ol/core/Geometry.h"

#include <algorithm>
#include <cmath>

namespace ol {

namespace {

float Cross(Vec2D a, Vec2D b) { return a.x * b.y - a.y * b.x; }
float Dot(Vec2D a, Vec2D b) { return a.x * b.x + a.y * b.y; }

void PushTriangle(std::vector<Vec2D>& t, Vec2D a, Vec2D b, Vec2D c) {
    t.push_back(a);
    t.push_back(b);
    t.push_back(c);
}

void PushQuad(std::vector<Vec2D>& t, Vec2D a, Vec2D b, Vec2D c, Vec2D d) {
    // The split runs along a-c, so the corners must come in order around the quad.
    PushTriangle(t, a, b, c);
    PushTriangle(t, a, c, d);
}

// p lies on segment a-b, given that the three points are collinear.
bool WithinBox(Vec2D a, Vec2D b, Vec2D p) {
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

int Side(float v) { return (v > 0.0f) - (v < 0.0f); }
}  // namespace

bool SegmentsTouch(Vec2D a, Vec2D b, Vec2D c, Vec2D d) {
    // Each pair tells on which side of one segment's line the other's ends lie. For (0,0)-(4,0)
    // and (2,-1)-(2,1), o1 and o2 are -1 and 1, o3 and o4 are 1 and -1: a crossing.
    const int o1 = Side(Cross(b - a, c - a));
    const int o2 = Side(Cross(b - a, d - a));
    const int o3 = Side(Cross(d - c, a - c));
    const int o4 = Side(Cross(d - c, b - c));
    // Proper crossing. A zero-length segment has all its orientations 0 and
    // is left to the on-segment tests below.
    if (o1 != o2 && o3 != o4) return true;
    // Side 0 means collinear, so the box test is enough; it also settles overlapping segments on
    // one line, where all four sides are 0.
    if (o1 == 0 && WithinBox(a, b, c)) return true;
    if (o2 == 0 && WithinBox(a, b, d)) return true;
    if (o3 == 0 && WithinBox(c, d, a)) return true;
    if (o4 == 0 && WithinBox(c, d, b)) return true;
    return false;
}

int CircleSegments(float radius, float accuracy) {
    const float wanted = std::ceil(std::fabs(radius) * accuracy);
    // Written as a negation so that NaN also gives 8; with both bounds tested first, the cast
    // stays in range.
    if (!(wanted > 8.0f)) return 8;
    return wanted > 512.0f ? 512 : static_cast<int>(wanted);
}

void EllipsePoints(Vec2D center, float xRadius, float yRadius, int segments,
                   std::vector<Vec2D>& out) {
    const float step = 2.0f * static_cast<float>(kPi) / static_cast<float>(segments);
    for (int i = 0; i < segments; ++i) {
        const float a = step * static_cast<float>(i);
        out.push_back({center.x + std::cos(a) * xRadius, center.y + std::sin(a) * yRadius});
    }
}

void RoundedRectPoints(float x, float y, float w, float h, float roundness, float accuracy,
                       std::vector<Vec2D>& out) {
    // At most half the shorter side, so that arcs cannot overlap: 40 by 10 with roundness 8 gives
    // r = 5. A negative side gives 0 and plain corners.
    const float r = std::max(0.0f, std::min(roundness, std::min(w, h) * 0.5f));
    if (r <= 0.0f) {
        out.push_back({x, y});
        out.push_back({x + w, y});
        out.push_back({x + w, y + h});
        out.push_back({x, y + h});
        return;
    }
    const int quarter = std::max(2, CircleSegments(r, accuracy) / 4);
    // Arc centres in screen-clockwise order, each arc spanning a quarter turn.
    const Vec2D centres[4] = {
        {x + r, y + r}, {x + w - r, y + r}, {x + w - r, y + h - r}, {x + r, y + h - r}};
    for (int c = 0; c < 4; ++c) {
        // Angle pi points left, so with y down the first arc runs from (x, y + r) to (x + r, y).
        // Both ends of an arc are pushed, making quarter + 1 points.
        const float from = static_cast<float>(kPi) + c * static_cast<float>(kPi) * 0.5f;
        for (int i = 0; i <= quarter; ++i) {
            const float a = from + (static_cast<float>(kPi) * 0.5f) * static_cast<float>(i) /
                                       static_cast<float>(quarter);
            out.push_back({centres[c].x + std::cos(a) * r, centres[c].y + std::sin(a) * r});
        }
    }
}

void AppendFan(const Vec2D* points, int count, std::vector<Vec2D>& triangles) {
    // All triangles share points[0], so the outline should be convex; fewer than three points add
    // nothing.
    for (int i = 1; i + 1 < count; ++i)
        PushTriangle(triangles, points[0], points[i], points[i + 1]);
}

void AppendRing(const Vec2D* points, int count, float width, std::vector<Vec2D>& triangles) {
    if (count < 2) return;
    const float half = std::max(width, 1.0f) * 0.5f;
    // Outer and inner points at each corner, along the mitre of the two edges.
    auto offsets = [&](int i, Vec2D& outer, Vec2D& inner) {
        const Vec2D p = points[i];
        const Vec2D prev = points[(i + count - 1) % count];
        const Vec2D next = points[(i + 1) % count];
        auto normal = [](Vec2D from, Vec2D to) {
            const Vec2D d = to - from;
            const float len = std::sqrt(Dot(d, d));
            // Points to the left of travel with y down, which is outward for a screen-clockwise
            // outline. Coinciding points give a zero normal, and the other edge then decides the
            // mitre.
            return len > 0.0f ? Vec2D(d.y / len, -d.x / len) : Vec2D();
        };
        Vec2D n1 = normal(prev, p), n2 = normal(p, next);
        Vec2D m = n1 + n2;
        float mlen = std::sqrt(Dot(m, m));
        Vec2D miter;
        // The normals cancel where the outline turns straight back, or are both zero; there is no
        // mitre direction, so one edge's normal serves.
        if (mlen < 1e-6f) {
            miter = Dot(n1, n1) > 0.0f ? n1 : n2;
        } else {
            m = m * (1.0f / mlen);
            // Dividing by the half angle's cosine keeps the stroke's width along both edges: at a
            // right angle with half = 2, the offset is 2 / 0.707 = 2.83. The floor of 0.25 limits
            // a sharp corner's spike to 4 * half.
            const float cosHalf = std::max(Dot(m, Dot(n1, n1) > 0.0f ? n1 : n2), 0.25f);
            miter = m * (1.0f / cosHalf);
        }
        outer = p + miter * half;
        inner = p - miter * half;
    };
    Vec2D firstOuter, firstInner;
    offsets(0, firstOuter, firstInner);
    Vec2D o0 = firstOuter, i0 = firstInner;
    for (int k = 1; k <= count; ++k) {
        Vec2D o1, i1;
        // Reusing the first corner's points closes the ring without a gap.
        if (k == count) {
            o1 = firstOuter;
            i1 = firstInner;
        } else {
            offsets(k, o1, i1);
        }
        PushQuad(triangles, o0, o1, i1, i0);
        o0 = o1;
        i0 = i1;
    }
}

void AppendLine(Vec2D a, Vec2D b, float width, std::vector<Vec2D>& triangles) {
    const Vec2D d = b - a;
    const float len = std::sqrt(Dot(d, d));
    // No length means no direction for the normal, and the division below would be by zero.
    if (len <= 0.0f) return;
    const float half = std::max(width, 1.0f) * 0.5f;
    const Vec2D n(-d.y / len * half, d.x / len * half);
    PushQuad(triangles, a + n, b + n, b - n, a - n);
}

void AppendRect(float x, float y, float w, float h, std::vector<Vec2D>& triangles) {
    PushQuad(triangles, {x, y}, {x + w, y}, {x + w, y + h}, {x, y + h});
}

void AppendRectBars(float x, float y, float w, float h, float width,
                    std::vector<Vec2D>& triangles) {
    const float lw = std::max(width, 1.0f);
    const float half = lw * 0.5f;
    const float ox = x - half, oy = y - half, ow = w + lw, oh = h + lw;
    // With a side no longer than the stroke, opposite bars would meet or overlap, so one rectangle
    // covers it all.
    if (w <= lw || h <= lw) {
        AppendRect(ox, oy, ow, oh, triangles);
        return;
    }
    AppendRect(ox, oy, ow, lw, triangles);                          // top
    AppendRect(ox, oy + oh - lw, ow, lw, triangles);                // bottom
    // The side bars fit between top and bottom, so no area is covered twice: h = 50 and width 2
    // give oh = 52 and bars 48 high.
    AppendRect(ox, oy + lw, lw, oh - 2 * lw, triangles);            // left
    AppendRect(ox + ow - lw, oy + lw, lw, oh - 2 * lw, triangles);  // right
}

void SpriteQuad(float x, float y, float w, float h, float px, float py, float angle,
                Vec2D corners[4]) {
    const float c = std::cos(angle), s = std::sin(angle);
    // Corners relative to the pivot (px, py), which lands on (x, y) and stays put as the angle
    // changes.
    const float lx[4] = {-px, w - px, w - px, -px};
    const float ly[4] = {-py, -py, h - py, h - py};
    for (int i = 0; i < 4; ++i) corners[i] = {x + c * lx[i] - s * ly[i], y + s * lx[i] + c * ly[i]};
}

float TriangleAreaInRect(Vec2D a, Vec2D b, Vec2D c, float w, float h) {
    // Sutherland-Hodgman against the four edges; a triangle gains at most one
    // corner per edge.
    Vec2D poly[8] = {a, b, c}, next[8];
    int n = 3;
    auto clip = [&](auto inside, auto cross) {
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const Vec2D p = poly[i], q = poly[(i + 1) % n];
            const bool pin = inside(p), qin = inside(q);
            if (pin) next[m++] = p;
            // cross runs only when p and q lie on different sides of the edge, so its divisor
            // cannot be zero.
            if (pin != qin) next[m++] = cross(p, q);
        }
        n = m;
        std::copy(next, next + m, poly);
    };
    auto atX = [](float x) {
        return
            [x](Vec2D p, Vec2D q) { return Vec2D(x, p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x)); };
    };
    auto atY = [](float y) {
        return
            [y](Vec2D p, Vec2D q) { return Vec2D(p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y), y); };
    };
    clip([](Vec2D p) { return p.x >= 0.0f; }, atX(0.0f));
    clip([w](Vec2D p) { return p.x <= w; }, atX(w));
    clip([](Vec2D p) { return p.y >= 0.0f; }, atY(0.0f));
    clip([h](Vec2D p) { return p.y <= h; }, atY(h));
    // Shoelace sum, its sign depending on the winding. Triangle (0,0), (4,0), (0,4) in a 2 by 2
    // rectangle clips to the whole square: twice = 8, area 4. With nothing left inside, n is 0 and
    // so is the area.
    float twice = 0.0f;
    for (int i = 0; i < n; ++i) {
        const Vec2D p = poly[i], q = poly[(i + 1) % n];
        twice += p.x * q.y - q.x * p.y;
    }
    return std::fabs(twice) * 0.5f;
}

}  // namespace ol
