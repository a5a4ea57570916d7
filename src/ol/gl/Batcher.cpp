/*
 * Gathers shapes and sprites as vertices and indices in one Batch and sends them to GL in one call
 * when the texture changes or when other work needs them drawn first. AddTriangles and AddQuad
 * both pass through Prepare, which decides whether Flush has to run before they append. BuildAtlas
 * puts many images in one texture, so that quads of different images can share a call.
 * StartBatcher must succeed in each new context before anything is drawn, since it forgets the old
 * context's names and builds the shader. Updating or deleting an image first takes it out of the
 * atlas.
 */
#include <GL/gl.h>
#include <GL/glext.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ol/core/Geometry.h"
#include "ol/core/Util.h"
#include "ol/gl/Batch.h"
#include "ol/gl/Desktop.h"
#include "ol/gl/Framebuffers.h"
#include "ol/gl/targets/Target.h"

namespace ol {
namespace backend {

namespace {

// GL 2.0 entry points, looked up once per context.
struct Gl2 {
    PFNGLCREATESHADERPROC CreateShader;
    PFNGLSHADERSOURCEPROC ShaderSource;
    PFNGLCOMPILESHADERPROC CompileShader;
    PFNGLGETSHADERIVPROC GetShaderiv;
    PFNGLGETSHADERINFOLOGPROC GetShaderInfoLog;
    PFNGLDELETESHADERPROC DeleteShader;
    PFNGLCREATEPROGRAMPROC CreateProgram;
    PFNGLATTACHSHADERPROC AttachShader;
    PFNGLBINDATTRIBLOCATIONPROC BindAttribLocation;
    PFNGLLINKPROGRAMPROC LinkProgram;
    PFNGLGETPROGRAMIVPROC GetProgramiv;
    PFNGLGETPROGRAMINFOLOGPROC GetProgramInfoLog;
    PFNGLUSEPROGRAMPROC UseProgram;
    PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation;
    PFNGLUNIFORM1IPROC Uniform1i;
    PFNGLUNIFORM2FPROC Uniform2f;
    PFNGLENABLEVERTEXATTRIBARRAYPROC EnableVertexAttribArray;
    PFNGLVERTEXATTRIBPOINTERPROC VertexAttribPointer;
    PFNGLBINDBUFFERPROC BindBuffer;
};

// True only when GlEntry finds every entry point; the chain stops at the first one it does not
// find, so the table is not to be used after a false.
bool LoadGl2(Gl2& gl) {
    return GlEntry(gl.CreateShader, "glCreateShader") &&
           GlEntry(gl.ShaderSource, "glShaderSource") &&
           GlEntry(gl.CompileShader, "glCompileShader") &&
           GlEntry(gl.GetShaderiv, "glGetShaderiv") &&
           GlEntry(gl.GetShaderInfoLog, "glGetShaderInfoLog") &&
           GlEntry(gl.DeleteShader, "glDeleteShader") &&
           GlEntry(gl.CreateProgram, "glCreateProgram") &&
           GlEntry(gl.AttachShader, "glAttachShader") &&
           GlEntry(gl.BindAttribLocation, "glBindAttribLocation") &&
           GlEntry(gl.LinkProgram, "glLinkProgram") && GlEntry(gl.GetProgramiv, "glGetProgramiv") &&
           GlEntry(gl.GetProgramInfoLog, "glGetProgramInfoLog") &&
           GlEntry(gl.UseProgram, "glUseProgram") &&
           GlEntry(gl.GetUniformLocation, "glGetUniformLocation") &&
           GlEntry(gl.Uniform1i, "glUniform1i") && GlEntry(gl.Uniform2f, "glUniform2f") &&
           GlEntry(gl.EnableVertexAttribArray, "glEnableVertexAttribArray") &&
           GlEntry(gl.VertexAttribPointer, "glVertexAttribPointer") &&
           GlEntry(gl.BindBuffer, "glBindBuffer");
}

// Screen pixels to clip space without the matrix stack; tint and opacity are
// clamped here as the fixed pipeline would clamp colours. The colour leaves
// multiplied by its alpha, and with alpha 0 where the vertex adds (aAlpha.y
// 1): one blend function then does both blenders, and a change of blender
// does not end a draw call.
const char* kVertexShader = R"(#version 120
uniform vec2 uScreen;
attribute vec2 aPos;
attribute vec2 aUv;
attribute vec4 aTint;
attribute vec2 aAlpha;
varying vec2 vUv;
varying vec4 vTint;
varying vec2 vAlpha;
void main() {
    gl_Position = vec4(aPos.x * 2.0 / uScreen.x - 1.0, 1.0 - aPos.y * 2.0 / uScreen.y, 0.0, 1.0);
    vUv = aUv;
    vTint = clamp(aTint, 0.0, 1.0);
    vAlpha = vec2(clamp(aAlpha.x, 0.0, 1.0), aAlpha.y);
}
)";

// Tint strength 0 keeps the texel's colour and 1 replaces it. Colour and opacity are each rounded
// to a level of 255 before they are multiplied: an opaque texel at opacity 0.5 gives floor(127.5 +
// 0.5) = 128, so a is 128/255. kVisibleAlpha depends on this rounding.
const char* kFragmentShader = R"(#version 120
uniform sampler2D uTexture;
varying vec2 vUv;
varying vec4 vTint;
varying vec2 vAlpha;
void main() {
    vec4 t = texture2D(uTexture, vUv);
    vec3 c = floor(mix(t.rgb, vTint.rgb, vTint.a) * 255.0 + 0.5) / 255.0;
    float a = floor(t.a * vAlpha.x * 255.0 + 0.5) / 255.0;
    gl_FragColor = vec4(c * a, a * (1.0 - vAlpha.y));
}
)";

// The slots are bound to the shader's names in StartBatcher and used again in Flush, so both
// follow these numbers.
enum Attribute { kPos = 0, kUv = 1, kTint = 2, kAlpha = 3 };

// The part of an image (in its own 0..1 coordinates) that can change a pixel
// when drawn at up to an opacity: texels fainter than half a level at that
// opacity add exactly nothing, and one texel of margin keeps what filtering
// takes from the visible ones.
struct Crop {
    // No texel reaches the level's alpha, and AddQuad then drops the whole quad.
    bool empty = false;
    float s0 = 0, t0 = 0, s1 = 1, t1 = 1;
};
// Opacity levels: above 1/2, 1/4, 1/8, 1/16, and the rest; the texels shown at
// each are those of at least this alpha (in 0..255).
constexpr int kCropLevels = 5;
// Each limit is worked out at the top of its range, where the most shows. At opacity 1/4 an alpha
// of 2 gives 0.5, which the shader rounds up to one level, while an alpha of 1 gives 0.25 and
// vanishes; so level 2 starts at 2.
constexpr int kVisibleAlpha[kCropLevels] = {1, 1, 2, 4, 8};

// Opacity 0.3 is under 0.5 but not under 0.25, so its level is 1; 0.05 is under every step and
// stops at the last level, 4. A value exactly on a step takes the fainter level, as the limits
// above allow for.
int CropLevel(float opacity) {
    int level = 0;
    for (float top = 0.5f; level + 1 < kCropLevels && opacity <= top; top *= 0.5f) ++level;
    return level;
}

Crop VisiblePart(int width, int height, const unsigned char* rgba, int minAlpha) {
    // The box starts inside out, so the first visible texel sets all four sides, and an x1 still
    // at -1 means there was none.
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (rgba[(static_cast<size_t>(y) * width + x) * 4 + 3] >= minAlpha) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    Crop c;
    if (x1 < 0) {
        c.empty = true;
        return c;
    }
    // x1 is the last visible column, so its far edge is x1 + 1 and the margin makes it x1 + 2. In
    // an image 10 wide with columns 3 to 6 visible, s runs from 0.2 to 0.8. The min and max keep
    // the margin inside the image.
    c.s0 = std::max(0, x0 - 1) / static_cast<float>(width);
    c.t0 = std::max(0, y0 - 1) / static_cast<float>(height);
    c.s1 = std::min(width, x1 + 2) / static_cast<float>(width);
    c.t1 = std::min(height, y1 + 2) / static_cast<float>(height);
    return c;
}

// An image's own coordinate u lies at u0 + u * du in the atlas. The defaults stand for an image
// that is not packed, and Unpack puts them back.
struct AtlasPlace {
    bool packed = false;
    float u0 = 0, v0 = 0, du = 1, dv = 1;
    Crop crops[kCropLevels];
};

// Indices count from the start of vertices, so the two are cleared together; clearing one alone
// would leave triangles pointing at the wrong corners.
struct Batch {
    Gl2 gl{};
    unsigned program = 0;
    unsigned white = 0;
    unsigned texture = 0;  // of the vertices waiting
    int blender = 0;       // for the vertices waiting and all that follow
    std::vector<Vertex> vertices;
    std::vector<unsigned> indices;  // triangles, three to each; a quad shares its corners
    std::vector<Vec2D> scratch, scratch2;
    // The shared texture: where each image's own texture lies in it (by
    // texture name), and where shapes find white.
    unsigned atlas = 0;
    // Where an image's texture is read from as it is copied into the frame.
    unsigned readFramebuffer = 0;
    // Indexed by GL texture name and only as long as the highest packed name needs, so a lookup
    // checks the length first.
    std::vector<AtlasPlace> places;
    float whiteU = 0.5f, whiteV = 0.5f;
    int screenW = 0, screenH = 0;
    DrawLog* log = nullptr;
    DrawCounters counters;
    bool countPixels = false;
};

// Made on first use and kept from one context to the next: the log, the counters and the scratch
// buffers survive a StartBatcher.
Batch& B() {
    static Batch b;
    return b;
}

// Checks a shader's or program's status; on failure the driver's own log
// goes to ours, as it alone says what went wrong.
bool Succeeded(PFNGLGETSHADERIVPROC getStatus, PFNGLGETSHADERINFOLOGPROC getLog, GLuint object,
               GLenum status, const char* failure) {
    // The program calls have the same signatures as the shader ones, so one function serves both.
    // The buffer starts zeroed and reads as empty text if the driver writes nothing.
    GLint ok = 0;
    getStatus(object, status, &ok);
    if (ok) return true;
    char log[1024] = {};
    getLog(object, sizeof log - 1, nullptr, log);
    Log(std::string(failure) + log);
    return false;
}

// Gives 0 on failure, which GL never uses as a shader's name, with the failed shader already
// deleted.
unsigned Compile(Gl2& gl, GLenum kind, const char* source) {
    const GLuint s = gl.CreateShader(kind);
    gl.ShaderSource(s, 1, &source, nullptr);
    gl.CompileShader(s);
    if (!Succeeded(gl.GetShaderiv, gl.GetShaderInfoLog, s, GL_COMPILE_STATUS,
                   "shader does not compile: ")) {
        gl.DeleteShader(s);
        return 0;
    }
    return s;
}

void ApplyBlendFunction() { glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); }

