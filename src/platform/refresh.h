#pragma once

namespace platform {

// The refresh rate of the screen the game's window is on, in frames a
// second, as the X server's RandR extension reports it; 0 where it does not
// tell (no window, no extension, or a virtual server such as Xvfb).
int DisplayRefreshRate();

}  // namespace platform
