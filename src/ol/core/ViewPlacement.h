#pragma once
#include <string>

// Where the game's view (its fixed size in view pixels) stands in the window
// that shows it. Pure arithmetic, shared by the GL side, which sets viewport
// and projection from it, and by the tests.

namespace ol {

// The view's place in the window, in window pixels from the top-left, and how
// many window pixels one view pixel spans (the same both ways).
struct ViewRect {
    int x = 0, y = 0;
    int width = 0, height = 0;
    float scale = 1.0f;
};

// How a view shown larger than itself is drawn: at the window's pixels
// (crisp), or at the view's own size and the finished picture scaled to the
// window (fast: the fill a software renderer cannot keep pace with at full
// screen). Chosen: fast on a software renderer, crisp on any other.
enum class Drawing { Chosen, Crisp, Fast };

// How the view is put on the desktop.
struct Presentation {
    bool fullScreen = false;  // a borderless window covering the output
    int scale = 1;            // windows only: the window is this many times the view
    bool large = false;       // windows only: as large as fits nine tenths of the desktop
    Drawing drawing = Drawing::Chosen;
};

// Whether a GL_RENDERER string names one of Mesa's software rasterisers.
bool SoftwareRenderer(const char* renderer);
// Whether a view viewW pixels wide, shown as placed, is drawn at its own size
// and scaled to the window at the end of each frame.
bool DrawsAtViewSize(Drawing drawing, bool softwareRenderer, const ViewRect& placed, int viewW);

// The view scaled uniformly to the largest size that fits the window, aspect
// kept, centred; a window smaller than the view shrinks it the same way.
// The bars left over (right and bottom take the odd pixel) are not the view.
ViewRect PlaceView(int viewW, int viewH, int windowW, int windowH);

// The largest whole factor from 1 up to asked at which a window of the view's
// size times it fits a screen of screenW x screenH.
int FittingScale(int viewW, int viewH, int asked, int screenW, int screenH);

// The desktop's scale as toolkits take it: GDK_SCALE's whole factor where
// given (gdkScale, null when unset), else QT_SCALE_FACTOR's, else the
// resources' Xft.dpi over 96 (0 when unset); to the nearest whole or half
// step (a tie goes down), from 1 to 8. Values that are no number count as unset.
float DesktopScale(const char* gdkScale, const char* qtScaleFactor, double xftDpi);

// What the desktop gives a window that opens on it. Sizes of 0 are unknown.
struct DesktopRoom {
    int monitorW = 0, monitorH = 0;  // the monitor it opens on
    int workW = 0, workH = 0;        // the part of it windows may take (no panels)
    int frameW = 0, frameH = 0;      // what the manager's frame adds, both sides together
    float scale = 1.0f;              // the desktop's scale (DesktopScale)
};

// The window to open for a view shown as asked on room: its size and what it
// presents. Full screen is a window of the monitor's size; a full screen
// that cannot be had says why in problem and is a window as a plain one.
// A window's frame must fit the work area (the monitor where that is
// unknown): a scaled one takes the largest whole factor up to the asked one
// that fits (any asked factor where the monitor is unknown), a large one the
// view scaled to fit nine tenths of the monitor each way (never below the
// view's own size), a plain one the desktop's scale or the largest half step
// below it that fits. Where even the view's own size does not fit, the window
// is the largest that does, the view scaled down into it (shrunk).
struct WindowChoice {
    int width = 0, height = 0;
    Presentation presentation;
    bool shrunk = false;
    std::string problem;
};
WindowChoice ChooseWindow(int viewW, int viewH, Presentation asked, const DesktopRoom& room);
// On a monitor of desktopW x desktopH with no frame, panel or scale.
WindowChoice ChooseWindow(int viewW, int viewH, Presentation asked, int desktopW, int desktopH);

// The view pixel under a window pixel; over a bar, the nearest view pixel.
struct ViewPoint {
    int x = 0, y = 0;
};
ViewPoint WindowToView(const ViewRect& placed, int viewW, int viewH, int windowX, int windowY);

}  // namespace ol
