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

// The window to open for a view shown as asked, on a desktop of desktopW x
// desktopH (both 0 when its size is unknown): its size and what it presents.
// Full screen is a window of the desktop's size, a scaled one the largest
// whole factor up to the asked one that fits the desktop (any asked factor
// where the desktop is unknown), a large one the view scaled to fit nine
// tenths of the desktop each way (never below the view's own size), anything
// else the view's own size; a full
// screen that cannot be had says why in problem and is a window of the view.
struct WindowChoice {
    int width = 0, height = 0;
    Presentation presentation;
    std::string problem;
};
WindowChoice ChooseWindow(int viewW, int viewH, Presentation asked, int desktopW, int desktopH);

// The view pixel under a window pixel; over a bar, the nearest view pixel.
struct ViewPoint {
    int x = 0, y = 0;
};
ViewPoint WindowToView(const ViewRect& placed, int viewW, int viewH, int windowX, int windowY);

}  // namespace ol
