#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ol/core/Geometry.h"
#include "ol/core/Util.h"
#include "ol/gl/Backend.h"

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

template <class F>
bool Load(F& fn, const char* name) {
    fn = reinterpret_cast<F>(GlProc(name));
    return fn != nullptr;
}

bool LoadGl2(Gl2& gl) {
    return Load(gl.CreateShader, "glCreateShader") && Load(gl.ShaderSource, "glShaderSource") &&
           Load(gl.CompileShader, "glCompileShader") && Load(gl.GetShaderiv, "glGetShaderiv") &&
           Load(gl.GetShaderInfoLog, "glGetShaderInfoLog") &&
           Load(gl.DeleteShader, "glDeleteShader") && Load(gl.CreateProgram, "glCreateProgram") &&
           Load(gl.AttachShader, "glAttachShader") &&
           Load(gl.BindAttribLocation, "glBindAttribLocation") &&
           Load(gl.LinkProgram, "glLinkProgram") && Load(gl.GetProgramiv, "glGetProgramiv") &&
           Load(gl.GetProgramInfoLog, "glGetProgramInfoLog") &&
           Load(gl.UseProgram, "glUseProgram") &&
           Load(gl.GetUniformLocation, "glGetUniformLocation") &&
           Load(gl.Uniform1i, "glUniform1i") && Load(gl.Uniform2f, "glUniform2f") &&
           Load(gl.EnableVertexAttribArray, "glEnableVertexAttribArray") &&
           Load(gl.VertexAttribPointer, "glVertexAttribPointer") &&
           Load(gl.BindBuffer, "glBindBuffer");
}

// Screen pixels to clip space without the matrix stack; tint and opacity are
// clamped here as the fixed pipeline would clamp colours.
const char* kVertexShader = R"(#version 120
uniform vec2 uScreen;
attribute vec2 aPos;
attribute vec2 aUv;
attribute vec4 aTint;
attribute float aAlpha;
varying vec2 vUv;
varying vec4 vTint;
varying float vAlpha;
void main() {
    gl_Position = vec4(aPos.x * 2.0 / uScreen.x - 1.0, 1.0 - aPos.y * 2.0 / uScreen.y, 0.0, 1.0);
    vUv = aUv;
    vTint = clamp(aTint, 0.0, 1.0);
    vAlpha = clamp(aAlpha, 0.0, 1.0);
}
)";

const char* kFragmentShader = R"(#version 120
uniform sampler2D uTexture;
varying vec2 vUv;
varying vec4 vTint;
varying float vAlpha;
void main() {
    vec4 t = texture2D(uTexture, vUv);
    gl_FragColor = vec4(mix(t.rgb, vTint.rgb, vTint.a), t.a * vAlpha);
}
)";

enum Attribute { kPos = 0, kUv = 1, kTint = 2, kAlpha = 3 };

struct Batch {
    Gl2 gl{};
    unsigned program = 0;
    unsigned white = 0;
    unsigned texture = 0;  // of the vertices waiting
    int blender = 0;       // for the vertices waiting and all that follow
    std::vector<Vertex> vertices;
    std::vector<Vec2D> scratch, scratch2;
    int screenW = 0, screenH = 0;
    DrawLog* log = nullptr;
    DrawCounters counters;
    bool countPixels = false;
};

Batch& B() {
    static Batch b;
    return b;
}

// Checks a shader's or program's status; on failure the driver's own log
// goes to ours, as it alone says what went wrong.
bool Succeeded(PFNGLGETSHADERIVPROC getStatus, PFNGLGETSHADERINFOLOGPROC getLog, GLuint object,
               GLenum status, const char* failure) {
    GLint ok = 0;
    getStatus(object, status, &ok);
    if (ok) return true;
    char log[1024] = {};
    getLog(object, sizeof log - 1, nullptr, log);
    Log(std::string(failure) + log);
    return false;
}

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

