// The off-screen place to draw in and its target: a GL context made through
// EGL on Mesa's surfaceless platform (no X server, no window system at all)
// drawing into a framebuffer object, each finished frame read back and handed
// to the taker. Only how the context is made and where a finished frame goes
// differ from a window; every drawing call is the kit's shared one.
#include "ol/Offscreen.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "ol/core/Util.h"
#include "ol/gl/Batch.h"
#include "ol/gl/Desktop.h"
#include "ol/gl/targets/Target.h"

namespace ol {

namespace {

// Read backs in flight: a frame's pixels are fetched while the next one is
// drawn, so the driver's rasteriser and our drawing overlap.
constexpr int kReadSlots = 2;

struct GlEntries {
    PFNGLGENFRAMEBUFFERSPROC GenFramebuffers;
    PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus;
    PFNGLGENRENDERBUFFERSPROC GenRenderbuffers;
    PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC BindRenderbuffer;
    PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer;
    PFNGLGENBUFFERSPROC GenBuffers;
    PFNGLDELETEBUFFERSPROC DeleteBuffers;
    PFNGLBINDBUFFERPROC BindBuffer;
    PFNGLBUFFERDATAPROC BufferData;
    PFNGLMAPBUFFERRANGEPROC MapBufferRange;
    PFNGLUNMAPBUFFERPROC UnmapBuffer;
};

struct Context {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    bool current = false;
    GlEntries gl{};
    GLuint framebuffer = 0, colour = 0;
    GLuint pack[kReadSlots] = {};
    bool pending[kReadSlots] = {};
    int next = 0;  // the slot the next kept frame is read into
    int width = 0, height = 0;
    bool keep = true;
    FrameTaker* taker = nullptr;
};

Context& C() {
    static Context c;
    return c;
}

using backend::GlEntry;

// Once the context is current, GlProc asks EGL.
bool LoadEntries(GlEntries& gl) {
    return GlEntry(gl.GenFramebuffers, "glGenFramebuffers") &&
           GlEntry(gl.DeleteFramebuffers, "glDeleteFramebuffers") &&
           GlEntry(gl.BindFramebuffer, "glBindFramebuffer") &&
           GlEntry(gl.CheckFramebufferStatus, "glCheckFramebufferStatus") &&
           GlEntry(gl.GenRenderbuffers, "glGenRenderbuffers") &&
           GlEntry(gl.DeleteRenderbuffers, "glDeleteRenderbuffers") &&
           GlEntry(gl.BindRenderbuffer, "glBindRenderbuffer") &&
           GlEntry(gl.RenderbufferStorage, "glRenderbufferStorage") &&
           GlEntry(gl.FramebufferRenderbuffer, "glFramebufferRenderbuffer") &&
           GlEntry(gl.GenBuffers, "glGenBuffers") && GlEntry(gl.DeleteBuffers, "glDeleteBuffers") &&
           GlEntry(gl.BindBuffer, "glBindBuffer") && GlEntry(gl.BufferData, "glBufferData") &&
           GlEntry(gl.MapBufferRange, "glMapBufferRange") &&
           GlEntry(gl.UnmapBuffer, "glUnmapBuffer");
}

std::string EglError(const char* what) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(eglGetError()));
    return std::string(what) + " (EGL error " + code + ")";
}

bool HasExtension(const char* list, const char* name) {
    const size_t n = std::strlen(name);
    for (const char* p = list; p != nullptr && (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

// The surfaceless platform needs no window system at all.
EGLDisplay SurfacelessDisplay() {
    if (!HasExtension(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS),
                      "EGL_MESA_platform_surfaceless"))
        return EGL_NO_DISPLAY;
    using GetDisplay = EGLDisplay (*)(EGLenum, void*, const EGLint*);
    if (auto get = reinterpret_cast<GetDisplay>(eglGetProcAddress("eglGetPlatformDisplayEXT")))
        return get(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    return EGL_NO_DISPLAY;
}

// Makes the display and a current context with no surface; false, with why.
bool MakeContext(Context& c, std::string& why) {
    c.display = SurfacelessDisplay();
    if (c.display == EGL_NO_DISPLAY) {
        why = "EGL offers no surfaceless platform (Mesa's EGL_MESA_platform_surfaceless)";
        return false;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(c.display, &major, &minor)) {
        why = EglError("EGL does not start on the surfaceless platform");
        c.display = EGL_NO_DISPLAY;
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        why = EglError("EGL offers no desktop OpenGL");
        return false;
    }
    // No config and no surface: the frame is a framebuffer object of ours.
    c.context = eglCreateContext(c.display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, nullptr);
    if (c.context == EGL_NO_CONTEXT) {
        why = EglError("EGL makes no OpenGL context without a surface");
        return false;
    }
    if (!eglMakeCurrent(c.display, EGL_NO_SURFACE, EGL_NO_SURFACE, c.context)) {
        why = EglError("the surfaceless OpenGL context cannot be made current");
        return false;
    }
    c.current = true;
    return true;
}

void EndContext(Context& c) {
    if (c.current) eglMakeCurrent(c.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    c.current = false;
    if (c.context != EGL_NO_CONTEXT) eglDestroyContext(c.display, c.context);
    c.context = EGL_NO_CONTEXT;
    if (c.display != EGL_NO_DISPLAY) eglTerminate(c.display);
    c.display = EGL_NO_DISPLAY;
}

// The frame, and the pixel buffers its read backs go through.
bool MakeFrame(Context& c, std::string& why) {
    GlEntries& gl = c.gl;
    gl.GenRenderbuffers(1, &c.colour);
    gl.BindRenderbuffer(GL_RENDERBUFFER, c.colour);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, c.width, c.height);
    gl.GenFramebuffers(1, &c.framebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, c.framebuffer);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, c.colour);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        why = "no framebuffer of " + ToString(c.width) + "x" + ToString(c.height) +
              " can be drawn in";
        return false;
    }
    gl.GenBuffers(kReadSlots, c.pack);
    for (GLuint buffer : c.pack) {
        gl.BindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
        gl.BufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(c.width) * c.height * 4,
                      nullptr, GL_STREAM_READ);
    }
    gl.BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    for (bool& p : c.pending) p = false;
    c.next = 0;
    return glGetError() == GL_NO_ERROR;
}

