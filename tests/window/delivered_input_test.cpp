// A player's frame reads every key and click the X server has delivered,
// whether Allegro's input thread has looked yet or not, and a paused loop's
// rest ends on a key or click, and on the server's other news, as they come.
// The input is XTEST's, sent on a connection of the test's own and synced, so
// the server has sent it on before the step under test runs.
#include <gtest/gtest.h>
// Xlib's names clash with Allegro's, so Allegro's X header comes after its own.
#include <allegro.h>
#include <xalleg.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/taps.h"
#include "platform/xinput.h"
#include "window/game_process.h"
#include "window/screen_once.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::Woken;

// Keeps Allegro's input thread off its handler, waiting for Allegro's lock: only
// the calls under test, on this thread (the lock is taken again there, as
// Allegro's lock allows), can take the server's events.
class AllegroThreadHeldOff {
public:
    AllegroThreadHeldOff() { XLOCK(); }
    ~AllegroThreadHeldOff() { XUNLOCK(); }
    AllegroThreadHeldOff(const AllegroThreadHeldOff&) = delete;
    AllegroThreadHeldOff& operator=(const AllegroThreadHeldOff&) = delete;
};

// A far time: a wait that should end on input and does not fails the test
// only this late (it never ends it early).
constexpr auto kNever = std::chrono::seconds(30);

class DeliveredInput : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnsureScreen());
        platform::StartTaps();
        ASSERT_TRUE(x.Ok());
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(x.Raw(), &event, &error, &major, &minor));
        // Keys go to the focus, clicks to the window under the pointer.
        XSetInputFocus(x.Raw(), _xwin.window, RevertToParent, CurrentTime);
        MovePointer(400, 300);
        Delivered();
        platform::TakeDeliveredInput();
        while (platform::ReadKey(KEY_P) || platform::ReadLeftButton()) {
        }
    }

public:
    void Sync() { XSync(x.Raw(), False); }

    // The server writes out to its clients one after the other: a round trip on
    // the game's connection has it read what the server sent it, into Xlib's
    // queue, unhandled.
    static void Delivered() {
        XLOCK();
        XSync(_xwin.display, False);
        XUNLOCK();
    }

    void MovePointer(int windowX, int windowY) {
        Window child = None;
        int rootX = 0, rootY = 0;
        XTranslateCoordinates(x.Raw(), _xwin.window, DefaultRootWindow(x.Raw()), windowX, windowY,
                              &rootX, &rootY, &child);
        XTestFakeMotionEvent(x.Raw(), -1, rootX, rootY, CurrentTime);
        Sync();
    }

    void Key(bool down) {
        XTestFakeKeyEvent(x.Raw(), XKeysymToKeycode(x.Raw(), XK_p), down, CurrentTime);
        Sync();
    }

    void Button(bool down) {
        XTestFakeButtonEvent(x.Raw(), 1, down, CurrentTime);
        Sync();
    }

    // Pressed and released again before the next read.
    void TapKey() {
        Key(true);
        Key(false);
    }

    void Click() {
        Button(true);
        Button(false);
    }

protected:
    qvtest::XConnection x;
};

// What a player presses, and how the next input step reads it.
struct Press {
    const char* name;
    void (DeliveredInput::*tap)();
    bool (*read)();
};

void PrintTo(const Press& press, std::ostream* out) { *out << press.name; }

bool ReadP() { return platform::ReadKey(KEY_P); }

const Press kPresses[] = {
    {"AKey", &DeliveredInput::TapKey, ReadP},
    {"AClick", &DeliveredInput::Click, platform::ReadLeftButton},
};

class DeliveredPress : public DeliveredInput, public testing::WithParamInterface<Press> {
protected:
    void Tap() { (this->*GetParam().tap)(); }
    bool Read() { return GetParam().read(); }
};

TEST_P(DeliveredPress, TappedBetweenTwoStepsIsReadByTheNextStepOnce) {
    const AllegroThreadHeldOff held;
    Tap();
    Delivered();
    ASSERT_FALSE(Read()) << "Allegro's thread took the press while held off";
    platform::TakeDeliveredInput();
    EXPECT_TRUE(Read());
    EXPECT_FALSE(Read());
}

// Allegro's handler takes 50 events a call; a frame takes the whole burst.
TEST_P(DeliveredPress, TappedAfterABurstOfPointerMotionIsReadByTheNextStep) {
    const AllegroThreadHeldOff held;
    for (int i = 0; i < 200; ++i) MovePointer(300 + i % 200, 300 + i % 7);
    Tap();
    Delivered();
    platform::TakeDeliveredInput();
    EXPECT_TRUE(Read());
}

TEST_P(DeliveredPress, EndsAPausedRestAsItComes) {
    platform::TakeDeliveredInput();
    std::thread player([this] { Tap(); });
    const Woken woken = platform::WaitForInput(Clock::now() + kNever, Clock::now() + kNever);
    player.join();
    EXPECT_EQ(woken, Woken::Press);
    EXPECT_TRUE(Read());
}

// The rest watches the server's connection itself, not only what Allegro's
// thread hands on.
TEST_P(DeliveredPress, EndsAPausedRestWhileAllegrosThreadIsHeldOff) {
    const AllegroThreadHeldOff held;
    platform::TakeDeliveredInput();
    std::thread player([this] { Tap(); });
    const Woken woken = platform::WaitForInput(Clock::now() + kNever, Clock::now() + kNever);
    player.join();
    EXPECT_EQ(woken, Woken::Press);
    EXPECT_TRUE(Read());
}

// Pointer motion ends a rest only from othersFrom on; a press at once.
TEST_P(DeliveredPress, AfterPointerMotionEndsAPausedRestAsAPress) {
    const AllegroThreadHeldOff held;
    platform::TakeDeliveredInput();
    std::thread player([this] {
        MovePointer(350, 320);
        MovePointer(360, 330);
        Tap();
    });
    const Woken woken = platform::WaitForInput(Clock::now() + kNever, Clock::now() + kNever);
    player.join();
    EXPECT_EQ(woken, Woken::Press);
}

INSTANTIATE_TEST_SUITE_P(Presses, DeliveredPress, testing::ValuesIn(kPresses),
                         [](const testing::TestParamInfo<Press>& info) { return info.param.name; });

TEST_F(DeliveredInput, PointerMotionEndsAPausedRestFromItsTimeOn) {
    const AllegroThreadHeldOff held;
    platform::TakeDeliveredInput();
    MovePointer(420, 310);
    EXPECT_EQ(platform::WaitForInput(Clock::now() + kNever, Clock::now()), Woken::Other);
}

TEST_F(DeliveredInput, AReleaseEndsAPausedRest) {
    Key(true);
    platform::TakeDeliveredInput();
    Key(false);
    EXPECT_EQ(platform::WaitForInput(Clock::now() + kNever, Clock::now() + kNever), Woken::Press);
}

TEST_F(DeliveredInput, APressAlreadyReadLeavesARestToItsTime) {
    TapKey();
    Delivered();
    platform::TakeDeliveredInput();
    EXPECT_TRUE(platform::ReadKey(KEY_P));
    EXPECT_EQ(
        platform::WaitForInput(Clock::now() + std::chrono::milliseconds(30), Clock::now() + kNever),
        Woken::Time);
}

}  // namespace
