#pragma once
// Keeping the screen awake while a run is played: the X server's own screen
// saver (and its power saving) through the screen saver extension, and the
// desktop's idle inhibition (org.freedesktop.ScreenSaver) on the session bus
// where one runs. The player's settings are never changed: a hold only asks
// not to blank for now, and ends with the hold or the process.

namespace platform {

// Held or not from now on. Cheap when nothing changes, so a loop may say it
// every frame. The bus is asked on a thread of its own: a slow or silent bus
// never holds up the caller. No X display, no extension, no bus or no service:
// nothing happens and nothing is said.
void HoldScreenSaver(bool held);
// Releases any hold and ends the bus thread, waiting for the bus under a
// second however it behaves (every bus call has a time limit). Safe to call
// when nothing was held.
void EndScreenSaverHold();

}  // namespace platform