// Runs before vertices are appended: a draw call reads one texture, so those waiting for another
// are drawn first.
void Prepare(Batch& b, unsigned texture, size_t adding) {
    if (texture != b.texture && !b.vertices.empty()) Flush();
    b.texture = texture;
    // Room at least doubles when it runs out, so many small shapes do not each cause a
    // reallocation. Twice the vertices is enough for the indices: a quad adds 4 vertices and 6
    // indices, a loose triangle 3 of each.
    if (b.vertices.capacity() < b.vertices.size() + adding)
        b.vertices.reserve(std::max<size_t>(b.vertices.capacity() * 2, b.vertices.size() + adding));
    if (b.indices.capacity() < b.indices.size() + 2 * adding)
        b.indices.reserve(
            std::max<size_t>(b.indices.capacity() * 2, b.indices.size() + 2 * adding));
}

// Reads the waiting vertices and indices, so Flush calls it before clearing them.
void CountDraw(Batch& b) {
    b.counters.drawCalls += 1;
    b.counters.vertices += static_cast<long>(b.vertices.size());
    if (!b.countPixels) return;
    const float w = static_cast<float>(b.screenW), h = static_cast<float>(b.screenH);
    // Areas are summed triangle by triangle, so a pixel covered twice counts twice.
    for (size_t i = 0; i + 2 < b.indices.size(); i += 3) {
        const Vertex &p = b.vertices[b.indices[i]], &q = b.vertices[b.indices[i + 1]],
                     &r = b.vertices[b.indices[i + 2]];
        b.counters.coveredPixels +=
            TriangleAreaInRect(Vec2D(p.x, p.y), Vec2D(q.x, q.y), Vec2D(r.x, r.y), w, h);
    }
}

