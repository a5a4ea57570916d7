#include "platform/taps.h"

#include <allegro.h>

#include <atomic>

#include "platform/xinput.h"

namespace platform {

KeyLatch AfterEvent(KeyLatch latch, KeyEvent event, KeyKind kind, bool altDown) {
    const KeyLatch withAlt = altDown ? kPressedWithAlt : 0;
    if (kind == KeyKind::Toggling) return latch | kPressed | withAlt;
    if (event == KeyEvent::Press) return latch | kDown | kPressed | withAlt;
    return latch & ~kDown;
}

bool HeldAtRead(KeyLatch latch) { return (latch & (kDown | kPressed)) != 0; }

KeyLatch AfterRead(KeyLatch latch) { return latch & ~(kPressed | kPressedWithAlt); }

bool HeldWithAltAtRead(KeyLatch latch, bool altDownNow) {
    return (latch & kPressedWithAlt) != 0 || ((latch & kDown) != 0 && altDownNow);
}

namespace {

// Written by Allegro's input thread, read by the game thread: atomics only,
// no locks, so neither ever waits on the other.
std::atomic<KeyLatch> keyLatches[KEY_MAX];
std::atomic<KeyLatch> leftButton{0};
std::atomic<bool> started{false};

void Apply(std::atomic<KeyLatch>& latch, KeyEvent event, KeyKind kind, bool altDown = false) {
    KeyLatch now = latch.load();
    while (!latch.compare_exchange_weak(now, AfterEvent(now, event, kind, altDown))) {
    }
}

// One read: the latch as it was, leaving it as a read does.
KeyLatch Take(std::atomic<KeyLatch>& latch) {
    KeyLatch now = latch.load();
    while (!latch.compare_exchange_weak(now, AfterRead(now))) {
    }
    return now;
}

bool Read(std::atomic<KeyLatch>& latch) { return HeldAtRead(Take(latch)); }

bool AltDown() {
    return (keyLatches[KEY_ALT].load() & kDown) != 0 || (keyLatches[KEY_ALTGR].load() & kDown) != 0;
}

void OnKey(int scancode) {
    const int code = scancode & 0x7f;
    if (code <= 0 || code >= KEY_MAX) return;
    const KeyEvent event = (scancode & 0x80) != 0 ? KeyEvent::Release : KeyEvent::Press;
    Apply(keyLatches[code], event, code == KEY_PAUSE ? KeyKind::Toggling : KeyKind::Plain,
          AltDown());
    TellOfPress();
}

void OnMouse(int flags) {
    if (flags & MOUSE_FLAG_LEFT_DOWN) Apply(leftButton, KeyEvent::Press, KeyKind::Plain);
    if (flags & MOUSE_FLAG_LEFT_UP) Apply(leftButton, KeyEvent::Release, KeyKind::Plain);
    constexpr int kButtons = MOUSE_FLAG_LEFT_DOWN | MOUSE_FLAG_LEFT_UP | MOUSE_FLAG_RIGHT_DOWN |
                             MOUSE_FLAG_RIGHT_UP | MOUSE_FLAG_MIDDLE_DOWN | MOUSE_FLAG_MIDDLE_UP;
    if (flags & kButtons) TellOfPress();
}

}  // namespace

void StartTaps() {
    if (started.exchange(true)) return;
    keyboard_lowlevel_callback = OnKey;
    mouse_callback = OnMouse;
}

// A key or button already down when the latches started has no press in
// them, and a button never repeats: what Allegro holds as down now counts too.
// Not for Pause, whose entry in Allegro's table flips with each press.
bool ReadKey(int scancode) {
    if (!started) return key[scancode] != 0;
    return Read(keyLatches[scancode]) || (scancode != KEY_PAUSE && key[scancode] != 0);
}

bool ReadKeyWithAlt(int scancode) {
    const bool altNow = key[KEY_ALT] != 0 || key[KEY_ALTGR] != 0;
    if (!started) return key[scancode] != 0 && altNow;
    return HeldWithAltAtRead(Take(keyLatches[scancode]), AltDown()) ||
           (key[scancode] != 0 && altNow);
}

bool ReadLeftButton() {
    const bool down = (mouse_b & 1) != 0;
    if (!started) return down;
    return Read(leftButton) || down;
}

}  // namespace platform
