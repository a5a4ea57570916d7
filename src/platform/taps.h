#pragma once
// Presses that must not be lost between two input steps. Allegro tells of
// every press and release on its own input thread; the input step reads the
// keys once a frame. A key pressed and released between two steps still reads
// as held at the next step, once.
#include <cstdint>

namespace platform {

// A key's latch: bit kDown while the key is down, bit kPressed from a press
// until the next read, and bit kPressedWithAlt from a press made while Alt was
// down until the next read: a chord whose keys are all up again by the next
// step is still the chord.
using KeyLatch = std::uint8_t;
constexpr KeyLatch kDown = 1, kPressed = 2, kPressedWithAlt = 4;

enum class KeyEvent : std::uint8_t { Press, Release };

// How a key reports itself. Allegro's X driver reports the Pause key as a
// latch of its own (down on one physical press, up on the next), so for such
// a key either report is one physical press and it is never held.
enum class KeyKind : std::uint8_t { Plain, Toggling };

// The latch after an event of the key, Alt (either) being down or not.
KeyLatch AfterEvent(KeyLatch latch, KeyEvent event, KeyKind kind, bool altDown = false);
// Whether the step that reads the latch sees the key held (down, or pressed
// since the last read), and the latch that read leaves.
bool HeldAtRead(KeyLatch latch);
KeyLatch AfterRead(KeyLatch latch);
// Whether that step sees the key held with Alt: pressed with Alt down since
// the last read, or down now while Alt is.
bool HeldWithAltAtRead(KeyLatch latch, bool altDownNow);

// Starts latching the game's keys and the left mouse button from Allegro's
// keyboard and mouse callbacks (installed with the keyboard and mouse).
// Idempotent.
void StartTaps();
// Whether the key (an Allegro scancode) or the left button counts as held at
// this input step; each call is one read. Without StartTaps, Allegro's tables.
bool ReadKey(int scancode);
// The same for the key with Alt or AltGr, as a chord: one read of the key.
bool ReadKeyWithAlt(int scancode);
bool ReadLeftButton();

}  // namespace platform