// An image changed or gone leaves the atlas: its name may be given to another.
void Unpack(Batch& b, unsigned texture) {
    // A name past the end was never packed. Afterwards quads of this image are drawn from its own
    // texture; its old texels stay in the atlas, unused, until the next BuildAtlas.
    if (texture >= b.places.size() || !b.places[texture].packed) return;
    Flush();
    b.places[texture] = AtlasPlace();
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

double ThreadSeconds() {
    // CPU time of this thread rather than time on the clock, so waiting and other threads' work
    // are left out.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

bool StartBatcher(int screenWidth, int screenHeight) {
    Batch& b = B();
    // Names from an earlier context mean nothing in this one, so they are forgotten, not deleted.
    // The program stays 0 until it has linked, and until then Flush throws away what it is given.
    b.vertices.clear();
    b.indices.clear();
    b.program = 0;
    b.white = 0;
    b.texture = 0;
    b.atlas = 0;
    b.places.clear();
    b.whiteU = b.whiteV = 0.5f;
    b.readFramebuffer = 0;
    b.screenW = screenWidth;
    b.screenH = screenHeight;
    if (!LoadGl2(b.gl)) {
        Log("OpenGL 2.0 shaders are not available");
        return false;
    }
    Gl2& gl = b.gl;
    const unsigned vs = Compile(gl, GL_VERTEX_SHADER, kVertexShader);
    const unsigned fs = Compile(gl, GL_FRAGMENT_SHADER, kFragmentShader);
    if (vs == 0 || fs == 0) return false;
    const GLuint p = gl.CreateProgram();
    gl.AttachShader(p, vs);
    gl.AttachShader(p, fs);
    // Slots take effect when the program is linked, so they are bound before that.
    gl.BindAttribLocation(p, kPos, "aPos");
    gl.BindAttribLocation(p, kUv, "aUv");
    gl.BindAttribLocation(p, kTint, "aTint");
    gl.BindAttribLocation(p, kAlpha, "aAlpha");
    gl.LinkProgram(p);
    // A shader still attached is only marked for deletion and lives as long as the program, so
    // both can be let go here.
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    if (!Succeeded(gl.GetProgramiv, gl.GetProgramInfoLog, p, GL_LINK_STATUS,
                   "shader does not link: "))
        return false;
    b.program = p;
    // Uniforms are set on the program in use. It keeps their values, so Flush does not set them
    // again.
    gl.UseProgram(p);
    gl.Uniform1i(gl.GetUniformLocation(p, "uTexture"), 0);
    gl.Uniform2f(gl.GetUniformLocation(p, "uScreen"), static_cast<float>(screenWidth),
                 static_cast<float>(screenHeight));
    const unsigned char white[4] = {255, 255, 255, 255};
    b.white = CreateTexture(1, 1, white);
    b.blender = 0;
    ApplyBlendFunction();
    return true;
}

// Draws what waits and empties it. With nothing waiting it returns at once, so callers need not
// check.
void Flush() {
    Batch& b = B();
    if (b.vertices.empty()) return;
    // With no context or program there is nothing to draw with; the vertices are dropped, not kept
    // for a later context, where their texture names would be wrong.
    if (!ContextLive() || b.program == 0) {
        b.vertices.clear();
        b.indices.clear();
        return;
    }
    Gl2& gl = b.gl;
    gl.UseProgram(b.program);
    // With buffer 0 bound, the attribute pointers below are addresses in our own memory, not
    // offsets into a buffer object.
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, b.texture);
    ApplyBlendFunction();
    // Polygon smoothing would draw the diagonal of every quad as a seam.
    const GLboolean smooth = glIsEnabled(GL_POLYGON_SMOOTH);
    if (smooth) glDisable(GL_POLYGON_SMOOTH);
    const GLsizei stride = sizeof(Vertex);
    // GL reads the vertices through these pointers during glDrawElements, so the vector must
    // neither grow nor be cleared until that call returns.
    const Vertex* v = b.vertices.data();
    gl.EnableVertexAttribArray(kPos);
    gl.EnableVertexAttribArray(kUv);
    gl.EnableVertexAttribArray(kTint);
    gl.EnableVertexAttribArray(kAlpha);
    gl.VertexAttribPointer(kPos, 2, GL_FLOAT, GL_FALSE, stride, &v->x);
    gl.VertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, stride, &v->u);
    gl.VertexAttribPointer(kTint, 4, GL_FLOAT, GL_FALSE, stride, &v->r);
    gl.VertexAttribPointer(kAlpha, 2, GL_FLOAT, GL_FALSE, stride, &v->a);
    const double start = ThreadSeconds();
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indices.size()), GL_UNSIGNED_INT,
                   b.indices.data());
    b.counters.driverSeconds += ThreadSeconds() - start;
    CountDraw(b);
    NoteDrawn();
    if (smooth) glEnable(GL_POLYGON_SMOOTH);
    b.vertices.clear();
    b.indices.clear();
}

