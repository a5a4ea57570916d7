#pragma once
// Where finished frames go. The kit draws every frame the same way and hands
// it to the live target, chosen where the screen opens and again where the
// window changes size (Choose.cpp); nothing else asks which one is live.
#include "ol/core/ViewPlacement.h"

namespace ol {
namespace backend {

// The open window's size and where the view stands in it; all zero without one.
struct ShownWindow {
    int width = 0, height = 0;
    ViewRect view;
};
// The window (or the off-screen frame) as shown; without a context, the view
// alone at its own size.
const ShownWindow& Shown();
// The frame drawing goes into: the target's (see FrameTarget::Drawn).
const ShownWindow& Drawn();
// The view's own size, in view pixels.
struct ViewSize {
    int width = 0, height = 0;
};
ViewSize OwnViewSize();

class FrameTarget {
public:
    // Drawing goes into this target's frame from here: it is bound and the
    // viewport is the view's place in it. False, with nothing changed, where
    // the frame cannot be had.
    virtual bool Begin() = 0;
    // Shows the frame drawn since the last one (flushed), or hands it on;
    // the next frame is drawn into the same target.
    virtual void Present() = 0;
    // Copies the rectangle (x, y from the bottom-left, as GL counts) of the
    // last frame shown into rgba, rows from the bottom. False without a frame
    // shown yet, or for a rectangle reaching past the view.
    virtual bool ReadShown(int x, int y, int w, int h, unsigned char* rgba) = 0;
    // The window took a new size (Shown has the view's place in it) and this
    // target was chosen for it.
    virtual void Resized(int width, int height) = 0;
    // The frame drawn into: the window as Shown, or a frame of the view's own
    // size at scale 1 that the target scales to the window as it presents.
    virtual const ShownWindow& Drawn() const = 0;

protected:
    ~FrameTarget() = default;
};

// The live target; the headless one without a context.
FrameTarget& Target();
// Makes target the live one if its Begin takes the drawing; false otherwise.
bool UseTarget(FrameTarget& target);
// The target of an open window whose view stands at view: the window's own
// pixels, or the view at its own size scaled to the window (by the X server
// beside the game for a software renderer where the system has one, else by
// GL), as drawing asks and DrawsAtViewSize decides.
FrameTarget& ChooseWindowTarget(Drawing drawing, bool softwareRenderer, const ViewRect& view,
                                int viewWidth);

// The targets (one file each in targets/).
FrameTarget& NoTarget();        // headless: nothing drawn, shown or read
FrameTarget& WindowTarget();    // the window's own pixels, swapped
FrameTarget& GlScaledTarget();  // the view's frame scaled by GL, swapped
// The view's frame scaled by the X server, falling back to GL's scaling;
// null where the system has no server to scale frames.
FrameTarget* ServerScaledTarget();
FrameTarget& OffscreenTarget();  // the off-screen surface's frame, handed on

// A context made outside SetupScreen (the off-screen surface's) is now
// current, showing a view of viewWidth x viewHeight in a frame of frameWidth x
// frameHeight into target: textures of earlier contexts are dead, and the
// view fills the frame. ContextGone: it ended, and the headless target is live.
void ContextMade(FrameTarget& target, int viewWidth, int viewHeight, int frameWidth,
                 int frameHeight);
void ContextGone();

// The off-screen surface (targets/linux/Offscreen.cpp): whether its context is
// current, and its GL entry points.
bool OffscreenLive();
void* OffscreenProc(const char* name);

// The live target's ReadShown.
bool ReadShownFrame(int x, int y, int w, int h, unsigned char* rgba);

// Reading back a window's last frame (targets/Window.cpp). The probe runs once
// a screen is open, given the window's size (it shows two frames), and picks
// how this driver lets us read it; each flush notes that the back buffer has
// been drawn into.
void ProbeFrameReading(int width, int height);
// Takes where the view now stands in the window (Shown) for later reads.
void FollowShownView();
// Where the shown frame is read from: the front buffer, a back buffer the
// driver keeps through swaps, or a copy we take before each swap.
enum class FrameSource { Front, KeptBack, Snapshot };
FrameSource GetFrameSource();
void SetFrameSource(FrameSource source);  // overrides the probe, for tests
void NoteDrawn();
// Binds the window's own buffers for drawing, where the driver has
// framebuffer objects at all (Framebuffers.cpp).
void DrawIntoWindow();

}  // namespace backend
}  // namespace ol