void DropFrame(Context& c) {
    if (c.pack[0] != 0) c.gl.DeleteBuffers(kReadSlots, c.pack);
    for (GLuint& p : c.pack) p = 0;
    if (c.framebuffer != 0) c.gl.DeleteFramebuffers(1, &c.framebuffer);
    if (c.colour != 0) c.gl.DeleteRenderbuffers(1, &c.colour);
    c.framebuffer = c.colour = 0;
}

// The same state a window's context starts drawing with; the view fills the frame.
void StartDrawingState(const Context& c, int viewWidth, int viewHeight) {
    glViewport(0, 0, c.width, c.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, viewWidth, viewHeight, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Gives the frame read into slot to the taker.
void HandOver(Context& c, int slot) {
    if (!c.pending[slot]) return;
    c.pending[slot] = false;
    GlEntries& gl = c.gl;
    gl.BindBuffer(GL_PIXEL_PACK_BUFFER, c.pack[slot]);
    const auto* rows = static_cast<const unsigned char*>(gl.MapBufferRange(
        GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(c.width) * c.height * 4, GL_MAP_READ_BIT));
    if (rows != nullptr) {
        if (c.taker != nullptr) c.taker->Take(rows, c.width, c.height);
        gl.UnmapBuffer(GL_PIXEL_PACK_BUFFER);
    } else {
        Log("an off-screen frame could not be read back");
    }
    gl.BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

void HandOverAll(Context& c) {
    for (int i = 0; i < kReadSlots; ++i) HandOver(c, (c.next + i) % kReadSlots);
}

// The frame's read back starts into a free slot; the oldest frame in flight
// is handed over to make room. Nothing is read back from it here: its frames
// go to the taker.
class OffscreenFrames : public backend::FrameTarget {
public:
    bool Begin() override {
        Context& c = C();
        c.gl.BindFramebuffer(GL_FRAMEBUFFER, c.framebuffer);
        glViewport(0, 0, c.width, c.height);
        return true;
    }
    void Present() override {
        Context& c = C();
        if (!c.keep) return;
        const int slot = c.next;
        HandOver(c, slot);
        GlEntries& gl = c.gl;
        // A copy between framebuffers may have left another bound for reading.
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, c.framebuffer);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        gl.BindBuffer(GL_PIXEL_PACK_BUFFER, c.pack[slot]);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, c.width, c.height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl.BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        c.pending[slot] = true;
        c.next = (slot + 1) % kReadSlots;
    }
    bool ReadShown(int, int, int, int, unsigned char*) override { return false; }
    void Resized(int, int) override {}
    const backend::ShownWindow& Drawn() const override { return backend::Shown(); }
};

}  // namespace

namespace backend {

bool OffscreenLive() { return C().current; }

void* OffscreenProc(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

FrameTarget& OffscreenTarget() {
    static OffscreenFrames frames;
    return frames;
}

}  // namespace backend

OffscreenSurface::~OffscreenSurface() { Close(); }

bool OffscreenSurface::Open(int viewWidth, int viewHeight, int scale, FrameTaker* taker) {
    Close();
    Context& c = C();
    if (c.current || backend::ContextLive()) {
        Log("an off-screen surface opens only where no other GL context is live");
        return false;
    }
    c.width = viewWidth * (scale > 1 ? scale : 1);
    c.height = viewHeight * (scale > 1 ? scale : 1);
    c.keep = true;
    c.taker = taker;
    std::string why;
    bool ok = MakeContext(c, why);
    if (ok && !LoadEntries(c.gl)) {
        why = "the OpenGL driver lacks framebuffer objects or pixel buffers";
        ok = false;
    }
    ok = ok && MakeFrame(c, why);
    if (ok) {
        StartDrawingState(c, viewWidth, viewHeight);
        backend::ContextMade(backend::OffscreenTarget(), viewWidth, viewHeight, c.width, c.height);
        backend::KeepDriverLoaded();
        ok = backend::StartBatcher(viewWidth, viewHeight);
        if (!ok) why = "the kit's shaders do not run on this driver";
    }
    if (!ok) {
        Log("cannot draw off-screen: " + why, why);
        backend::ContextGone();
        if (c.current) DropFrame(c);
        EndContext(c);
        return false;
    }
    open = true;
    frameWidth = c.width;
    frameHeight = c.height;
    return true;
}

void OffscreenSurface::KeepFrame(bool keep) {
    Context& c = C();
    if (!open || c.keep == keep) return;
    backend::Flush();
    c.keep = keep;
    if (keep)
        glDisable(GL_RASTERIZER_DISCARD);
    else
        glEnable(GL_RASTERIZER_DISCARD);
}

void OffscreenSurface::Close() {
    if (!open) return;
    open = false;
    Context& c = C();
    backend::Flush();
    HandOverAll(c);
    backend::ContextGone();
    DropFrame(c);
    EndContext(c);
    c.taker = nullptr;
}

}  // namespace ol