void SetBlender(int blender) { B().blender = blender; }

void AddTriangles(const std::vector<Vec2D>& triangles, const Rgba& c) {
    // Written as !(a > 0) so that a NaN alpha is turned away too; a <= 0 would let it through.
    if (!ContextLive() || triangles.empty() || !(c.a > 0.0f)) return;
    Batch& b = B();
    // With an atlas, shapes take their white from its patch, so shapes and packed sprites can
    // share a draw call; without one they use the 1x1 texture at its middle.
    const bool shared = b.atlas != 0;
    Prepare(b, shared ? b.atlas : b.white, triangles.size());
    const float wu = shared ? b.whiteU : 0.5f, wv = shared ? b.whiteV : 0.5f;
    const float add = b.blender == 1 ? 1.0f : 0.0f;
    const Vec2D o = Offset();
    if (b.log != nullptr) {
        RecordedDraw d{};
        d.blender = b.blender;
        d.tint = c;
        // Taken before the points are appended, so that it names the first of this draw's own
        // points.
        d.firstPoint = b.log->points.size();
        d.pointCount = triangles.size();
        for (const Vec2D& p : triangles) b.log->points.push_back(p + o);
        b.log->draws.push_back(d);
    }
    const float r = Clamp01(c.r), g = Clamp01(c.g), bl = Clamp01(c.b), a = Clamp01(c.a);
    // Each point gets its own vertex and index, with none shared. Strength 1 takes the colour from
    // the tint alone, and the white texel only supplies an alpha of 1.
    for (const Vec2D& p : triangles) {
        b.indices.push_back(static_cast<unsigned>(b.vertices.size()));
        b.vertices.push_back({p.x + o.x, p.y + o.y, wu, wv, r, g, bl, 1.0f, a, add});
    }
}

