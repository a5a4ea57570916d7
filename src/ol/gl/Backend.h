#pragma once
// The kit's one path to the screen: every shape, sprite and glyph becomes
// CPU-transformed triangles in one vertex array, drawn with one call per run
// of the same texture and blender.
#include <string>
#include <vector>

#include "ol/core/Rgba.h"
#include "ol/core/Vec2D.h"
#include "ol/core/ViewPlacement.h"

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
// off-screen surface's; drawing does nothing otherwise.
bool ContextLive();
// A context made outside SetupScreen (the off-screen surface's) is now
// current, showing a view of viewWidth x viewHeight in a frame of frameWidth x
// frameHeight: textures of earlier contexts are dead, and the view fills it.
void ContextMade(int viewWidth, int viewHeight, int frameWidth, int frameHeight);

// The off-screen surface (Offscreen.cpp): whether its context is current,
// its GL entry points, and the end of its frame (read back, handed on).
bool OffscreenLive();
void* OffscreenProc(const char* name);
void EndOffscreenFrame();

// Counts the contexts opened; a texture belongs to the generation it was made in.
unsigned Generation();

// The open window's size and where the view stands in it; all zero without one.
struct ShownWindow {
    int width = 0, height = 0;
    ViewRect view;
};
const ShownWindow& Shown();
// The frame drawing goes into: the window (as Shown), or a frame of the
// view's own size at scale 1 where the picture is scaled to the window as the
// frame ends.
const ShownWindow& Drawn();

// The desktop (Desktop.cpp). DesktopSize: the X screen's size, the root
// window's. CoverOutput: once the window is open at that size, has it cover
// the output without a mode switch (through the window manager's full-screen
// state, or at the top-left corner where no manager runs) and leaves its final
// size in width and height.
bool DesktopSize(int& width, int& height);
void CoverOutput(int& width, int& height);
// The open window's size as the desktop gives it, heard on a connection of
// the kit's own. WatchWindow starts listening and gives the size the window
// has now; WindowResized gives the latest size the events since the last call
// told of, false when none did, and sets exposed when the server has lost
// part of the window's picture since (uncovered, or framed anew by the
// window manager). The one source of the window's size.
bool WatchWindow(int& width, int& height);
bool WindowResized(int& width, int& height, bool& exposed);
// Where the pointer stands in the watched window of width x height, in its
// pixels, asked of the server now; false when it is outside the window.
bool PointerInWindow(int width, int height, int& x, int& y);
// Allegro places its cursor at the window's middle as a window opens and then,
// for a quarter of a second or (on a busy machine) longer, reads motions as
// steps from where it last heard of the pointer, warps the pointer to the
// window's middle now and then, and at the end to its own cursor: the
// player's pointer jumps, and the steps count from the window's old place
// if it moves meanwhile. Ended as the window opens: motions are read where
// the server puts them, and the pointer stays where the player left it.
void StopMouseWarping();
// Whether the window covers the output now: the manager's full-screen state,
// or our own covering where no manager runs.
bool CoversOutput();
// Asks for the window to cover the output, or (on false) to be a window of
// width x height again; the new size arrives as events, in the desktop's time.
void AskToCover(bool on, int width, int height);

// X display checks and GLX extras, kept away from Allegro's headers.
// CheckDisplay first takes over Xlib's handling of a lost connection, for
// every display the process opens (see Setup::SetDisplayLostAction).
bool CheckDisplay();
void CatchLostDisplay();
void SetDisplayLostAction(void (*action)());
// From now on a SIGSEGV or SIGBUS while the X server is gone ends the process
// as a lost connection does; any other still crashes. Call again after
// anything that installs fault handlers of its own (Allegro does).
void CatchLostDisplayFaults();
// A step of set-up that failed because the server went away ends the
// process as a lost connection does, rather than as a failure of its own.
void EndIfDisplayLost();
// Connections to a busy X server are retried this many times, pausing a
// little longer before each retry.
constexpr int kConnectAttempts = 10;
void PauseBeforeRetry(int attempt);
// True when the driver took the request.
bool RequestSwapSync();
void* GlProc(const char* name);
void KeepDriverLoaded();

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

// Reading back the last frame shown. The probe runs once a screen is open,
// given the window's size (it shows two frames) and picks how this driver lets us read it; Refresh
// calls BeforeSwap and AfterSwap around the buffer swap; each flush notes
// that the back buffer has been drawn into.
void ProbeFrameReading(int width, int height);
// Takes where the view now stands in the window (Shown) for later reads.
void FollowShownView();
// Where the shown frame is read from: the front buffer, a back buffer the
// driver keeps through swaps, or a copy we take before each swap.
enum class FrameSource { Front, KeptBack, Snapshot };
FrameSource GetFrameSource();
void SetFrameSource(FrameSource source);  // overrides the probe, for tests
void BeforeSwap();
void AfterSwap();
void NoteDrawn();
// Copies the window rectangle (x, y from the bottom-left, as GL counts) of
// the last frame shown into rgba, rows from the bottom. False without a
// screen or a frame shown yet, or for a rectangle reaching past the view.
bool ReadShownFrame(int x, int y, int w, int h, unsigned char* rgba);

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

// Drawing at the view's size: on, the drawing that follows goes into a frame
// of width x height of the kit's own (made or resized as needed); off, into
// the window again. True when it is on. ShowViewFrame scales that frame into
// the window's rectangle at (from the top-left) and leaves the window bound
// for drawing until the next AimAtViewFrame.
bool AimAtViewFrame(bool on, int width, int height);
void ShowViewFrame(const ViewRect& at, int windowHeight);
// The same frame handed to the X server, which scales it onto the window
// (ServerScale.cpp); no buffer swap is then needed. False, with nothing
// shown, where the server cannot take it.
bool ShowViewFrameByServer(const ViewRect& at, int windowWidth, int windowHeight);

// The X server's scaling of the view's frame: a connection of our own to the
// shown window's display, memory shared with the server for one frame of
// viewW x viewH, and XRender's bilinear filter. StartServerScaling makes or
// follows them (a new window, a new view size); false where the display has
// no MIT-SHM or RENDER, or shares no memory with us. ServerFrame waits until
// the server has taken the last frame and gives the memory for the next
// (BGRA, rows from the bottom); ShowServerFrame has the server scale it to
// the window rectangle at (from the top-left) of a window of windowW x
// windowH, the bars black. ReadServerFrame reads the last frame shown as
// ReadShownFrame does; ForgetServerFrame marks it no longer the one shown.
bool StartServerScaling(int viewW, int viewH);
unsigned char* ServerFrame();
void ShowServerFrame(const ViewRect& at, int windowW, int windowH);
bool ServerFrameShown();
void ForgetServerFrame();
bool ReadServerFrame(int x, int y, int w, int h, int windowH, unsigned char* rgba);
// The game's window (an X window id, 0 without one) and its display's name.
unsigned long GameWindowId();
std::string ShownDisplayName();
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

// A scratch triangle buffer for the shapes, reused from call to call.
std::vector<Vec2D>& Scratch();
std::vector<Vec2D>& Scratch2();

}  // namespace backend
}  // namespace ol
