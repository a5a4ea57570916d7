#pragma once
// Presses that must not be lost between two input steps. Allegro tells of
// every press and release on its own input thread; the input step reads the
// keys once a frame. A key pressed and released between two steps still reads
// as held at the next step, once.
#include <cstdint>

namespace platform {

// A key's latch: bit kDown while the key is down, bit kPressed from a press
// until the next read.
using KeyLatch = std::uint8_t;
constexpr KeyLatch kDown = 1, kPressed = 2;

enum class KeyEvent : std::uint8_t { Press, Release };

// How a key reports itself. Allegro's X driver reports the Pause key as a
// latch of its own (down on one physical press, up on the next), so for such
// a key either report is one physical press and it is never held.
enum class KeyKind : std::uint8_t { Plain, Toggling };

// The latch after an event of the key.
KeyLatch AfterEvent(KeyLatch latch, KeyEvent event, KeyKind kind);
// Whether the step that reads the latch sees the key held (down, or pressed
// since the last read), and the latch that read leaves.
bool HeldAtRead(KeyLatch latch);
KeyLatch AfterRead(KeyLatch latch);

// Starts latching the game's keys and the left mouse button from Allegro's
// keyboard and mouse callbacks (installed with the keyboard and mouse).
// Idempotent.
void StartTaps();
// Whether the key (an Allegro scancode) or the left button counts as held at
// this input step; each call is one read. Without StartTaps, Allegro's tables.
bool ReadKey(int scancode);
bool ReadLeftButton();

}  // namespace platform
