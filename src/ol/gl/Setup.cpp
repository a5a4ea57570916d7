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

backend::ShownWindow shown;
int viewSize[2] = {0, 0};
Presentation openedAs;
std::string fullScreenProblem;

// Always a window: a full-screen one is borderless and covers the output
// without switching the display's mode (CoverOutput, once it is open).
bool OpenWindow(int width, int height, bool fullScreen, int colorDepth, int zDepth,
                int refreshRate) {
    allegro_gl_clear_settings();
    allegro_gl_set(AGL_COLOR_DEPTH, colorDepth);
    allegro_gl_set(AGL_Z_DEPTH, zDepth);
    allegro_gl_set(AGL_DOUBLEBUFFER, 1);
    allegro_gl_set(AGL_RENDERMETHOD, 1);
    allegro_gl_set(AGL_WINDOWED, TRUE);
    int suggested = AGL_COLOR_DEPTH | AGL_Z_DEPTH | AGL_RENDERMETHOD | AGL_WINDOWED;
    if (fullScreen) {
        allegro_gl_set(AGL_WINDOW_X, 0);
        allegro_gl_set(AGL_WINDOW_Y, 0);
        suggested |= AGL_WINDOW_X | AGL_WINDOW_Y;
    }
    // Only double buffering is a must; software renderers refuse a required
    // render method, and the visual's depth may differ from the one asked.
    allegro_gl_set(AGL_REQUIRE, AGL_DOUBLEBUFFER);
    allegro_gl_set(AGL_SUGGEST, suggested);
    if (refreshRate > 0) request_refresh_rate(refreshRate);
    // The driver's set-up is where a server dying under it faults.
    backend::CatchLostDisplayFaults();
    if (set_gfx_mode(GFX_OPENGL_WINDOWED, width, height, 0, 0) == 0) return true;
    backend::EndIfDisplayLost();
    return false;
}

// The bars beside or above and below the view stay black: nothing is drawn
// there, and a buffer after a swap may hold anything.
void ClearBars() {
    const ViewRect& v = shown.view;
    if (v.width == shown.width && v.height == shown.height) return;
    const int bottom = shown.height - v.y - v.height;
    const int boxes[4][4] = {{0, 0, v.x, shown.height},
                             {v.x + v.width, 0, shown.width - v.x - v.width, shown.height},
                             {v.x, 0, v.width, bottom},
                             {v.x, bottom + v.height, v.width, v.y}};
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glEnable(GL_SCISSOR_TEST);
    for (const auto& b : boxes) {
        if (b[2] <= 0 || b[3] <= 0) continue;
        glScissor(b[0], b[1], b[2], b[3]);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
}

void ApplyPixelWriteMode() {
    const GLboolean alpha = pixelWriteMode == Canvas::kWriteColorAndAlpha ? GL_TRUE : GL_FALSE;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, alpha);
}

}  // namespace

