#pragma once
// The kit's word with the X desktop (Desktop.cpp) and the display and GLX
// extras (Glx.cpp), kept away from Allegro's headers.
#include <string>

namespace ol {
namespace backend {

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
// The game's window (an X window id, 0 without one) and its display's name.
unsigned long GameWindowId();
std::string ShownDisplayName();

// X display checks and GLX extras (Glx.cpp).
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
// The live context's GL entry points: the window's (GLX) or the off-screen
// surface's. GlEntry sets fn to the one named; false where the driver
// has none.
void* GlProc(const char* name);
template <class F>
bool GlEntry(F& fn, const char* name) {
    fn = reinterpret_cast<F>(GlProc(name));
    return fn != nullptr;
}
void KeepDriverLoaded();

}  // namespace backend
}  // namespace ol
