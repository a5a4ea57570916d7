#pragma once
// The kit's one path to the screen: every shape, sprite and glyph becomes
// CPU-transformed triangles in one vertex array, drawn with one call per run
// of the same texture and blender (Batcher.cpp), into whichever frame the
// live target draws in.
#include <cstddef>
#include <vector>

#include "ol/core/Rgba.h"
#include "ol/core/Vec2D.h"

namespace ol {
namespace backend {

// A vertex as the shader takes it: position in view pixels, texture
// coordinates, the tint (rgb and strength), the opacity and 1 where it adds
// (blender 1) rather than blends.
struct Vertex {
    float x, y, u, v;
    float r, g, b, s;
    float a, add;
};

// True while a GL context is alive, a window's opened by SetupScreen or the
// off-screen surface's: while the frame target is not the headless one.
// Drawing does nothing otherwise.
bool ContextLive();
// Counts the contexts opened; a texture belongs to the generation it was made in.
unsigned Generation();

// Called once a new context exists: compiles the shader and makes the white
// texture. False, with a log line, when the driver cannot run it.
bool StartBatcher(int screenWidth, int screenHeight);
void Flush();
// Sets the blender of the vertices that follow; it ends no draw call.
void SetBlender(int blender);

// An image to share the atlas: its own texture and its pixels (RGBA8, rows
// from the top), read only while BuildAtlas runs.
struct AtlasImage {
    unsigned texture;
    int width, height;
    const unsigned char* rgba;
};
// Packs the images and a white patch for the shapes into one texture; quads
// of those textures are drawn from it, so only other textures (and the end
// of the frame) end a draw call. An empty list drops the atlas.
void BuildAtlas(const std::vector<AtlasImage>& images);

// The offset of the transform stack, applied to every vertex drawn.
Vec2D Offset();

// Triangles of the 1x1 white texture in colour c (clamped to 0..1), shifted by
// the current offset. Nothing happens without a live context or for a colour
// of no alpha.
void AddTriangles(const std::vector<Vec2D>& triangles, const Rgba& c);
// A textured quad: corners top-left, top-right, bottom-right, bottom-left in
// screen pixels (before the offset), texture rectangle (u0, v0)-(u1, v1).
void AddQuad(unsigned texture, const Vec2D corners[4], float u0, float v0, float u1, float v1,
             const Rgba& tint, float opacity);

// Copies an opaque image's texture into the frame, unshaded and unblended,
// top-left at the pixel nearest at (before the offset). False, with nothing
// done, where the driver cannot copy between framebuffers.
bool CopyImage(unsigned texture, int width, int height, Vec2D at);

// RGBA8 textures of the live context (0 without one).
unsigned CreateTexture(int width, int height, const unsigned char* rgba);
void UpdateTexture(unsigned texture, int width, int height, const unsigned char* rgba);
// Deletes a texture only when it belongs to the live context; a texture of a
// context that is gone died with it.
void DeleteTexture(unsigned texture, unsigned generation);

// What the batcher was asked to draw, for benchmarks that replay a frame
// elsewhere; off (null) by default, and then it costs one pointer test.
struct RecordedDraw {
    bool quad;         // a textured quad, else pointCount white triangle corners
    int blender;       // 0 alpha blending, 1 additive
    unsigned texture;  // the image's own texture
    float u0, v0, u1, v1;
    Vec2D corners[4];  // after the offset
    Rgba tint;         // quads: the tint; triangles: the colour
    float opacity;
    size_t firstPoint, pointCount;  // triangles: into DrawLog::points, after the offset
};
struct DrawLog {
    std::vector<RecordedDraw> draws;
    std::vector<Vec2D> points;
};
void RecordInto(DrawLog* log);

// Counted since the last reset: GL draw calls, vertices sent, the calling
// thread's CPU seconds inside the driver's draw and copy calls (its vertex and
// set-up work, which is not ours), and (only while counting is on, as it costs)
// the screen pixels covered by those triangles.
struct DrawCounters {
    long drawCalls = 0;
    long vertices = 0;
    double driverSeconds = 0;
    double coveredPixels = 0;
};
DrawCounters& Counters();
void CountCoveredPixels(bool on);
// The calling thread's CPU seconds, for timing the driver's calls.
double ThreadSeconds();

// A scratch triangle buffer for the shapes, reused from call to call.
std::vector<Vec2D>& Scratch();
std::vector<Vec2D>& Scratch2();

}  // namespace backend
}  // namespace ol
