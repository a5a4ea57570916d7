#include <alleggl.h>
#include <allegro.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "ol/Canvas.h"
#include "ol/core/Util.h"
#include "ol/gl/Batch.h"
#include "ol/gl/Desktop.h"
#include "ol/gl/DesktopFacts.h"
#include "ol/gl/targets/Target.h"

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
void MarkContextGone() {
    screenOpen = false;
    backend::ContextGone();
}

struct Shift {
    Vec2D local, total;
};
std::vector<Shift>& TransformStack() {
    static std::vector<Shift> stack(1);
    return stack;
}

backend::ShownWindow shown;
// Whether the window's frames may go other than to its own pixels: not
// until the probe of how frames are read has run on them.
bool drawingStarted = false;
bool softwareRenderer = false;
int viewSize[2] = {0, 0};
// The size the window goes back to when full screen ends.
int windowedSize[2] = {0, 0};
Presentation openedAs;
std::string fullScreenProblem;
// The window's size as opened where the view did not fit at its own size.
int shrunkSize[2] = {0, 0};
// The pointer as the server placed it in the window after the window last
// changed (x, y), and where Allegro had heard of it then.
struct {
    bool held = false;
    int x = 0, y = 0, heardX = 0, heardY = 0;
} stillPointer;

// Always a window: a full-screen one is borderless and covers the output
// without switching the display's mode (CoverOutput, once it is open).
bool OpenWindow(int width, int height, const backend::RootArea* at, int colorDepth, int zDepth,
                int refreshRate) {
    allegro_gl_clear_settings();
    allegro_gl_set(AGL_COLOR_DEPTH, colorDepth);
    allegro_gl_set(AGL_Z_DEPTH, zDepth);
    allegro_gl_set(AGL_DOUBLEBUFFER, 1);
    allegro_gl_set(AGL_RENDERMETHOD, 1);
    allegro_gl_set(AGL_WINDOWED, TRUE);
    int suggested = AGL_COLOR_DEPTH | AGL_Z_DEPTH | AGL_RENDERMETHOD | AGL_WINDOWED;
    if (at != nullptr) {
        allegro_gl_set(AGL_WINDOW_X, at->x);
        allegro_gl_set(AGL_WINDOW_Y, at->y);
        suggested |= AGL_WINDOW_X | AGL_WINDOW_Y;
    }
    // Only double buffering is a must; software renderers refuse a required
    // render method, and the visual's depth may differ from the one asked.
    allegro_gl_set(AGL_REQUIRE, AGL_DOUBLEBUFFER);
    allegro_gl_set(AGL_SUGGEST, suggested);
    if (refreshRate > 0) request_refresh_rate(refreshRate);
    // The driver's set-up is where a server dying under it faults.
    backend::CatchLostDisplayFaults();
    if (set_gfx_mode(GFX_OPENGL_WINDOWED, width, height, 0, 0) == 0) {
        backend::StopMouseWarping();
        return true;
    }
    backend::EndIfDisplayLost();
    return false;
}

bool StartAllegroGl() {
    if (allegroGlInstalled) return true;
    if (install_allegro_gl() != 0) {
        backend::EndIfDisplayLost();
        Log(std::string("cannot start AllegroGL: ") + allegro_error);
        return false;
    }
    allegroGlInstalled = true;
    return true;
}

// The window chosen, or failing a full-screen one, a window of the view's
// size (said in chosen.problem). False, with a log line, when none opens.
bool OpenChosenWindow(WindowChoice& chosen, const backend::RootArea& monitor, int viewWidth,
                      int viewHeight, int colorDepth, int zDepth, int refreshRate) {
    if (OpenWindow(chosen.width, chosen.height, chosen.presentation.fullScreen ? &monitor : nullptr,
                   colorDepth, zDepth, refreshRate))
        return true;
    if (chosen.presentation.fullScreen) {
        chosen.problem = "no window of " + ToString(chosen.width) + "x" + ToString(chosen.height) +
                         " opens: " + allegro_error;
        chosen.presentation.fullScreen = false;
        chosen.width = viewWidth;
        chosen.height = viewHeight;
        if (OpenWindow(chosen.width, chosen.height, nullptr, colorDepth, zDepth, refreshRate))
            return true;
    }
    Log("cannot open a window of " + ToString(chosen.width) + "x" + ToString(chosen.height) + ": " +
        allegro_error);
    return false;
}

