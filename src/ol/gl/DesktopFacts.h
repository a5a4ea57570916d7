#pragma once
// What the desktop tells of itself before a window opens on it: its
// monitors, the room its panels leave, the frame its manager draws and the
// scale its toolkits draw at. Asked on Allegro's connection (DesktopFacts.cpp).

#include "ol/core/ViewPlacement.h"

namespace ol {
namespace backend {

// A rectangle on the root window, in its pixels.
struct RootArea {
    int x = 0, y = 0, width = 0, height = 0;
};

// The monitor under the pointer, else the primary one, else the first; the
// whole screen where the server names no monitor. False without a display.
bool PointerMonitor(RootArea& monitor);
// The monitor holding the root's point (x, y), chosen alike; with the display locked.
RootArea MonitorHolding(int x, int y);
// Where the game's window's frame stands on the root (the window's own place
// less the frame the manager tells of); with the display locked.
bool FramePlace(int& x, int& y);
// The room a new window has on monitor: the work area the manager tells
// within it, the frame it would put around the window and the desktop's scale
// (the environment's, else the resources' Xft.dpi).
DesktopRoom RoomOn(const RootArea& monitor);
// Maps the game's window anew, as it should have been mapped at first: the
// manager frames it once it knows it may be sized down to minW x minH (a
// resize grip), with no window group it is not part of, and at, where given,
// at that place and size (on the monitor it is to cover).
void MapWithHints(int minW, int minH, const RootArea* at);

}  // namespace backend
}  // namespace ol
