#include "platform/taps.h"

#include <allegro.h>

#include <atomic>

namespace platform {

KeyLatch AfterEvent(KeyLatch latch, KeyEvent event, KeyKind kind) {
    if (kind == KeyKind::Toggling) return latch | kPressed;
    if (event == KeyEvent::Press) return latch | kDown | kPressed;
    return latch & ~kDown;
}

bool HeldAtRead(KeyLatch latch) { return (latch & (kDown | kPressed)) != 0; }

KeyLatch AfterRead(KeyLatch latch) { return latch & ~kPressed; }

namespace {

// Written by Allegro's input thread, read by the game thread: atomics only,
// no locks, so neither ever waits on the other.
std::atomic<KeyLatch> keyLatches[KEY_MAX];
std::atomic<KeyLatch> leftButton{0};
std::atomic<bool> started{false};

void Apply(std::atomic<KeyLatch>& latch, KeyEvent event, KeyKind kind) {
    KeyLatch now = latch.load();
    while (!latch.compare_exchange_weak(now, AfterEvent(now, event, kind))) {
    }
}

bool Read(std::atomic<KeyLatch>& latch) {
    KeyLatch now = latch.load();
    while (!latch.compare_exchange_weak(now, AfterRead(now))) {
    }
    return HeldAtRead(now);
}

void OnKey(int scancode) {
    const int code = scancode & 0x7f;
    if (code <= 0 || code >= KEY_MAX) return;
    const KeyEvent event = (scancode & 0x80) != 0 ? KeyEvent::Release : KeyEvent::Press;
    Apply(keyLatches[code], event, code == KEY_PAUSE ? KeyKind::Toggling : KeyKind::Plain);
}

void OnMouse(int flags) {
    if (flags & MOUSE_FLAG_LEFT_DOWN) Apply(leftButton, KeyEvent::Press, KeyKind::Plain);
    if (flags & MOUSE_FLAG_LEFT_UP) Apply(leftButton, KeyEvent::Release, KeyKind::Plain);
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

bool ReadLeftButton() {
    const bool down = (mouse_b & 1) != 0;
    if (!started) return down;
    return Read(leftButton) || down;
}

}  // namespace platform