void ApplyBlender(int blender) {
    glBlendFunc(GL_SRC_ALPHA, blender == 1 ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
}

void Prepare(Batch& b, unsigned texture, size_t adding) {
    if (texture != b.texture && !b.vertices.empty()) Flush();
    b.texture = texture;
    if (b.vertices.capacity() < b.vertices.size() + adding)
        b.vertices.reserve(std::max<size_t>(b.vertices.capacity() * 2, b.vertices.size() + adding));
}

void CountDraw(Batch& b) {
    b.counters.drawCalls += 1;
    b.counters.vertices += static_cast<long>(b.vertices.size());
    if (!b.countPixels) return;
    const float w = static_cast<float>(b.screenW), h = static_cast<float>(b.screenH);
    for (size_t i = 0; i + 2 < b.vertices.size(); i += 3) {
        const Vertex* t = &b.vertices[i];
        b.counters.coveredPixels += TriangleAreaInRect(Vec2D(t[0].x, t[0].y), Vec2D(t[1].x, t[1].y),
                                                       Vec2D(t[2].x, t[2].y), w, h);
    }
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

bool StartBatcher(int screenWidth, int screenHeight) {
    Batch& b = B();
    b.vertices.clear();
    b.program = 0;
    b.white = 0;
    b.texture = 0;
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
    gl.BindAttribLocation(p, kPos, "aPos");
    gl.BindAttribLocation(p, kUv, "aUv");
    gl.BindAttribLocation(p, kTint, "aTint");
    gl.BindAttribLocation(p, kAlpha, "aAlpha");
    gl.LinkProgram(p);
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    if (!Succeeded(gl.GetProgramiv, gl.GetProgramInfoLog, p, GL_LINK_STATUS,
                   "shader does not link: "))
        return false;
    b.program = p;
    gl.UseProgram(p);
    gl.Uniform1i(gl.GetUniformLocation(p, "uTexture"), 0);
    gl.Uniform2f(gl.GetUniformLocation(p, "uScreen"), static_cast<float>(screenWidth),
                 static_cast<float>(screenHeight));
    const unsigned char white[4] = {255, 255, 255, 255};
    b.white = CreateTexture(1, 1, white);
    ApplyBlender(b.blender);
    return true;
}

void Flush() {
    Batch& b = B();
    if (b.vertices.empty()) return;
    if (!ContextLive() || b.program == 0) {
        b.vertices.clear();
        return;
    }
    Gl2& gl = b.gl;
    gl.UseProgram(b.program);
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, b.texture);
    ApplyBlender(b.blender);
    // Polygon smoothing would draw the diagonal of every quad as a seam.
    const GLboolean smooth = glIsEnabled(GL_POLYGON_SMOOTH);
    if (smooth) glDisable(GL_POLYGON_SMOOTH);
    const GLsizei stride = sizeof(Vertex);
    const Vertex* v = b.vertices.data();
    gl.EnableVertexAttribArray(kPos);
    gl.EnableVertexAttribArray(kUv);
    gl.EnableVertexAttribArray(kTint);
    gl.EnableVertexAttribArray(kAlpha);
    gl.VertexAttribPointer(kPos, 2, GL_FLOAT, GL_FALSE, stride, &v->x);
    gl.VertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, stride, &v->u);
    gl.VertexAttribPointer(kTint, 4, GL_FLOAT, GL_FALSE, stride, &v->r);
    gl.VertexAttribPointer(kAlpha, 1, GL_FLOAT, GL_FALSE, stride, &v->a);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(b.vertices.size()));
    CountDraw(b);
    NoteDrawn();
    if (smooth) glEnable(GL_POLYGON_SMOOTH);
    b.vertices.clear();
}

void SetBlender(int blender) {
    Batch& b = B();
    if (blender == b.blender) return;
    Flush();
    b.blender = blender;
}

void AddTriangles(const std::vector<Vec2D>& triangles, const Rgba& c) {
    if (!ContextLive() || triangles.empty() || !(c.a > 0.0f)) return;
    Batch& b = B();
    Prepare(b, b.white, triangles.size());
    const Vec2D o = Offset();
    if (b.log != nullptr) {
        RecordedDraw d{};
        d.blender = b.blender;
        d.tint = c;
        d.firstPoint = b.log->points.size();
        d.pointCount = triangles.size();
        for (const Vec2D& p : triangles) b.log->points.push_back(p + o);
        b.log->draws.push_back(d);
    }
    const float r = Clamp01(c.r), g = Clamp01(c.g), bl = Clamp01(c.b), a = Clamp01(c.a);
    for (const Vec2D& p : triangles)
        b.vertices.push_back({p.x + o.x, p.y + o.y, 0.5f, 0.5f, r, g, bl, 1.0f, a});
}

void AddQuad(unsigned texture, const Vec2D corners[4], float u0, float v0, float u1, float v1,
             const Rgba& tint, float opacity) {
    if (!ContextLive() || texture == 0 || !(opacity > 0.0f)) return;
    Batch& b = B();
    Prepare(b, texture, 6);
    const Vec2D o = Offset();
    if (b.log != nullptr) {
        RecordedDraw d{true, b.blender, texture, u0, v0, u1, v1, {}, tint, opacity, 0, 0};
        for (int i = 0; i < 4; ++i) d.corners[i] = corners[i] + o;
        b.log->draws.push_back(d);
    }
    auto vert = [&](int i, float u, float v) {
        return Vertex{
            corners[i].x + o.x, corners[i].y + o.y, u, v, tint.r, tint.g, tint.b, tint.a, opacity};
    };
    const Vertex tl = vert(0, u0, v0), tr = vert(1, u1, v0), br = vert(2, u1, v1),
                 bl = vert(3, u0, v1);
    b.vertices.push_back(tl);
    b.vertices.push_back(tr);
    b.vertices.push_back(br);
    b.vertices.push_back(tl);
    b.vertices.push_back(br);
    b.vertices.push_back(bl);
}

unsigned CreateTexture(int width, int height, const unsigned char* rgba) {
    if (!ContextLive()) return 0;
    Flush();
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return t;
}

void UpdateTexture(unsigned texture, int width, int height, const unsigned char* rgba) {
    if (!ContextLive() || texture == 0) return;
    if (texture == B().texture) Flush();
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void DeleteTexture(unsigned texture, unsigned generation) {
    if (texture == 0 || !ContextLive() || generation != Generation()) return;
    Batch& b = B();
    if (texture == b.texture) {
        Flush();
        b.texture = 0;
    }
    GLuint t = texture;
    glDeleteTextures(1, &t);
}

void RecordInto(DrawLog* log) { B().log = log; }
DrawCounters& Counters() { return B().counters; }
void CountCoveredPixels(bool on) { B().countPixels = on; }

std::vector<Vec2D>& Scratch() { return B().scratch; }
std::vector<Vec2D>& Scratch2() { return B().scratch2; }

}  // namespace backend
}  // namespace ol