void AddQuad(unsigned texture, const Vec2D corners[4], float u0, float v0, float u1, float v1,
             const Rgba& tint, float opacity) {
    if (!ContextLive() || texture == 0 || !(opacity > 0.0f)) return;
    Batch& b = B();
    const Vec2D o = Offset();
    // Recorded before cropping and the atlas change anything, so the log holds the image's own
    // texture and full corners, even for a quad dropped below as invisible.
    if (b.log != nullptr) {
        RecordedDraw d{true, b.blender, texture, u0, v0, u1, v1, {}, tint, opacity, 0, 0};
        for (int i = 0; i < 4; ++i) d.corners[i] = corners[i] + o;
        b.log->draws.push_back(d);
    }
    Vec2D cropped[4];
    if (texture < b.places.size() && b.places[texture].packed) {
        const AtlasPlace& p = b.places[texture];
        // The crops were measured for the whole image, so a quad showing only part of it keeps its
        // own corners.
        if (u0 == 0.0f && v0 == 0.0f && u1 == 1.0f && v1 == 1.0f) {
            const Crop& c = p.crops[CropLevel(opacity)];
            if (c.empty) return;
            // The same parallelogram, cut to the visible part.
            auto at = [&](float s, float t) {
                // Goes s along the top and bottom edges, then t from one to the other: on an
                // upright quad from x 100 to 300, s = 0.25 lands at 150. It reads corners by
                // reference, so all four points are worked out before corners is pointed at
                // cropped.
                const Vec2D top = corners[0] + (corners[1] - corners[0]) * s;
                const Vec2D bottom = corners[3] + (corners[2] - corners[3]) * s;
                return top + (bottom - top) * t;
            };
            cropped[0] = at(c.s0, c.t0);
            cropped[1] = at(c.s1, c.t0);
            cropped[2] = at(c.s1, c.t1);
            cropped[3] = at(c.s0, c.t1);
            corners = cropped;
            u0 = c.s0;
            v0 = c.t0;
            u1 = c.s1;
            v1 = c.t1;
        }
        // From the image's coordinates to the atlas's: an image 64 wide at x 128 of a 1024 wide
        // atlas has u0 = 0.125 and du = 0.0625, so its middle, 0.5, lands at 0.15625.
        u0 = p.u0 + u0 * p.du;
        u1 = p.u0 + u1 * p.du;
        v0 = p.v0 + v0 * p.dv;
        v1 = p.v0 + v1 * p.dv;
        texture = b.atlas;
    }
    Prepare(b, texture, 4);
    // Tint, opacity and blender once per sprite; the corners differ only in
    // place and texture coordinates.
    const float add = b.blender == 1 ? 1.0f : 0.0f;
    Vertex v{0, 0, 0, 0, tint.r, tint.g, tint.b, tint.a, opacity, add};
    // Read after Prepare, which may have flushed and so set the count back to 0.
    const unsigned first = static_cast<unsigned>(b.vertices.size());
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i) {
        v.x = corners[i].x + o.x;
        v.y = corners[i].y + o.y;
        v.u = us[i];
        v.v = vs[i];
        b.vertices.push_back(v);
    }
    // Two triangles meeting along the diagonal from top-left to bottom-right. With first at 8 they
    // are 8, 9, 10 and 8, 10, 11.
    for (unsigned k : {0u, 1u, 2u, 0u, 2u, 3u}) b.indices.push_back(first + k);
}

