#pragma once
#include <vector>

#include "ol/core/Placement.h"
#include "ol/core/Rgba.h"
#include "ol/core/Vec2D.h"

namespace ol {

class Shape {
public:
    explicit Shape(float lineWidth = 1.0f) : lineWidth(lineWidth) {}
    virtual ~Shape() = default;
    virtual void Draw(const Rgba& color) const = 0;         // filled (a line: stroked)
    virtual void DrawOutline(const Rgba& color) const = 0;  // outline of lineWidth
    float GetLineWidth() const { return lineWidth; }
    void SetLineWidth(float w) { lineWidth = w; }

protected:
    float lineWidth;
};

class Line : public Shape {
public:
    Line(Vec2D start, Vec2D end, float lineWidth = 1.0f)
        : Shape(lineWidth), start(start), end(end) {}
    void Draw(const Rgba& color) const override;
    void DrawOutline(const Rgba& color) const override { Draw(color); }
    // The two segments share a point (widths play no part).
    bool Collides(const Line& other) const;

    Vec2D start, end;
};

class Ellipse : public Shape {
public:
    Ellipse(Vec2D center, float xRadius, float yRadius, float lineWidth = 1.0f,
            float accuracy = -1.0f);
    void Draw(const Rgba& color) const override;
    void DrawOutline(const Rgba& color) const override;

    Vec2D center;
    float xRadius, yRadius;
    float accuracy;  // segments per pixel of radius, as Settings; <0: the current setting
};

class Circle : public Ellipse {
public:
    Circle(Vec2D center, float radius, float lineWidth = 1.0f, float accuracy = -1.0f)
        : Ellipse(center, radius, radius, lineWidth, accuracy) {}
};

class Rect : public Shape {
public:
    Rect(float x, float y, float w, float h, float lineWidth = 1.0f, float roundness = 0.0f,
         float accuracy = -1.0f);
    void Draw(const Rgba& color) const override;
    void DrawOutline(const Rgba& color) const override;

    float x, y, w, h, roundness, accuracy;
};

// A polygon given by its vertices. It carries its own accumulated placement:
// drawn, each vertex is turned by the accumulated rotation about the pivot and
// then moved by the accumulated offset.
class Poly : public Shape {
public:
    Poly() = default;
    explicit Poly(const std::vector<Vec2D>& vertices, Vec2D pivot = Vec2D());
    ~Poly() override = default;

    void SetPivot(Vec2D p) { placement.SetRotationPivot(p); }
    Vec2D GetPivot() const { return placement.GetRotationPivot(); }
    // Adds the placement's position and rotation to the polygon's own and
    // multiplies its stretch in.
    void TransformBy(const Placement& p) { placement.Accumulate(p); }
    const Placement& GetPlacement() const { return placement; }
    const std::vector<Vec2D>& GetVertices() const { return vertices; }
    // The vertices where they are drawn.
    std::vector<Vec2D> GetTransformedVertices() const;

    void Draw(const Rgba& color) const override;
    void DrawOutline(const Rgba& color) const override;

private:
    std::vector<Vec2D> vertices;
    Placement placement;
};

namespace Settings {
// Segments drawn per pixel of a circle's radius (at least 8 segments a circle).
float GetCircleAccuracy();
void SetCircleAccuracy(float accuracy);
}  // namespace Settings

}  // namespace ol
