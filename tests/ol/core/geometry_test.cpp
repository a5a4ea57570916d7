// Segment tests and the vertices shapes and sprites become.
#include "ol/core/Geometry.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr float kPi = 3.14159265358979f;

// Two segments, a0 to a1 and b0 to b1; equal ends make a segment a single point. The name also
// becomes the test's name, so names must still differ once punctuation turns into underscores.
struct CollideCase {
    const char* name;
    ol::Vec2D a0, a1, b0, b1;
    bool collides;
};

// Shares its name with the function under test, so the calls below need the ol:: prefix to reach
// the function.
class SegmentsTouch : public ::testing::TestWithParam<CollideCase> {};

// The answer may depend neither on which segment comes first nor on the direction of the first
// one. Swapping also puts the single-point cases in the second place.
TEST_P(SegmentsTouch, BothOrders) {
    const CollideCase& c = GetParam();
    EXPECT_EQ(ol::SegmentsTouch(c.a0, c.a1, c.b0, c.b1), c.collides) << c.name;
    EXPECT_EQ(ol::SegmentsTouch(c.b0, c.b1, c.a0, c.a1), c.collides) << c.name << " (swapped)";
    EXPECT_EQ(ol::SegmentsTouch(c.a1, c.a0, c.b0, c.b1), c.collides) << c.name << " (reversed)";
}