namespace backend {

bool ContextLive() { return (screenOpen && screen != nullptr) || OffscreenLive(); }

void ContextMade(int viewWidth, int viewHeight, int frameWidth, int frameHeight) {
    ++generation;
    viewSize[0] = viewWidth;
    viewSize[1] = viewHeight;
    shown.width = frameWidth;
    shown.height = frameHeight;
    shown.view = PlaceView(viewWidth, viewHeight, frameWidth, frameHeight);
    ApplyPixelWriteMode();
}
const ShownWindow& Shown() { return shown; }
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

bool SetupScreen(int viewWidth, int viewHeight, Presentation presentation, int colorDepth,
                 int zDepth, int refreshRate) {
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
    fullScreenProblem.clear();

    int desktopW = 0, desktopH = 0;
    const bool desktopKnown = backend::DesktopSize(desktopW, desktopH);
    Presentation opened;
    int windowW = viewWidth, windowH = viewHeight;
    if (presentation.fullScreen) {
        if (desktopKnown) {
            opened.fullScreen = true;
            windowW = desktopW;
            windowH = desktopH;
        } else {
            fullScreenProblem = "the screen's size is unknown";
        }
    } else if (presentation.scale > 1) {
        opened.scale = desktopKnown ? FittingScale(viewWidth, viewHeight, presentation.scale,
                                                   desktopW, desktopH)
                                    : presentation.scale;
        windowW = viewWidth * opened.scale;
        windowH = viewHeight * opened.scale;
    }
    // A window the size of the output where one is wanted; failing that, a
    // window of the view's size.
    if (!OpenWindow(windowW, windowH, opened.fullScreen, colorDepth, zDepth, refreshRate)) {
        if (!opened.fullScreen) {
            Log("cannot open a window of " + ToString(windowW) + "x" + ToString(windowH) + ": " +
                allegro_error);
            return false;
        }
        fullScreenProblem = "no window of " + ToString(windowW) + "x" + ToString(windowH) +
                            " opens: " + allegro_error;
        opened.fullScreen = false;
        windowW = viewWidth;
        windowH = viewHeight;
        if (!OpenWindow(windowW, windowH, false, colorDepth, zDepth, refreshRate)) {
            Log("cannot open a window of " + ToString(windowW) + "x" + ToString(windowH) + ": " +
                allegro_error);
            return false;
        }
    }
    if (opened.fullScreen) backend::CoverOutput(windowW, windowH);
    ++generation;
    screenOpen = true;
    openedAs = opened;
    backend::KeepDriverLoaded();

    viewSize[0] = viewWidth;
    viewSize[1] = viewHeight;
    shown.width = windowW;
    shown.height = windowH;
    shown.view = PlaceView(viewWidth, viewHeight, windowW, windowH);
    // The pointer is read in window pixels, all of them, also where the
    // window manager gave the window another size than the one it opened at.
    if (mouse_driver != nullptr) set_mouse_range(0, 0, windowW - 1, windowH - 1);
    const ViewRect& v = shown.view;
    glViewport(v.x, windowH - v.y - v.height, v.width, v.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, viewWidth, viewHeight, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    ApplyPixelWriteMode();
    swapsSynced = backend::RequestSwapSync();
    if (!backend::StartBatcher(viewWidth, viewHeight)) {
        backend::EndIfDisplayLost();
        screenOpen = false;
        return false;
    }
    backend::ProbeFrameReading(windowW, windowH);
    return true;
}

bool SetupScreen(int width, int height, bool fullscreen, int colorDepth, int zDepth,
                 int refreshRate) {
    Presentation p;
    p.fullScreen = fullscreen;
    return SetupScreen(width, height, p, colorDepth, zDepth, refreshRate);
}

bool IsScreenOpen() { return screenOpen && screen != nullptr; }

bool SwapsSynced() { return swapsSynced; }

void SetDisplayLostAction(void (*action)()) { backend::SetDisplayLostAction(action); }

}  // namespace Setup

namespace View {

Presentation Opened() { return openedAs; }
const std::string& FullScreenProblem() { return fullScreenProblem; }

ViewRect Shown() {
    if (backend::ContextLive()) return shown.view;
    ViewRect none;
    none.width = viewSize[0];
    none.height = viewSize[1];
    return none;
}

ViewPoint FromWindow(int windowX, int windowY) {
    return WindowToView(shown.view, viewSize[0], viewSize[1], windowX, windowY);
}

}  // namespace View

namespace Canvas {

void SetPixelWriteMode(int mode) {
    pixelWriteMode = mode;
    if (!backend::ContextLive()) return;
    backend::Flush();
    ApplyPixelWriteMode();
}

void Refresh() {
    backend::Flush();
    if (backend::OffscreenLive()) return backend::EndOffscreenFrame();
    if (!backend::ContextLive()) return;
    backend::BeforeSwap();
    allegro_gl_flip();
    backend::AfterSwap();
    ClearBars();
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
