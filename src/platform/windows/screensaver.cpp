#include "platform/screensaver.h"

#include <windows.h>

namespace platform {

namespace {
bool holding = false;
}  // namespace

// The screen and the machine stay awake while the game thread says so: the
// state belongs to the thread that sets it, and ends with it.
void HoldScreenSaver(bool held) {
    if (held == holding) return;
    holding = held;
    SetThreadExecutionState(held ? ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED
                                 : ES_CONTINUOUS);
}

void EndScreenSaverHold() { HoldScreenSaver(false); }

}  // namespace platform