// Touching counts as colliding, even at one shared end. Several rows defeat shortcuts: the
// parallel diagonals have overlapping bounding boxes, and in "apart, lines would cross" the
// endless lines meet at (5, 5), beyond both segments.
INSTANTIATE_TEST_SUITE_P(
    Table, SegmentsTouch,
    ::testing::Values(
        CollideCase{"crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, true},
        CollideCase{"crossing steep", {5, -100}, {5, 100}, {0, 0}, {10, 1}, true},
        CollideCase{"touching at an end", {0, 0}, {10, 0}, {10, 0}, {10, 10}, true},
        CollideCase{"end on the other's middle", {0, 0}, {10, 0}, {5, 0}, {5, 10}, true},
        CollideCase{"parallel", {0, 0}, {10, 0}, {0, 1}, {10, 1}, false},
        CollideCase{"parallel diagonal", {0, 0}, {10, 10}, {1, 0}, {11, 10}, false},
        CollideCase{"collinear overlapping", {0, 0}, {10, 0}, {5, 0}, {15, 0}, true},
        CollideCase{"collinear contained", {0, 0}, {10, 10}, {2, 2}, {3, 3}, true},
        CollideCase{"collinear disjoint", {0, 0}, {10, 0}, {11, 0}, {20, 0}, false},
        CollideCase{"collinear vertical disjoint", {0, 0}, {0, 5}, {0, 6}, {0, 9}, false},
        CollideCase{"apart, lines would cross", {0, 0}, {1, 1}, {10, 0}, {9, 1}, false},
        CollideCase{"T short of the other", {0, 0}, {10, 0}, {5, 1}, {5, 10}, false},
        CollideCase{"point on the segment", {5, 5}, {5, 5}, {0, 0}, {10, 10}, true},
        CollideCase{"point at an end", {10, 10}, {10, 10}, {0, 0}, {10, 10}, true},
        CollideCase{"point off the segment", {5, 6}, {5, 6}, {0, 0}, {10, 10}, false},
        CollideCase{"point on the line, past the end", {11, 11}, {11, 11}, {0, 0}, {10, 10}, false},
        CollideCase{"same point", {3, 4}, {3, 4}, {3, 4}, {3, 4}, true},
        CollideCase{"different points", {3, 4}, {3, 4}, {4, 3}, {4, 3}, false}),
    [](const ::testing::TestParamInfo<CollideCase>& info) {
        // GoogleTest accepts only letters, digits and underscores here, so "T short of the other"
        // becomes "T_short_of_the_other". The cast in the loop matters because isalnum is
        // undefined for negative char values.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(SpriteQuad, PivotLandsOnThePointAndCornersSpanTheSize) {
    ol::Vec2D q[4];
    // The point is (100, 200), the size 40 x 20 and the pivot (10, 5) from the image's top left.
    // The left edge is thus 100 - 10 = 90 and the right 90 + 40 = 130. Corners run top left, top
    // right, bottom right, bottom left.
    ol::SpriteQuad(100, 200, 40, 20, 10, 5, 0.0f, q);
    EXPECT_FLOAT_EQ(q[0].x, 90);
    EXPECT_FLOAT_EQ(q[0].y, 195);
    EXPECT_FLOAT_EQ(q[2].x, 130);
    EXPECT_FLOAT_EQ(q[2].y, 215);
    EXPECT_FLOAT_EQ(q[1].x, 130);
    EXPECT_FLOAT_EQ(q[1].y, 195);
    EXPECT_FLOAT_EQ(q[3].x, 90);
    EXPECT_FLOAT_EQ(q[3].y, 215);
}

// A growing angle turns a sprite clockwise on a y-down screen: the image's
// right edge, pointing along +x, ends up pointing down at a quarter turn.
TEST(SpriteQuad, GrowingAngleTurnsClockwiseOnScreen) {
    ol::Vec2D q[4];
    // The pivot sits halfway down the left edge, so that edge's middle stays at the origin while
    // the right edge's middle swings from (30, 0) to (0, 30).
    ol::SpriteQuad(0, 0, 30, 10, 0, 5, kPi / 2, q);
    const ol::Vec2D leftMid = (q[0] + q[3]) * 0.5f, rightMid = (q[1] + q[2]) * 0.5f;
    EXPECT_NEAR(leftMid.x, 0, 1e-4);
    EXPECT_NEAR(leftMid.y, 0, 1e-4);
    EXPECT_NEAR(rightMid.x, 0, 1e-4);
    EXPECT_NEAR(rightMid.y, 30, 1e-4);
    // These angles all lie between -pi and pi, so atan2 gives back the angle itself and not one a
    // full turn away.
    for (float a : {0.3f, 1.0f, 2.5f, -0.7f}) {
        ol::SpriteQuad(0, 0, 30, 10, 0, 5, a, q);
        const ol::Vec2D r = (q[1] + q[2]) * 0.5f;
        EXPECT_NEAR(std::atan2(r.y, r.x), a, 1e-4);
    }
}

// The results fit radius times the second argument, held within 8 to 512: 50 * 2 gives 100, 1 * 2
// is raised to 8 and 200000 is cut to 512. The radius's sign makes no difference.
TEST(CircleSegments, AtLeastEightGrowingWithRadiusAndBounded) {
    EXPECT_EQ(ol::CircleSegments(0.0f, 2.0f), 8);
    EXPECT_EQ(ol::CircleSegments(1.0f, 2.0f), 8);
    EXPECT_EQ(ol::CircleSegments(50.0f, 2.0f), 100);
    EXPECT_EQ(ol::CircleSegments(-50.0f, 2.0f), 100);
    EXPECT_EQ(ol::CircleSegments(100000.0f, 2.0f), 512);
    EXPECT_EQ(ol::CircleSegments(50.0f, 0.0f), 8);
}

// Reads the points in threes and adds up half the cross product of two sides. The absolute value
// makes winding irrelevant, and overlapping triangles count twice, so a shape that covers itself
// shows up as too large.
float TriangleArea(const std::vector<ol::Vec2D>& t) {
    float sum = 0;
    // Written as i + 2 < size because size() - 2 would wrap round to a huge number for an empty
    // list.
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const ol::Vec2D a = t[i + 1] - t[i], b = t[i + 2] - t[i];
        sum += std::fabs(a.x * b.y - a.y * b.x) * 0.5f;
    }
    return sum;
}

TEST(ShapeTriangles, AreasMatchTheShapes) {
    std::vector<ol::Vec2D> t;
    // The line spans 30 by 40, so it is 50 long and covers 200; caps beyond its ends would add to
    // that.
    ol::AppendLine({10, 10}, {40, 50}, 4.0f, t);
    EXPECT_NEAR(TriangleArea(t), 50 * 4, 1e-2);

    // TriangleArea sums everything in the vector, so it is emptied before each shape.
    t.clear();
    ol::AppendLine({10, 10}, {20, 10}, 0.2f, t);  // thinner than a pixel is drawn one pixel wide
    EXPECT_NEAR(TriangleArea(t), 10, 1e-3);

    t.clear();
    // A line without length has no direction to widen across, and must yield no triangles at all.
    ol::AppendLine({10, 10}, {10, 10}, 3.0f, t);
    EXPECT_TRUE(t.empty());

    t.clear();
    ol::AppendRectBars(0, 0, 20, 10, 2.0f, t);  // centred on the edges: 22x12 less 18x8
    // Comes to 264 - 144 = 120. Bars that overlapped in the four 2 x 2 corners would give 136.
    EXPECT_NEAR(TriangleArea(t), 22 * 12 - 18 * 8, 1e-3);

    t.clear();
    ol::AppendRectBars(0, 0, 20, 1, 2.0f, t);  // no room for a hole: one filled 22x3 bar
    EXPECT_NEAR(TriangleArea(t), 22 * 3, 1e-3);

    std::vector<ol::Vec2D> pts;
    ol::EllipsePoints({0, 0}, 30, 10, 256, pts);
    ASSERT_EQ(pts.size(), 256u);
    t.clear();
    ol::AppendFan(pts.data(), 256, t);
    // The tolerance covers the chords cutting inside the true curve.
    EXPECT_NEAR(TriangleArea(t), kPi * 30 * 10, 3.0);

    pts.clear();
    ol::EllipsePoints({0, 0}, 20, 20, 256, pts);
    t.clear();
    ol::AppendRing(pts.data(), 256, 2.0f, t);
    // A width of 2 centred on radius 20 reaches from 19 to 21.
    EXPECT_NEAR(TriangleArea(t), kPi * (21 * 21 - 19 * 19), 1.0);

    // A square ring with mitred corners covers exactly the outer less the inner square.
    const ol::Vec2D square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    t.clear();
    ol::AppendRing(square, 4, 2.0f, t);
    // Comes to 144 - 64 = 80; corners cut off on the outside would lose more than the tolerance
    // allows.
    EXPECT_NEAR(TriangleArea(t), 12 * 12 - 8 * 8, 1e-3);
}

TEST(ShapeTriangles, RoundedRectStaysInsideItsBox) {
    std::vector<ol::Vec2D> pts;
    ol::RoundedRectPoints(10, 20, 40, 30, 8, 2.0f, pts);
    ASSERT_GE(pts.size(), 8u);
    // The box runs from 10 to 50 across and from 20 to 50 down, with a little slack for float
    // rounding.
    for (auto& p : pts) {
        EXPECT_GE(p.x, 10 - 1e-3);
        EXPECT_LE(p.x, 50 + 1e-3);
        EXPECT_GE(p.y, 20 - 1e-3);
        EXPECT_LE(p.y, 50 + 1e-3);
    }
    std::vector<ol::Vec2D> t;
    ol::AppendFan(pts.data(), static_cast<int>(pts.size()), t);
    // Four corners of radius 8 each lose 64 - 16 * pi, together about 54.9 of the 1200.
    EXPECT_NEAR(TriangleArea(t), 40 * 30 - (4 - kPi) * 64, 6.0);  // arcs as chords
}

TEST(TriangleAreaInRect, CountsOnlyWhatLiesInside) {
    struct Case {
        const char* what;
        ol::Vec2D a, b, c;
        // The part of the triangle inside the rectangle. For "half across the left edge" the whole
        // triangle is 200, but right of x = 0 only one with legs of 10 remains, hence 50. The one
        // over a corner meets the rectangle only at (0, 0), and the covering one has no vertex
        // inside yet fills all 100 x 50.
        float area;
    };
    // The rectangle is 0..100 x 0..50.
    const Case cases[] = {
        {"wholly inside", {10, 10}, {30, 10}, {10, 30}, 200.0f},
        {"either winding", {10, 10}, {10, 30}, {30, 10}, 200.0f},
        {"wholly outside", {-30, -30}, {-10, -30}, {-30, -10}, 0.0f},
        {"half across the left edge", {-10, 10}, {10, 10}, {-10, 30}, 50.0f},
        {"over a corner", {-10, -10}, {10, -10}, {-10, 10}, 0.0f},
        {"covering it all", {-1000, -1000}, {3000, -1000}, {-1000, 3000}, 5000.0f},
        {"flat", {10, 10}, {20, 20}, {30, 30}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(ol::TriangleAreaInRect(c.a, c.b, c.c, 100.0f, 50.0f), c.area, 1e-2f);
    }
}

}  // namespace
