#include <windows.h>

#include "platform/xinput.h"

// Allegro's Windows keyboard and mouse take their input on threads of their
// own, which latch keys as they come: there is nothing to hand over. A paused
// loop waits on an event that a key or button going down or up sets.

namespace platform {

namespace {

HANDLE Presses() {
    static const HANDLE presses = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    return presses;
}

}  // namespace

void TakeDeliveredInput() { ResetEvent(Presses()); }

Woken WaitForInput(std::chrono::steady_clock::time_point latest,
                   std::chrono::steady_clock::time_point) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(latest - std::chrono::steady_clock::now());
    if (left.count() <= 0) return Woken::Time;
    return WaitForSingleObject(Presses(), static_cast<DWORD>(left.count())) == WAIT_OBJECT_0
               ? Woken::Press
               : Woken::Time;
}

void TellOfPress() { SetEvent(Presses()); }

}  // namespace platform
