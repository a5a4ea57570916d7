// Shapes as the kit's drawable classes hold them: a line's collision and a
// polygon's accumulated placement (no window needed).
#include "ol/Shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ol/core/Geometry.h"

namespace {

constexpr float kPi = 3.14159265358979f;

TEST(Line, CollidesAsItsSegmentsTouch) {
    EXPECT_TRUE(ol::Line({0, 0}, {10, 10}).Collides(ol::Line({0, 10}, {10, 0})));
    EXPECT_FALSE(ol::Line({0, 0}, {10, 0}).Collides(ol::Line({0, 1}, {10, 1})));
}

// A circle is drawn as a polygon: at the default accuracy its edges stay
// within half a pixel of the true circle, from the smallest to the largest.
TEST(Settings, TheDefaultCircleAccuracyKeepsOutlinesWithinHalfAPixel) {
    for (float radius : {0.5f, 3.0f, 5.0f, 25.0f, 80.0f, 400.0f, 5000.0f}) {
        const int segments = ol::CircleSegments(radius, ol::Settings::GetCircleAccuracy());
        const float sag = radius * (1.0f - std::cos(kPi / static_cast<float>(segments)));
        EXPECT_LE(sag, 0.5f) << "radius " << radius << ", " << segments << " segments";
    }
}

// A regular polygon built the way enemies build their bodies: corners at
// 360/n, 2*360/n, ... 360 degrees, pivot at the centre of creation.
ol::Poly MakeBody(float x0, float y0, float radius, int sides) {
    std::vector<ol::Vec2D> corners;
    float angle = 0.0f;
    for (int i = 0; i < sides; ++i) {
        angle += 360.0f / sides;
        corners.push_back(
            {x0 + std::cos(angle * kPi / 180) * radius, y0 + std::sin(angle * kPi / 180) * radius});
    }
    return ol::Poly(corners, ol::Vec2D(x0, y0));
}

ol::Vec2D Mean(const std::vector<ol::Vec2D>& v) {
    ol::Vec2D m;
    for (auto& p : v) m = m + p;
    return m * (1.0f / v.size());
}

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
        float expected = 90.0f * (i + 1) - 0.5f * 180 / kPi;
        float got = AngleDeg({0, 0}, drawn[i]);
        float diff = std::remainder(got - expected, 360.0f);
        EXPECT_NEAR(diff, 0.0f, 1e-3) << "corner " << i;
    }
}

TEST(PolyTransform, RotationIsAboutThePivotNotTheOrigin) {
    ol::Poly body = MakeBody(500, 400, 20, 6);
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
    EXPECT_FLOAT_EQ(p.GetPosition().x, 3);
    EXPECT_FLOAT_EQ(p.GetPosition().y, 8);
    EXPECT_FLOAT_EQ(p.GetRotation(), 0.75f);
    EXPECT_FLOAT_EQ(p.GetStretch(), 3.0f);
    const auto drawn = body.GetTransformedVertices();
    for (auto& v : drawn)
        EXPECT_NEAR(std::hypot(v.x - 3, v.y - 8), 30, 1e-3);  // stretched about the pivot
    EXPECT_NEAR(AngleDeg({3, 8}, drawn.back()), -0.75f * 180 / kPi, 1e-3);
}

// The chaser's way: take back the previous frame's placement, then apply the
// new one; the body ends as if placed once.
TEST(PolyTransform, TakingBackAPlacementRestoresTheBody) {
    ol::Poly body = MakeBody(50, 60, 8.5f, 3);
    ol::Placement placement(ol::Vec2D(50, 60));  // made where the body was made
    float x = 50, y = 60;
    for (int frame = 0; frame < 200; ++frame) {
        const float heading = frame * 7.3f;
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

}  // namespace
