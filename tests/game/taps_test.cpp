#include <gtest/gtest.h>

#include <string>

#include "platform/taps.h"

namespace {

using platform::KeyKind;

// Plays a row's events through one key's latch: 'd' the key reported down,
// 'u' reported up, 'r' an input step reading it. Returns what each read saw,
// '1' held and '0' not.
std::string Reads(const std::string& events, KeyKind kind) {
    platform::KeyLatch latch = 0;
    std::string seen;
    for (char e : events) {
        if (e == 'd') latch = platform::AfterEvent(latch, platform::KeyEvent::Press, kind);
        if (e == 'u') latch = platform::AfterEvent(latch, platform::KeyEvent::Release, kind);
        if (e == 'r') {
            seen += platform::HeldAtRead(latch) ? '1' : '0';
            latch = platform::AfterRead(latch);
        }
    }
    return seen;
}

TEST(Taps, PressesBetweenStepsAreHeldForOneStep) {
    const struct {
        const char* events;
        KeyKind kind;
        const char* reads;
    } rows[] = {
        {"rdrrurr", KeyKind::Plain, "01100"},  // held across steps, as it is
        {"rdurr", KeyKind::Plain, "010"},      // a tap between two steps
        {"dudurr", KeyKind::Plain, "10"},      // two taps between steps: one step held
        {"rdrudr", KeyKind::Plain, "011"},     // released and pressed again between steps
        {"rudurr", KeyKind::Plain, "010"},     // a release first, as after a lost focus
        {"drudurr", KeyKind::Plain, "110"},    // a tap after a held step still counts
        // Pause: down on one physical press, up on the next; each is a press.
        {"rdrr", KeyKind::Toggling, "010"},
        {"drurdrur", KeyKind::Toggling, "1111"},
        {"drrurr", KeyKind::Toggling, "1010"},
        {"durr", KeyKind::Toggling, "10"},  // two presses between steps: one toggle
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.events);
        EXPECT_EQ(Reads(row.events, row.kind), row.reads);
    }
}

// Alt and a key as a chord: 'A' Alt down, 'a' up, 'E' the key down, 'e' up,
// 'r' a step reading the chord.
std::string ChordReads(const std::string& events) {
    platform::KeyLatch alt = 0, key = 0;
    std::string seen;
    for (char e : events) {
        const bool altDown = (alt & platform::kDown) != 0;
        const auto press = platform::KeyEvent::Press, release = platform::KeyEvent::Release;
        if (e == 'A') alt = platform::AfterEvent(alt, press, KeyKind::Plain);
        if (e == 'a') alt = platform::AfterEvent(alt, release, KeyKind::Plain);
        if (e == 'E') key = platform::AfterEvent(key, press, KeyKind::Plain, altDown);
        if (e == 'e') key = platform::AfterEvent(key, release, KeyKind::Plain, altDown);
        if (e == 'r') {
            seen += platform::HeldWithAltAtRead(key, altDown) ? '1' : '0';
            key = platform::AfterRead(key);
        }
    }
    return seen;
}

TEST(Taps, AChordIsSeenOnceWhateverStepsItFallsBetween) {
    const struct {
        const char* events;
        const char* reads;
    } rows[] = {
        {"rAEear", "01"},  // the whole chord between two steps
        {"ArEear", "01"},  // Alt held over a step, the key tapped after it
        {"AErear", "10"},  // held at a step, let go before the next
        {"EArar", "10"},   // Alt added to a key already down
        {"AaEer", "0"},    // Alt let go before the key: no chord
        {"EeAar", "0"},    // the key tapped, then Alt
        {"AEeEear", "1"},  // pressed twice with Alt: one step sees it
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.events);
        EXPECT_EQ(ChordReads(row.events), row.reads);
    }
}

}  // namespace
