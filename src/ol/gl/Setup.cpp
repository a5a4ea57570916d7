#include <alleggl.h>
#include <allegro.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "ol/Canvas.h"
#include "ol/core/Util.h"
#include "ol/gl/Backend.h"

namespace ol {

namespace {

bool allegroInstalled = false;
bool allegroGlInstalled = false;
bool screenOpen = false;
bool swapsSynced = false;
unsigned generation = 0;
int pixelWriteMode = Canvas::kWriteColorAndAlpha;

// Runs before allegro_exit (registered after it), so textures still alive in
// static objects are known dead before the context goes.
void MarkContextGone() { screenOpen = false; }

struct Shift {
    Vec2D local, total;
};
std::vector<Shift>& TransformStack() {
    static std::vector<Shift> stack(1);
    return stack;
}

void ApplyPixelWriteMode() {
    const GLboolean alpha = pixelWriteMode == Canvas::kWriteColorAndAlpha ? GL_TRUE : GL_FALSE;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, alpha);
}

}  // namespace

namespace backend {

bool ContextLive() { return screenOpen && screen != nullptr; }
unsigned Generation() { return generation; }
Vec2D Offset() { return TransformStack().back().total; }

}  // namespace backend

namespace Setup {

bool SetupProgram(int devices) {
    if (!backend::CheckDisplay()) return false;
    if (!allegroInstalled) {
        // Allegro opens its own connection, which a busy server may refuse too.
        for (int attempt = 1; install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0; ++attempt) {
            backend::EndIfDisplayLost();
            if (attempt >= backend::kConnectAttempts) {
                Log(std::string("cannot start Allegro: ") +
                    (allegro_error[0] ? allegro_error : "its X system did not start"));
                return false;
            }
            backend::PauseBeforeRetry(attempt);
        }
        allegroInstalled = true;
        std::atexit(MarkContextGone);
    }
    backend::CatchLostDisplayFaults();
    if ((devices & kTimer) && install_timer() != 0) {
        Log(std::string("cannot install the timer: ") + allegro_error);
        return false;
    }
    if ((devices & kKeyboard) && install_keyboard() != 0) {
        backend::EndIfDisplayLost();
        Log(std::string("cannot install the keyboard: ") + allegro_error);
        return false;
    }
    if ((devices & kMouse) && install_mouse() < 0) {
        backend::EndIfDisplayLost();
        Log(std::string("cannot install the mouse: ") + allegro_error);
        return false;
    }
    return true;
}

bool SetupScreen(int width, int height, bool fullscreen, int colorDepth, int zDepth,
                 int refreshRate) {
    if (!allegroInstalled) {
        Log("SetupScreen needs SetupProgram first");
        return false;
    }
    if (!backend::CheckDisplay()) return false;
    if (!allegroGlInstalled) {
        if (install_allegro_gl() != 0) {
            backend::EndIfDisplayLost();
            Log(std::string("cannot start AllegroGL: ") + allegro_error);
            return false;
        }
        allegroGlInstalled = true;
    }
    backend::Flush();
    screenOpen = false;

    allegro_gl_clear_settings();
    allegro_gl_set(AGL_COLOR_DEPTH, colorDepth);
    allegro_gl_set(AGL_Z_DEPTH, zDepth);
    allegro_gl_set(AGL_DOUBLEBUFFER, 1);
    allegro_gl_set(AGL_RENDERMETHOD, 1);
    allegro_gl_set(fullscreen ? AGL_FULLSCREEN : AGL_WINDOWED, TRUE);
    // Only double buffering is a must; software renderers refuse a required
    // render method, and the visual's depth may differ from the one asked.
    allegro_gl_set(AGL_REQUIRE, AGL_DOUBLEBUFFER);
    allegro_gl_set(AGL_SUGGEST, AGL_COLOR_DEPTH | AGL_Z_DEPTH | AGL_RENDERMETHOD |
                                    (fullscreen ? AGL_FULLSCREEN : AGL_WINDOWED));
    if (refreshRate > 0) request_refresh_rate(refreshRate);
    const int mode = fullscreen ? GFX_OPENGL_FULLSCREEN : GFX_OPENGL_WINDOWED;
    // The driver's set-up is where a server dying under it faults.
    backend::CatchLostDisplayFaults();
    if (set_gfx_mode(mode, width, height, 0, 0) != 0) {
        backend::EndIfDisplayLost();
        Log("cannot open a " + ToString(width) + "x" + ToString(height) +
            (fullscreen ? " full screen" : " window") + ": " + allegro_error);
        return false;
    }
    ++generation;
    screenOpen = true;
    backend::KeepDriverLoaded();

    glViewport(0, 0, SCREEN_W, SCREEN_H);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, SCREEN_W, SCREEN_H, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    ApplyPixelWriteMode();
    swapsSynced = backend::RequestSwapSync();
    if (!backend::StartBatcher(SCREEN_W, SCREEN_H)) {
        backend::EndIfDisplayLost();
        screenOpen = false;
        return false;
    }
    backend::ProbeFrameReading(SCREEN_W, SCREEN_H);
    return true;
}

bool IsScreenOpen() { return backend::ContextLive(); }

bool SwapsSynced() { return swapsSynced; }

void SetDisplayLostAction(void (*action)()) { backend::SetDisplayLostAction(action); }

}  // namespace Setup

namespace Canvas {

void SetPixelWriteMode(int mode) {
    pixelWriteMode = mode;
    if (!backend::ContextLive()) return;
    backend::Flush();
    ApplyPixelWriteMode();
}

void Refresh() {
    backend::Flush();
    if (!backend::ContextLive()) return;
    backend::BeforeSwap();
    allegro_gl_flip();
    backend::AfterSwap();
}

}  // namespace Canvas

namespace Blenders {
void Set(int blender) { backend::SetBlender(blender); }
}  // namespace Blenders

namespace Transforms {

void PushPlacement() {
    auto& s = TransformStack();
    s.push_back(s.back());
    s.back().local = Vec2D();
}

void SetPosition(float dx, float dy) {
    auto& s = TransformStack();
    Shift& top = s.back();
    const Vec2D parent = s.size() > 1 ? s[s.size() - 2].total : Vec2D();
    top.local = Vec2D(dx, dy);
    top.total = parent + top.local;
}

void PopPlacement() {
    auto& s = TransformStack();
    if (s.size() > 1) {
        s.pop_back();
    } else {
        Log("PopPlacement without a matching PushPlacement");
    }
}

Vec2D GetPosition() { return backend::Offset(); }
int Depth() { return static_cast<int>(TransformStack().size()) - 1; }

}  // namespace Transforms

}  // namespace ol