void MarkOpen(Presentation opened) {
    ++generation;
    screenOpen = true;
    openedAs = opened;
    backend::KeepDriverLoaded();
}

// Where the window's frames go, chosen as it opens and whenever it takes a
// new size; the window's own pixels where the target chosen cannot be had.
void ChooseTarget() {
    backend::FrameTarget& chosen =
        drawingStarted ? backend::ChooseWindowTarget(openedAs.drawing, softwareRenderer,
                                                     shown.view, viewSize[0])
                       : backend::WindowTarget();
    if (!backend::UseTarget(chosen)) backend::UseTarget(backend::WindowTarget());
}

// The window opened, moved or took a new size, maybe under a pointer that
// stood still: the server tells of no motion then, and Allegro keeps the
// pointer at its old place in the window until it moves. Where the server
// says it stands now holds until Allegro hears of it anywhere else. No warp:
// the window may have moved on since the question, and would take the pointer.
void FollowPointer() {
    stillPointer.held =
        backend::PointerInWindow(shown.width, shown.height, stillPointer.x, stillPointer.y);
    stillPointer.heardX = mouse_x;
    stillPointer.heardY = mouse_y;
}

// Every size the window gets ends here: where the view stands in it, the
// frame drawn into, the viewport, the projection and the pointer's range
// follow (the text follows the drawn view's scale as it draws).
void PlaceInWindow(int windowW, int windowH) {
    shown.width = windowW;
    shown.height = windowH;
    shown.view = PlaceView(viewSize[0], viewSize[1], windowW, windowH);
    // The pointer is read in window pixels, all of them.
    if (mouse_driver != nullptr) set_mouse_range(0, 0, windowW - 1, windowH - 1);
    ChooseTarget();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, viewSize[0], viewSize[1], 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    backend::FollowShownView();
}

void ApplyPixelWriteMode() {
    const GLboolean alpha = pixelWriteMode == Canvas::kWriteColorAndAlpha ? GL_TRUE : GL_FALSE;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, alpha);
}

void SetDrawingState() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    ApplyPixelWriteMode();
    swapsSynced = backend::RequestSwapSync();
}

bool StartDrawing(int windowW, int windowH) {
    if (!backend::StartBatcher(viewSize[0], viewSize[1])) {
        backend::EndIfDisplayLost();
        screenOpen = false;
        backend::ContextGone();
        return false;
    }
    backend::ProbeFrameReading(windowW, windowH);
    drawingStarted = true;
    ChooseTarget();
    return true;
}

}  // namespace

