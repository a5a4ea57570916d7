#pragma once
// The kit's one path to the screen: every shape, sprite and glyph becomes
// CPU-transformed triangles in one vertex array, drawn with one call per run
// of the same texture and blender.
#include <vector>

#include "ol/Rgba.h"
#include "ol/Vec2D.h"

namespace ol {
namespace backend {

// A vertex as the shader takes it: position in screen pixels, texture
// coordinates, the tint (rgb and strength) and the opacity.
struct Vertex {
    float x, y, u, v;
    float r, g, b, s;
    float a;
};

// True while the GL context opened by SetupScreen is alive; drawing does
// nothing otherwise.
bool ContextLive();
// Counts the contexts opened; a texture belongs to the generation it was made in.
unsigned Generation();

// X display checks and GLX extras, kept away from Allegro's headers.
bool CheckDisplay();
void RequestSwapSync();
void* GlProc(const char* name);

// Called once a new context exists: compiles the shader and makes the white
// texture. False, with a log line, when the driver cannot run it.
bool StartBatcher(int screenWidth, int screenHeight);
void Flush();
void SetBlender(int blender);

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

// RGBA8 textures of the live context (0 without one).
unsigned CreateTexture(int width, int height, const unsigned char* rgba);
void UpdateTexture(unsigned texture, int width, int height, const unsigned char* rgba);
// Deletes a texture only when it belongs to the live context; a texture of a
// context that is gone died with it.
void DeleteTexture(unsigned texture, unsigned generation);

// A scratch triangle buffer for the shapes, reused from call to call.
std::vector<Vec2D>& Scratch();
std::vector<Vec2D>& Scratch2();

}  // namespace backend
}  // namespace ol