unsigned CreateTexture(int width, int height, const unsigned char* rgba) {
    if (!ContextLive()) return 0;
    Flush();
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping keeps filtering at one edge from taking in texels of the opposite edge; the atlas
    // imitates this with its borders.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return t;
}

// Replaces pixels in place and cannot enlarge the texture, so the size must fit the one it was
// created with.
void UpdateTexture(unsigned texture, int width, int height, const unsigned char* rgba) {
    if (!ContextLive() || texture == 0) return;
    // The atlas holds a copy of the old pixels, so the image leaves it and is drawn from its own
    // texture from now on.
    Unpack(B(), texture);
    // Quads already waiting were added with the old pixels and are drawn before those are
    // replaced.
    if (texture == B().texture) Flush();
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void DeleteTexture(unsigned texture, unsigned generation) {
    // A new context can hand out the same numbers again, so a name from an older generation may
    // now be another image's and must not be deleted.
    if (texture == 0 || !ContextLive() || generation != Generation()) return;
    Batch& b = B();
    Unpack(b, texture);
    if (texture == b.texture) {
        Flush();
        // GL may give the freed name to the next texture, so it is no longer remembered as the
        // current one.
        b.texture = 0;
    }
    GLuint t = texture;
    glDeleteTextures(1, &t);
}

void BuildAtlas(const std::vector<AtlasImage>& images) {
    Batch& b = B();
    if (!ContextLive()) return;
    // Waiting quads may read the old atlas, so they are drawn before it is deleted.
    Flush();
    if (b.atlas != 0) {
        GLuint t = b.atlas;
        glDeleteTextures(1, &t);
    }
    b.atlas = 0;
    // From here until the new places are filled in, every image counts as unpacked, so each early
    // return leaves images drawn from their own textures and shapes from the white one.
    b.places.clear();
    b.whiteU = b.whiteV = 0.5f;
    if (images.empty()) return;

    // Shelves of images sorted by height, each with a border of its own edge
    // texels, so that filtering at an edge sees what clamping would have given.
    constexpr int kBorder = 1, kWhite = 4;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    std::vector<size_t> order(images.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // A shelf is as high as its tallest image, so putting images of like height side by side
    // wastes less. The stable sort keeps images of equal height in the order given.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t c) { return images[a].height > images[c].height; });
    int width = 1024;
    for (const AtlasImage& im : images) width = std::max(width, im.width + 2 * kBorder);
    struct Spot {
        int x, y;
    };
    std::vector<Spot> spots(images.size());
    int x = 0, y = 0, shelf = 0;
    // x and y are the next free spot and shelf the height of the current row. In a width of 1024,
    // a 600x100 image goes to (0, 0); a 500x80 one would end at 1100, so it starts a new shelf at
    // (0, 100).
    auto place = [&](int w, int h) {
        if (x + w > width) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        const Spot s{x, y};
        x += w;
        shelf = std::max(shelf, h);
        return s;
    };
    for (size_t i : order)
        spots[i] = place(images[i].width + 2 * kBorder, images[i].height + 2 * kBorder);
    const Spot white = place(kWhite, kWhite);
    // The smallest power of two that holds the last shelf: shelves ending at 180 give 256.
    int height = 1;
    while (height < y + shelf) height *= 2;
    if (width > maxSize || height > maxSize) {
        Log("the images do not fit one texture; each keeps its own");
        return;
    }

    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4, 0);
    auto texel = [&](int px, int py) {
        return &pixels[(static_cast<size_t>(py) * width + px) * 4];
    };
    for (size_t i = 0; i < images.size(); ++i) {
        const AtlasImage& im = images[i];
        // Runs one texel past each side, and the clamping below repeats the nearest edge texel
        // there: px -1 reads column 0, and px equal to the width reads the last column.
        for (int py = -kBorder; py < im.height + kBorder; ++py)
            for (int px = -kBorder; px < im.width + kBorder; ++px) {
                const int sx = std::min(std::max(px, 0), im.width - 1);
                const int sy = std::min(std::max(py, 0), im.height - 1);
                const unsigned char* src = &im.rgba[(static_cast<size_t>(sy) * im.width + sx) * 4];
                std::copy(src, src + 4,
                          texel(spots[i].x + kBorder + px, spots[i].y + kBorder + py));
            }
    }
    for (int py = 0; py < kWhite; ++py)
        for (int px = 0; px < kWhite; ++px)
            std::fill(texel(white.x + px, white.y + py), texel(white.x + px, white.y + py) + 4,
                      255);
    b.atlas = CreateTexture(width, height, pixels.data());
    if (b.atlas == 0) return;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // The middle of the 4x4 patch, two texels from each side, so filtering finds only white around
    // it.
    b.whiteU = (white.x + kWhite / 2) / w;
    b.whiteV = (white.y + kWhite / 2) / h;
    for (size_t i = 0; i < images.size(); ++i) {
        const unsigned name = images[i].texture;
        // An image without a texture has no name to be looked up by; it takes room in the atlas
        // but gets no place.
        if (name == 0) continue;
        if (b.places.size() <= name) b.places.resize(name + 1);
        // Taken after the resize, which may move the places and would leave an earlier reference
        // dangling.
        AtlasPlace& p = b.places[name];
        p.packed = true;
        p.u0 = (spots[i].x + kBorder) / w;
        p.v0 = (spots[i].y + kBorder) / h;
        p.du = images[i].width / w;
        p.dv = images[i].height / h;
        // Measured now, for every level, because the pixels may only be read while this call runs;
        // AddQuad then just picks one.
        for (int level = 0; level < kCropLevels; ++level)
            p.crops[level] = VisiblePart(images[i].width, images[i].height, images[i].rgba,
                                         kVisibleAlpha[level]);
    }
}

bool CopyImage(unsigned texture, int width, int height, Vec2D at) {
    Batch& b = B();
    const FramebufferCalls& fb = Framebuffers();
    if (!ContextLive() || texture == 0 || fb.BlitFramebuffer == nullptr) return false;
    const Vec2D o = Offset();
    // A copy goes to whole pixels, so the position is rounded here, once, for both the log and the
    // copy.
    const int x = static_cast<int>(std::lround(at.x + o.x));
    const int y = static_cast<int>(std::lround(at.y + o.y));
    if (b.log != nullptr) {
        // Logged as an ordinary quad of the whole image; tint strength 0 and opacity 1 leave its
        // colours as they are.
        RecordedDraw d{true, b.blender, texture, 0, 0, 1, 1, {}, Rgba(0.0, 0.0, 0.0, 0.0), 1, 0, 0};
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        d.corners[0] = Vec2D(fx, fy);
        d.corners[1] = Vec2D(fx + width, fy);
        d.corners[2] = Vec2D(fx + width, fy + height);
        d.corners[3] = Vec2D(fx, fy + height);
        b.log->draws.push_back(d);
    }
    // What was added earlier belongs beneath this image, so it has to reach the frame first.
    Flush();
    // Made once per context, as StartBatcher sets the name back to 0.
    if (b.readFramebuffer == 0) fb.GenFramebuffers(1, &b.readFramebuffer);
    fb.BindFramebuffer(GL_READ_FRAMEBUFFER, b.readFramebuffer);
    fb.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const bool ready = fb.CheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ready) {
        // A copy goes to window pixels, past the viewport: to the view's place
        // at its scale, cut to the view. Image rows run from the top, GL's
        // from the bottom: the target rows are given reversed.
        const ShownWindow& w = Drawn();
        // With the view at x 100 and scale 1.5, pixel 20 across lands at 130; in a window 800 high
        // with the view at y 50, pixel 20 down lands at 800 - 50 - 30 = 720. Each edge is rounded
        // by itself, so images side by side meet without a gap.
        const float k = w.view.scale;
        auto across = [&](int at) { return w.view.x + static_cast<int>(std::lround(at * k)); };
        auto down = [&](int at) {
            return w.height - w.view.y - static_cast<int>(std::lround(at * k));
        };
        // A framebuffer copy ignores the viewport but keeps to the scissor box, which is what cuts
        // it to the view. It is switched off again below, or later draws would be cut as well.
        glEnable(GL_SCISSOR_TEST);
        glScissor(w.view.x, w.height - w.view.y - w.view.height, w.view.width, w.view.height);
        const double start = ThreadSeconds();
        // At scale 1 each texel goes to one pixel and needs no filtering; at other scales linear
        // filtering smooths the result.
        fb.BlitFramebuffer(0, 0, width, height, across(x), down(y), across(x + width),
                           down(y + height), GL_COLOR_BUFFER_BIT,
                           k == 1.0f ? GL_NEAREST : GL_LINEAR);
        b.counters.driverSeconds += ThreadSeconds() - start;
        glDisable(GL_SCISSOR_TEST);
        NoteDrawn();
    }
    // A texture left attached to a framebuffer that is not bound stays alive after it is deleted,
    // so the image is detached once the copy is done.
    fb.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    fb.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return ready;
}

// Only the pointer is kept: the log must live until RecordInto is called again with another or
// with null.
void RecordInto(DrawLog* log) { B().log = log; }
// Handed out by reference, so a caller resets the counters by assigning to them; nothing here sets
// them back.
DrawCounters& Counters() { return B().counters; }
void CountCoveredPixels(bool on) { B().countPixels = on; }

// Neither buffer is cleared here, so a caller first finds what the last one left in it.
std::vector<Vec2D>& Scratch() { return B().scratch; }
std::vector<Vec2D>& Scratch2() { return B().scratch2; }

}  // namespace backend
}  // namespace ol
