#pragma once
#include <string>

#include "ol/core/Vec2D.h"
#include "ol/core/ViewPlacement.h"

namespace ol {

namespace Setup {
// Devices for SetupProgram, or-ed together.
constexpr int kKeyboard = 1;
constexpr int kMouse = 2;
constexpr int kTimer = 4;
constexpr int kAllDevices = kKeyboard | kMouse | kTimer;
// Installs Allegro with the devices asked for.
// False, with a log line, when that cannot be done (e.g. no X display).
bool SetupProgram(int devices = kAllDevices);
// Opens a double-buffered window showing a view of viewWidth x viewHeight
// pixels, in which all drawing happens, with alpha blending. The window is the
// view at the desktop's scale, a whole number of times it (the largest up to
// the asked one that fits the screen), or a borderless one covering the
// monitor under the pointer (ChooseWindow); the view is scaled to fit it,
// centred between black bars. A full screen that cannot be
// opened becomes a plain window, without a log line: View::FullScreenProblem
// says why. Asks for swaps synchronised to the display. False, with a log
// line, when no window opens; never crashes without a display.
bool SetupScreen(int viewWidth, int viewHeight, Presentation presentation = Presentation(),
                 int colorDepth = 32, int zDepth = 8, int refreshRate = 0);
bool SetupScreen(int width, int height, bool fullscreen, int colorDepth = 32, int zDepth = 8,
                 int refreshRate = 0);
// True while a window opened by SetupScreen is alive (never for the
// off-screen surface, which shows nothing).
bool IsScreenOpen();
// True when the driver of the screen last opened waits for the display at
// each frame shown; false where it has no swap control and shows at once.
bool SwapsSynced();
// Xlib cannot go on once its connection to the X server breaks, nor can a GL
// driver that faults on the dead connection. The kit then calls action, if
// one is set, once, on whichever thread noticed, removes the partial file
// (see SetPartialFile; a writer on another thread is waited for until its
// file is complete) and ends the process at once with status 1.
// action must be async-signal-safe: other threads may hold any lock.
void SetDisplayLostAction(void (*action)());
// Takes over Xlib's handling of a lost connection now, for any display the
// process opens from here on, before the kit opens its own (SetupProgram does
// it too): a connection made earlier, to read the keyboard, ends as the kit's
// do when the server goes.
void CatchLostDisplay();
}  // namespace Setup

// The open view and where the window shows it, for the layers above: nothing
// else converts between view and window pixels.
namespace View {
// What SetupScreen opened (full screen, or a window of this scale).
Presentation Opened();
// Whether the window opened smaller than the view, which its screen could not
// hold, and at what size.
bool OpenedShrunk(int& width, int& height);
// Why a full screen asked for became a plain window; empty when it did not.
const std::string& FullScreenProblem();
// Where the view stands in the window, in window pixels, and how many window
// pixels one view pixel spans; a view of its own size at 0,0 without a screen.
ViewRect Shown();
// The frame the view is drawn into, in its own pixels: the view as shown, or
// (where a view shown larger than itself is drawn at its own size and scaled
// to the window as each frame ends) the view's size at 0,0 and scale 1.
ViewRect Drawn();
// Takes the size the desktop gave the window since the last call and places
// the view in it again (and asks where the pointer stands, see Pointer);
// true when the size changed (the frame shown last was of the old size) or
// the window lost part of its picture (uncovered, framed anew): either way
// the frame shown last is not what the window shows. Once a frame, before
// the pointer is read.
bool FollowWindow();
// Asks for full screen where the window is a window, and for the window it
// was (or, opened full screen, one of the view's size times the scale it
// opened at) where it covers the output. The desktop answers in its own time,
// through FollowWindow.
void ToggleFullScreen();
// The view pixel under the pointer, clamped to the view, given where Allegro
// last heard of it in the window (mouse_x, mouse_y). A window that opened,
// moved or took a new size under a still pointer hears of no motion: until
// the next, the pointer is where the server said it stood after the change.
ViewPoint Pointer(int heardX, int heardY);
}  // namespace View

namespace Canvas {
constexpr int kWriteColorAndAlpha = 0;
constexpr int kWriteColorOnly = 1;  // any mode but kWriteColorAndAlpha does
void SetPixelWriteMode(int mode);
// Antialiased polygon edges (GL_POLYGON_SMOOTH) from now on, in the live context.
void SmoothPolygons();
// Draws what has been batched and shows the frame.
void Refresh();
}  // namespace Canvas

namespace Blenders {
constexpr int kAlpha = 0;     // (src alpha, 1 - src alpha), the default
constexpr int kAdditive = 1;  // (src alpha, one): overlapping light adds up
void Set(int blender);
}  // namespace Blenders

namespace Transforms {
// Later drawing is shifted by the position set, until the matching pop.
void PushPlacement();
void SetPosition(float dx, float dy);
void PopPlacement();
// The shift now applied to drawing, and how many placements are pushed.
Vec2D GetPosition();
int Depth();

// A placement pushed for as long as the scope holds it: popped by Pop, or
// when the scope ends if nothing popped it before, so no path through a
// frame leaves it pushed.
class PlacementScope {
public:
    PlacementScope() { PushPlacement(); }
    ~PlacementScope() { Pop(); }
    PlacementScope(PlacementScope&& other) noexcept : held(other.held) { other.held = false; }
    PlacementScope(const PlacementScope&) = delete;
    PlacementScope& operator=(const PlacementScope&) = delete;
    PlacementScope& operator=(PlacementScope&&) = delete;

    void Pop() {
        if (!held) return;
        held = false;
        PopPlacement();
    }

private:
    bool held = true;
};
}  // namespace Transforms

}  // namespace ol
