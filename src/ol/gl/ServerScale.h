#pragma once
// The X server's scaling of the view's frame (ServerScale.cpp): a connection
// of our own to the shown window's display, memory shared with the server for
// one frame of viewW x viewH, and XRender's bilinear filter. X only: the
// server-scaled target alone calls it.
#include "ol/core/ViewPlacement.h"

namespace ol {
namespace backend {

// StartServerScaling makes or follows them (a new window, a new view size);
// false where the display has no MIT-SHM or RENDER, or shares no memory with
// us. ServerFrame waits until the server has taken the last frame and gives
// the memory for the next (BGRA, rows from the bottom); ShowServerFrame has
// the server scale it to the window rectangle at (from the top-left) of a
// window of windowW x windowH, the bars black. ReadServerFrame reads the last
// frame shown as FrameTarget::ReadShown does.
bool StartServerScaling(int viewW, int viewH);
unsigned char* ServerFrame();
void ShowServerFrame(const ViewRect& at, int windowW, int windowH);
bool ReadServerFrame(int x, int y, int w, int h, int windowH, unsigned char* rgba);

}  // namespace backend
}  // namespace ol
