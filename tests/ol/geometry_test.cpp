// Segment tests, polygon placement and the vertices shapes and sprites become.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "ol/Placement.h"
#include "ol/Shapes.h"
#include "ol/core/Geometry.h"

namespace {

// Checks the kit's plain geometry as numbers, with no window open. A table drives the segment
// test, and a second group builds regular polygons with MakeBody, feeds placements to TransformBy
// and measures what GetTransformedVertices returns through Mean (the centre) and AngleDeg (where a
// corner points). The last groups look at the corners SpriteQuad fills in and at the triangle
// lists shapes turn into, which TriangleArea reduces to one figure to compare with a hand-worked
// area. Screen coordinates have y pointing down, so a growing angle reads as clockwise.
constexpr float kPi = 3.14159265358979f;

// One row of the table: segment a0-a1 against segment b0-b1. The name is shown on failure and also
// becomes the test's name, so it must stay unique after punctuation and spaces turn into
// underscores.
struct CollideCase {
    const char* name;
    ol::Vec2D a0, a1, b0, b1;
    bool collides;
};

class LineCollides : public ::testing::TestWithParam<CollideCase> {};

// The answer may not depend on which line is asked or on the direction of the first line, so every
// row is checked three ways.
TEST_P(LineCollides, BothOrders) {
    const CollideCase& c = GetParam();
    const ol::Line a(c.a0, c.a1), b(c.b0, c.b1);
    EXPECT_EQ(a.Collides(b), c.collides) << c.name;
    EXPECT_EQ(b.Collides(a), c.collides) << c.name << " (swapped)";
    const ol::Line ar(c.a1, c.a0);
    EXPECT_EQ(ar.Collides(b), c.collides) << c.name << " (reversed)";
}

// Rows cover proper crossings, shared ends, parallels, collinear pairs and segments shrunk to a
// point. In "apart, lines would cross" the infinite lines y = x and x + y = 10 meet at (5, 5),
// past the ends (1, 1) and (9, 1), so the segments miss.
INSTANTIATE_TEST_SUITE_P(
    Table, LineCollides,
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
        std::string n = info.param.name;
        // GoogleTest accepts only letters, digits and underscores here: "touching at an end"
        // becomes "touching_at_an_end". The cast matters because isalnum is undefined for negative
        // char values.
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// A regular polygon built the way enemies build their bodies: corners at
// 360/n, 2*360/n, ... 360 degrees, pivot at the centre of creation.
ol::Poly MakeBody(float x0, float y0, float radius, int sides) {
    std::vector<ol::Vec2D> corners;
    float angle = 0.0f;
    for (int i = 0; i < sides; ++i) {
        // The angle advances before the corner is placed, so three sides give 120, 240 and 360
        // degrees. The last corner therefore lies straight right of the centre, and the tests use
        // drawn.back() as the nose.
        angle += 360.0f / sides;
        corners.push_back({x0 + std::cos(angle * kPi / 180) * radius, y0 + std::sin(angle * kPi / 180) * radius});
    }
    return ol::Poly(corners, ol::Vec2D(x0, y0));
}

// The average of a regular polygon's corners is its centre. The list must not be empty, since the
// sum is divided by its size.
ol::Vec2D Mean(const std::vector<ol::Vec2D>& v) {
    ol::Vec2D m;
    for (auto& p : v) m = m + p;
    return m * (1.0f / v.size());
}

// The result lies between -180 and 180 degrees, so an expected angle outside that range has to be
// compared modulo 360.
float AngleDeg(ol::Vec2D from, ol::Vec2D to) {
    return std::atan2(to.y - from.y, to.x - from.x) * 180.0f / kPi;
}

TEST(PolyTransform, UntransformedKeepsItsCorners) {
    const ol::Poly body = MakeBody(100, 50, 10, 5);
    const auto drawn = body.GetTransformedVertices();
    ASSERT_EQ(drawn.size(), body.GetVertices().size());
    for (size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_FLOAT_EQ(drawn[i].x, body.GetVertices()[i].x);
        EXPECT_FLOAT_EQ(drawn[i].y, body.GetVertices()[i].y);
    }
}

TEST(PolyTransform, OffsetMovesTheBodyOntoTheNewCentre) {
    ol::Poly body = MakeBody(100, 50, 10, 3);
    // Offsets add to the place where the body was made: (100, 50) - (100, 50) + (240, 130) puts
    // the centre at (240, 130).
    body.TransformBy(ol::Placement(ol::Vec2D(-100, -50)));
    body.TransformBy(ol::Placement(ol::Vec2D(240, 130)));
    const auto drawn = body.GetTransformedVertices();
    const ol::Vec2D c = Mean(drawn);
    EXPECT_NEAR(c.x, 240, 1e-3);
    EXPECT_NEAR(c.y, 130, 1e-3);
    for (auto& p : drawn) EXPECT_NEAR(std::hypot(p.x - 240, p.y - 130), 10, 1e-3);
    // The last corner was made straight to the right of the centre.
    EXPECT_NEAR(AngleDeg(c, drawn.back()), 0, 1e-3);
}

// A rotation of -h degrees (in radians) points the corner made at angle 0
// along heading h: clockwise on a y-down screen.
TEST(PolyTransform, NegativeHeadingRotationPointsTheNoseAlongTheHeading) {
    // These headings all lie within atan2's range, so they can be compared without wrapping.
    for (float heading : {30.0f, 90.0f, -45.0f, 135.0f, 170.0f}) {
        ol::Poly body = MakeBody(0, 0, 8.5f, 3);
        body.TransformBy(ol::Placement(ol::Vec2D(300, 200), -heading * kPi / 180));
        const auto drawn = body.GetTransformedVertices();
        EXPECT_NEAR(AngleDeg({300, 200}, drawn.back()), heading, 1e-3) << "heading " << heading;
    }
}

TEST(PolyTransform, PositiveRotationTurnsTowardsDecreasingAngles) {
    ol::Poly body = MakeBody(0, 0, 10, 4);  // corners at 90, 180, 270, 360
    body.TransformBy(ol::Placement(ol::Vec2D(), 0.5f));
    const auto drawn = body.GetTransformedVertices();
    for (size_t i = 0; i < drawn.size(); ++i) {
        // Half a radian is about 28.65 degrees, so the corner made at 90 is expected at 61.35.
        float expected = 90.0f * (i + 1) - 0.5f * 180 / kPi;
        float got = AngleDeg({0, 0}, drawn[i]);
        // The last corner is expected at 331.35 but atan2 reports -28.65; the remainder removes
        // that full turn.
        float diff = std::remainder(got - expected, 360.0f);
        EXPECT_NEAR(diff, 0.0f, 1e-3) << "corner " << i;
    }
}

TEST(PolyTransform, RotationIsAboutThePivotNotTheOrigin) {
    ol::Poly body = MakeBody(500, 400, 20, 6);
    // The offset is zero, so the centre stays put only if the turn is about (500, 400); a turn
    // about the origin would swing it far away.
    body.TransformBy(ol::Placement(ol::Vec2D(), 1.3f));
    const ol::Vec2D c = Mean(body.GetTransformedVertices());
    EXPECT_NEAR(c.x, 500, 1e-2);
    EXPECT_NEAR(c.y, 400, 1e-2);
}

TEST(PolyTransform, PlacementsAccumulate) {
    ol::Poly body = MakeBody(0, 0, 10, 3);
    body.TransformBy(ol::Placement(ol::Vec2D(5, 7), 0.25f, 2.0f));
    body.TransformBy(ol::Placement(ol::Vec2D(-2, 1), 0.5f, 1.5f));
    const ol::Placement& p = body.GetPlacement();
    // Offsets and rotations add while stretches multiply: 5 - 2 = 3, 7 + 1 = 8, 0.25 + 0.5 = 0.75,
    // 2 * 1.5 = 3. The second offset is neither turned nor scaled by the first placement.
    EXPECT_FLOAT_EQ(p.GetPosition().x, 3);
    EXPECT_FLOAT_EQ(p.GetPosition().y, 8);
    EXPECT_FLOAT_EQ(p.GetRotation(), 0.75f);
    EXPECT_FLOAT_EQ(p.GetStretch(), 3.0f);
    const auto drawn = body.GetTransformedVertices();
    for (auto& v : drawn) EXPECT_NEAR(std::hypot(v.x - 3, v.y - 8), 30, 1e-3);  // stretched about the pivot
    EXPECT_NEAR(AngleDeg({3, 8}, drawn.back()), -0.75f * 180 / kPi, 1e-3);
}

// The chaser's way: take back the previous frame's placement, then apply the
// new one; the body ends as if placed once.
TEST(PolyTransform, TakingBackAPlacementRestoresTheBody) {
    ol::Poly body = MakeBody(50, 60, 8.5f, 3);
    ol::Placement placement(ol::Vec2D(50, 60));  // made where the body was made
    float x = 50, y = 60;
    for (int frame = 0; frame < 200; ++frame) {
        // The heading grows without wrapping, up to 199 * 7.3 = 1452.7 degrees, which is 12.7 past
        // four full turns; hence the remainder in the final check.
        const float heading = frame * 7.3f;
        // This must come before x and y are written below, while the placement still holds what
        // was applied last. In the first frame it negates (50, 60), which brings the centre to the
        // origin, so adding (x, y) then puts it exactly there. Stretch is not undone, which is
        // harmless only while it is 1.
        placement.SetPosition(placement.GetPosition() * -1.0f);
        placement.SetRotation(-placement.GetRotation());
        body.TransformBy(placement);
        x += std::cos(heading * kPi / 180);
        y += std::sin(heading * kPi / 180);
        placement.SetPosition(ol::Vec2D(x, y));
        placement.SetRotation(-heading * kPi / 180);
        body.TransformBy(placement);
    }
    // The body's offset is the enemy's travel from where it was made...
    const auto drawn = body.GetTransformedVertices();
    const ol::Vec2D c = Mean(drawn);
    EXPECT_NEAR(c.x, x, 1e-2);
    EXPECT_NEAR(c.y, y, 1e-2);
    // ...and its nose points along the last heading.
    EXPECT_NEAR(std::remainder(AngleDeg(c, drawn.back()) - 199 * 7.3f, 360.0f), 0.0f, 1e-2);
}

TEST(SpriteQuad, PivotLandsOnThePointAndCornersSpanTheSize) {
    ol::Vec2D q[4];
    // A 40x20 image with its pivot at (10, 5) is put at (100, 200): left is 100 - 10 = 90, top 200
    // - 5 = 195, right 130, bottom 215. Corners run top left, top right, bottom right, bottom
    // left.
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
    // The pivot (0, 5) is the middle of the left edge, so that point stays at the origin while the
    // middle of the right edge goes from (30, 0) to (0, 30).
    ol::SpriteQuad(0, 0, 30, 10, 0, 5, kPi / 2, q);
    const ol::Vec2D leftMid = (q[0] + q[3]) * 0.5f, rightMid = (q[1] + q[2]) * 0.5f;
    EXPECT_NEAR(leftMid.x, 0, 1e-4);
    EXPECT_NEAR(leftMid.y, 0, 1e-4);
    EXPECT_NEAR(rightMid.x, 0, 1e-4);
    EXPECT_NEAR(rightMid.y, 30, 1e-4);
    for (float a : {0.3f, 1.0f, 2.5f, -0.7f}) {
        ol::SpriteQuad(0, 0, 30, 10, 0, 5, a, q);
        const ol::Vec2D r = (q[1] + q[2]) * 0.5f;
        EXPECT_NEAR(std::atan2(r.y, r.x), a, 1e-4);
    }
}

TEST(CircleSegments, AtLeastEightGrowingWithRadiusAndBounded) {
    EXPECT_EQ(ol::CircleSegments(0.0f, 2.0f), 8);
    EXPECT_EQ(ol::CircleSegments(1.0f, 2.0f), 8);
    // The count is the radius without its sign times the accuracy, 50 * 2 = 100, held between 8
    // and 512.
    EXPECT_EQ(ol::CircleSegments(50.0f, 2.0f), 100);
    EXPECT_EQ(ol::CircleSegments(-50.0f, 2.0f), 100);
    EXPECT_EQ(ol::CircleSegments(100000.0f, 2.0f), 512);
    EXPECT_EQ(ol::CircleSegments(50.0f, 0.0f), 8);
    EXPECT_GT(ol::Settings::GetCircleAccuracy(), 0.0f);
}

// Sums half the cross product of each three points. The absolute value makes winding irrelevant,
// and overlapping triangles count twice, so double cover shows up as extra area.
float TriangleArea(const std::vector<ol::Vec2D>& t) {
    float sum = 0;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const ol::Vec2D a = t[i + 1] - t[i], b = t[i + 2] - t[i];
        sum += std::fabs(a.x * b.y - a.y * b.x) * 0.5f;
    }
    return sum;
}

TEST(ShapeTriangles, AreasMatchTheShapes) {
    std::vector<ol::Vec2D> t;
    // The line spans 30 by 40, so its length is 50.
    ol::AppendLine({10, 10}, {40, 50}, 4.0f, t);
    EXPECT_NEAR(TriangleArea(t), 50 * 4, 1e-2);

    t.clear();
    ol::AppendLine({10, 10}, {20, 10}, 0.2f, t);  // thinner than a pixel is drawn one pixel wide
    EXPECT_NEAR(TriangleArea(t), 10, 1e-3);

    t.clear();
    // A line of no length has no direction to be widened across, so nothing is added.
    ol::AppendLine({10, 10}, {10, 10}, 3.0f, t);
    EXPECT_TRUE(t.empty());

    t.clear();
    ol::AppendRectBars(0, 0, 20, 10, 2.0f, t);  // centred on the edges: 22x12 less 18x8
    EXPECT_NEAR(TriangleArea(t), 22 * 12 - 18 * 8, 1e-3);

    t.clear();
    ol::AppendRectBars(0, 0, 20, 1, 2.0f, t);  // no room for a hole: one filled 22x3 bar
    EXPECT_NEAR(TriangleArea(t), 22 * 3, 1e-3);

    std::vector<ol::Vec2D> pts;
    ol::EllipsePoints({0, 0}, 30, 10, 256, pts);
    ASSERT_EQ(pts.size(), 256u);
    t.clear();
    ol::AppendFan(pts.data(), 256, t);
    // The fan is made of chords, which fall slightly short of the true curve; the tolerance allows
    // for that.
    EXPECT_NEAR(TriangleArea(t), kPi * 30 * 10, 3.0);

    pts.clear();
    ol::EllipsePoints({0, 0}, 20, 20, 256, pts);
    t.clear();
    // Width 2 is centred on the radius of 20, giving circles of 21 and 19.
    ol::AppendRing(pts.data(), 256, 2.0f, t);
    EXPECT_NEAR(TriangleArea(t), kPi * (21 * 21 - 19 * 19), 1.0);

    // A square ring with mitred corners covers exactly the outer less the inner square.
    const ol::Vec2D square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    t.clear();
    ol::AppendRing(square, 4, 2.0f, t);
    EXPECT_NEAR(TriangleArea(t), 12 * 12 - 8 * 8, 1e-3);
}

TEST(ShapeTriangles, RoundedRectStaysInsideItsBox) {
    std::vector<ol::Vec2D> pts;
    ol::RoundedRectPoints(10, 20, 40, 30, 8, 2.0f, pts);
    ASSERT_GE(pts.size(), 8u);
    for (auto& p : pts) {
        EXPECT_GE(p.x, 10 - 1e-3);
        EXPECT_LE(p.x, 50 + 1e-3);
        EXPECT_GE(p.y, 20 - 1e-3);
        EXPECT_LE(p.y, 50 + 1e-3);
    }
    std::vector<ol::Vec2D> t;
    ol::AppendFan(pts.data(), static_cast<int>(pts.size()), t);
    // Each corner loses 64 - 64 * pi / 4, about 55 for all four, leaving roughly 1145 of 1200.
    EXPECT_NEAR(TriangleArea(t), 40 * 30 - (4 - kPi) * 64, 6.0);  // arcs as chords
}

}  // namespace