namespace backend {

void ContextMade(FrameTarget& target, int viewWidth, int viewHeight, int frameWidth,
                 int frameHeight) {
    ++generation;
    viewSize[0] = viewWidth;
    viewSize[1] = viewHeight;
    shown.width = frameWidth;
    shown.height = frameHeight;
    shown.view = PlaceView(viewWidth, viewHeight, frameWidth, frameHeight);
    drawingStarted = false;
    UseTarget(target);
    ApplyPixelWriteMode();
}

void ContextGone() {
    UseTarget(NoTarget());
    shown = ShownWindow();
    shown.view.width = viewSize[0];
    shown.view.height = viewSize[1];
}

const ShownWindow& Shown() { return shown; }
ViewSize OwnViewSize() { return {viewSize[0], viewSize[1]}; }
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
    if (!backend::CheckDisplay() || !StartAllegroGl()) return false;
    backend::Flush();
    screenOpen = false;
    backend::ContextGone();
    drawingStarted = false;
    // The window opens on the monitor the player is at.
    backend::RootArea monitor;
    const bool known = backend::PointerMonitor(monitor);
    const DesktopRoom room = known ? backend::RoomOn(monitor) : DesktopRoom();
    WindowChoice chosen = ChooseWindow(viewWidth, viewHeight, presentation, room);
    if (!OpenChosenWindow(chosen, monitor, viewWidth, viewHeight, colorDepth, zDepth, refreshRate))
        return false;
    fullScreenProblem = chosen.problem;
    shrunkSize[0] = chosen.shrunk ? chosen.width : 0;
    shrunkSize[1] = chosen.shrunk ? chosen.height : 0;
    viewSize[0] = viewWidth;
    viewSize[1] = viewHeight;
    const bool full = chosen.presentation.fullScreen;
    windowedSize[0] = full ? viewWidth * chosen.presentation.scale : chosen.width;
    windowedSize[1] = full ? viewHeight * chosen.presentation.scale : chosen.height;
    // The window's size as the desktop has it from here on; a full screen's
    // once the output is covered.
    int windowW = chosen.width, windowH = chosen.height;
    backend::MapWithHints(std::min(viewWidth / 2, windowW), std::min(viewHeight / 2, windowH),
                          full ? &monitor : nullptr);
    backend::WatchWindow(windowW, windowH);
    if (chosen.presentation.fullScreen) {
        windowW = chosen.width;
        windowH = chosen.height;
        backend::CoverOutput(windowW, windowH);
    }
    chosen.presentation.drawing = presentation.drawing;
    MarkOpen(chosen.presentation);
    softwareRenderer = SoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    PlaceInWindow(windowW, windowH);
    // A pointer the window opened under has told Allegro nothing yet.
    FollowPointer();
    SetDrawingState();
    return StartDrawing(windowW, windowH);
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

void CatchLostDisplay() { backend::CatchLostDisplay(); }

}  // namespace Setup

namespace View {

Presentation Opened() { return openedAs; }
bool OpenedShrunk(int& width, int& height) {
    width = shrunkSize[0];
    height = shrunkSize[1];
    return width > 0;
}
const std::string& FullScreenProblem() { return fullScreenProblem; }

ViewRect Shown() { return shown.view; }

ViewRect Drawn() { return backend::Drawn().view; }

bool FollowWindow() {
    if (!backend::ContextLive()) return false;
    int w = shown.width, h = shown.height;
    bool exposed = false;
    if (!backend::WindowResized(w, h, exposed)) return exposed;
    const bool resized = w != shown.width || h != shown.height;
    if (resized) {
        backend::Flush();
        PlaceInWindow(w, h);
        backend::Target().Resized(w, h);
    }
    FollowPointer();
    return resized || exposed;
}

void ToggleFullScreen() {
    if (!backend::ContextLive()) return;
    const bool covering = backend::CoversOutput();
    if (!covering) {
        windowedSize[0] = shown.width;
        windowedSize[1] = shown.height;
    }
    backend::AskToCover(!covering, windowedSize[0], windowedSize[1]);
}

ViewPoint Pointer(int heardX, int heardY) {
    if (stillPointer.held && (heardX != stillPointer.heardX || heardY != stillPointer.heardY))
        stillPointer.held = false;
    const int x = stillPointer.held ? stillPointer.x : heardX;
    const int y = stillPointer.held ? stillPointer.y : heardY;
    return WindowToView(shown.view, viewSize[0], viewSize[1], x, y);
}

}  // namespace View

namespace Canvas {

void SetPixelWriteMode(int mode) {
    pixelWriteMode = mode;
    if (!backend::ContextLive()) return;
    backend::Flush();
    ApplyPixelWriteMode();
}

void SmoothPolygons() {
    if (!backend::ContextLive()) return;
    backend::Flush();
    glEnable(GL_POLYGON_SMOOTH);
}

void Refresh() {
    backend::Flush();
    backend::Target().Present();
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
