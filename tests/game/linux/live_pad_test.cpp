// The gamepad in live play, through pads that exist only inside SDL and the
// game's real input step: each control by what it means, a PlayStation-style
// pad known only through SDL_GAMECONTROLLERCONFIG, and pads plugged in and
// pulled out mid-run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "game/fixture.h"
#include "game/virtual_pad.h"
#include "shell/input.h"
#include "shell/livepad.h"
#include "ol/core/FpsCounter.h"
#include "shell/pad.h"

namespace {

constexpr float kShipX = 300.0f, kShipY = 200.0f;
constexpr int kReach = static_cast<int>(kPadAimReach);

class LivePadTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        OnlyTestPads();
        StartLivePad();
        ResetLiveInput();
        // At the same place on the screen: the camera stands at the origin.
        P1 = NewShip(kShipX, kShipY);
    }
    void TearDown() override {
        StopLivePad();
        ResetLiveInput();
        unsetenv("SDL_GAMECONTROLLERCONFIG");
        WorldTest::TearDown();
    }

    // The live input step, as the frame runs it.
    static const InputSnapshot& Step() {
        UpdateMouse();
        return Input;
    }
};

bool Fires(const InputSnapshot& input) { return (input.buttons & 1) != 0; }

struct ControlCase {
    const char* name;
    std::function<void(VirtualPad&)> press;
    unsigned keys;
    bool fires;
    int aimX, aimY;  // the pointer the frame gets: the mouse's (0, 0) unless the pad aims
    bool paused;
};

void Neutral(VirtualPad& pad) {
    for (int axis : {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY,
                     SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY})
        pad.Stick(axis, 0.0f);
    pad.Trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.0f);
    pad.Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0f);
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) pad.Button(b, false);
}

TEST_F(LivePadTest, EachControlReachesTheSnapshotByWhatItMeans) {
    VirtualPad pad(NamedPad());
    ASSERT_TRUE(pad.PluggedIn()) << SDL_GetError();
    auto stick = [](int axis, float travel) {
        return [=](VirtualPad& p) { p.Stick(axis, travel); };
    };
    auto trigger = [](int axis, float travel) {
        return [=](VirtualPad& p) { p.Trigger(axis, travel); };
    };
    auto button = [](int b) { return [=](VirtualPad& p) { p.Button(b, true); }; };
    const int x = static_cast<int>(kShipX), y = static_cast<int>(kShipY);
    const ControlCase cases[] = {
        {"nothing held", [](VirtualPad&) {}, 0, false, 0, 0, false},
        {"left stick right", stick(SDL_CONTROLLER_AXIS_LEFTX, 1.0f), IK_RIGHT, false, 0, 0, false},
        {"left stick up", stick(SDL_CONTROLLER_AXIS_LEFTY, -1.0f), IK_UP, false, 0, 0, false},
        {"d-pad left", button(SDL_CONTROLLER_BUTTON_DPAD_LEFT), IK_LEFT, false, 0, 0, false},
        {"d-pad down", button(SDL_CONTROLLER_BUTTON_DPAD_DOWN), IK_DOWN, false, 0, 0, false},
        {"right stick gently down", stick(SDL_CONTROLLER_AXIS_RIGHTY, 0.5f), 0, false, x,
         y + kReach, false},
        {"right stick firmly left", stick(SDL_CONTROLLER_AXIS_RIGHTX, -1.0f), 0, true, x - kReach,
         y, false},
        {"right trigger", trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f), 0, true, 0, 0, false},
        {"right trigger touched", trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.3f), 0, false, 0, 0,
         false},
        {"right shoulder", button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER), 0, true, 0, 0, false},
        {"left trigger", trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1.0f), 0, false, 0, 0, false},
        {"left shoulder", button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER), 0, false, 0, 0, false},
        {"A", button(SDL_CONTROLLER_BUTTON_A), 0, false, 0, 0, false},
        {"Y", button(SDL_CONTROLLER_BUTTON_Y), 0, false, 0, 0, false},
        {"guide", button(SDL_CONTROLLER_BUTTON_GUIDE), 0, false, 0, 0, false},
        {"Start", button(SDL_CONTROLLER_BUTTON_START), IK_PAUSE, false, 0, 0, true},
        // Back quits only once held for a second.
        {"Back", button(SDL_CONTROLLER_BUTTON_BACK), 0, false, 0, 0, false},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.name);
        Neutral(pad);
        ResetLiveInput();
        c.press(pad);
        const InputSnapshot& input = Step();
        EXPECT_EQ(input.keys, c.keys);
        EXPECT_EQ(Fires(input), c.fires);
        EXPECT_EQ(input.mouseX, c.aimX);
        EXPECT_EQ(input.mouseY, c.aimY);
        EXPECT_EQ(input.paused, c.paused);
    }
}

// Where Linux numbers a PlayStation pad's L2 and R2 as buttons 6 and 7, an
// Xbox pad has Back and Start: by meaning, L2 does nothing and R2 fires.
TEST_F(LivePadTest, PlayStationNumberingThroughTheConfigVariableNeverPausesOrQuitsOnL2OrR2) {
    std::string guid;
    {
        VirtualPad unknown(RawPlayStationPad());
        ASSERT_TRUE(unknown.PluggedIn()) << SDL_GetError();
        guid = unknown.Guid();
        unknown.Button(ps::kOptions, true);
        // Unmapped, it is no pad to the game.
        EXPECT_FALSE(Step().paused);
        EXPECT_FALSE(Step().paused);
    }
    StopLivePad();
    setenv("SDL_GAMECONTROLLERCONFIG", PlayStationMapping(guid).c_str(), 1);
    StartLivePad();
    ResetLiveInput();
    VirtualPad pad(RawPlayStationPad());
    ASSERT_TRUE(pad.PluggedIn()) << SDL_GetError();
    ASSERT_EQ(pad.Guid(), guid);
    auto rest = [&] {
        for (int b = 0; b < 13; ++b) pad.Button(b, false);
        for (int a : {ps::kLeftX, ps::kLeftY, ps::kRightX, ps::kRightY}) pad.Stick(a, 0.0f);
        pad.Trigger(ps::kL2Axis, 0.0f);
        pad.Trigger(ps::kR2Axis, 0.0f);
    };
    const struct {
        const char* name;
        std::function<void()> press;
        unsigned keys;
        bool fires, paused;
    } cases[] = {
        {"L2",
         [&] {
             pad.Button(ps::kL2, true);
             pad.Trigger(ps::kL2Axis, 1.0f);
         },
         0, false, false},
        {"R2",
         [&] {
             pad.Button(ps::kR2, true);
             pad.Trigger(ps::kR2Axis, 1.0f);
         },
         0, true, false},
        {"L2 and R2, buttons 6 and 7 alone",
         [&] {
             pad.Button(ps::kL2, true);
             pad.Button(ps::kR2, true);
         },
         0, false, false},
        {"R1", [&] { pad.Button(ps::kR1, true); }, 0, true, false},
        {"cross", [&] { pad.Button(ps::kCross, true); }, 0, false, false},
        {"left stick left", [&] { pad.Stick(ps::kLeftX, -1.0f); }, IK_LEFT, false, false},
        {"right stick firmly up", [&] { pad.Stick(ps::kRightY, -1.0f); }, 0, true, false},
        {"Options", [&] { pad.Button(ps::kOptions, true); }, IK_PAUSE, false, true},
        {"Share, not yet held for a second", [&] { pad.Button(ps::kShare, true); }, 0, false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rest();
        ResetLiveInput();
        // Pressed, held and let go: a pause would show on one of these frames.
        c.press();
        for (int frame = 0; frame < 3; ++frame) {
            const InputSnapshot& input = Step();
            EXPECT_EQ(input.keys, c.keys);
            EXPECT_EQ(Fires(input), c.fires);
            EXPECT_EQ(input.paused, c.paused);
        }
        rest();
        EXPECT_EQ(Step().paused, c.paused);
    }
}

TEST_F(LivePadTest, APadPluggedInMidRunPlaysAndPullingItOutPausesQuietly) {
    testing::internal::CaptureStderr();
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(Step().keys, 0u);

    auto pad = std::make_unique<VirtualPad>(NamedPad());
    ASSERT_TRUE(pad->PluggedIn()) << SDL_GetError();
    pad->Stick(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
    int frames = 0;
    do ++frames;
    while (Step().keys == 0 && frames < 2);
    EXPECT_EQ(Input.keys, IK_RIGHT) << "after " << frames << " frames";
    EXPECT_FALSE(Step().paused);

    pad.reset();
    EXPECT_TRUE(Step().paused);
    EXPECT_EQ(Input.keys, 0u);
    EXPECT_TRUE(Step().paused);

    // Another pad plays at once, and its Start resumes.
    VirtualPad next(NamedPad());
    ASSERT_TRUE(next.PluggedIn()) << SDL_GetError();
    next.Button(SDL_CONTROLLER_BUTTON_START, true);
    Step();
    next.Button(SDL_CONTROLLER_BUTTON_START, false);
    EXPECT_FALSE(Step().paused);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Paused, the pad resumes by Start or its confirm button only: a trigger, a
// firm push of the right stick or the left stick leave the game paused.
TEST_F(LivePadTest, PausedOnlyStartOrConfirmResumes) {
    VirtualPad pad(NamedPad());
    ASSERT_TRUE(pad.PluggedIn()) << SDL_GetError();
    const struct {
        const char* name;
        std::function<void(VirtualPad&)> press;
        bool resumes;
    } cases[] = {
        {"right trigger", [](VirtualPad& p) { p.Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f); },
         false},
        {"right stick firmly", [](VirtualPad& p) { p.Stick(SDL_CONTROLLER_AXIS_RIGHTX, 1.0f); },
         false},
        {"left stick", [](VirtualPad& p) { p.Stick(SDL_CONTROLLER_AXIS_LEFTY, 1.0f); }, false},
        {"right shoulder", [](VirtualPad& p) { p.Button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true); },
         false},
        {"Back", [](VirtualPad& p) { p.Button(SDL_CONTROLLER_BUTTON_BACK, true); }, false},
        {"A", [](VirtualPad& p) { p.Button(SDL_CONTROLLER_BUTTON_A, true); }, true},
        {"Start", [](VirtualPad& p) { p.Button(SDL_CONTROLLER_BUTTON_START, true); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Neutral(pad);
        ResetLiveInput();
        pad.Button(SDL_CONTROLLER_BUTTON_START, true);
        ASSERT_TRUE(Step().paused);
        pad.Button(SDL_CONTROLLER_BUTTON_START, false);
        ASSERT_TRUE(Step().paused);
        c.press(pad);
        EXPECT_EQ(Step().paused, !c.resumes);
        EXPECT_EQ(Step().paused, !c.resumes);
    }
}

// Back held on the frame timer's clock: nothing for 999 ms, the run's end at
// a second, paused or not.
TEST_F(LivePadTest, BackHeldForASecondQuits) {
    long now = 5000;
    ol::FpsCounter::SetClock([&now] { return now; });
    VirtualPad pad(NamedPad());
    ASSERT_TRUE(pad.PluggedIn()) << SDL_GetError();
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "playing");
        Neutral(pad);
        ResetLiveInput();
        if (paused) {
            pad.Button(SDL_CONTROLLER_BUTTON_START, true);
            Step();
            pad.Button(SDL_CONTROLLER_BUTTON_START, false);
        }
        EXPECT_EQ(Step().paused, paused);
        pad.Button(SDL_CONTROLLER_BUTTON_BACK, true);
        EXPECT_FALSE(Step().Held(IK_ESC));
        now += 999;
        EXPECT_FALSE(Step().Held(IK_ESC));
        now += 1;
        EXPECT_TRUE(Step().Held(IK_ESC));
        EXPECT_EQ(Input.paused, paused);
    }
    ol::FpsCounter::SetClock({});
}

// The first pad plugged in plays; pulled out, the next one still there takes over.
TEST_F(LivePadTest, TheFirstPadPlaysAndTheNextTakesOverWhenItGoes) {
    VirtualPad first(NamedPad());
    VirtualPad second(NamedPad());
    ASSERT_TRUE(first.PluggedIn() && second.PluggedIn()) << SDL_GetError();
    first.Stick(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
    second.Stick(SDL_CONTROLLER_AXIS_LEFTX, -1.0f);
    EXPECT_EQ(Step().keys, IK_RIGHT);
    EXPECT_EQ(Step().keys, IK_RIGHT);
    first.Pull();
    EXPECT_EQ(Step().keys, IK_LEFT);
    EXPECT_TRUE(Input.paused);
}

// A joystick SDL cannot map is no pad; a pad that takes its place between
// two frames is one, though the count of joysticks stays the same.
TEST_F(LivePadTest, APadReplacingAnUnknownJoystickBetweenFramesIsPickedUp) {
    auto unknown = std::make_unique<VirtualPad>(RawPlayStationPad());
    ASSERT_TRUE(unknown->PluggedIn()) << SDL_GetError();
    unknown->Stick(ps::kLeftX, 1.0f);
    EXPECT_EQ(Step().keys, 0u);
    unknown.reset();
    VirtualPad pad(NamedPad());
    ASSERT_TRUE(pad.PluggedIn()) << SDL_GetError();
    pad.Stick(SDL_CONTROLLER_AXIS_LEFTX, -1.0f);
    EXPECT_EQ(Step().keys, IK_LEFT);
    EXPECT_FALSE(Input.paused);
}

// The right stick's aim lasts only as long as the pad: pulled out, the mouse
// aims again.
TEST_F(LivePadTest, ThePadsAimGoesWithThePad) {
    VirtualPad pad(NamedPad());
    ASSERT_TRUE(pad.PluggedIn()) << SDL_GetError();
    pad.Stick(SDL_CONTROLLER_AXIS_RIGHTX, 0.5f);
    EXPECT_EQ(Step().mouseX, static_cast<int>(kShipX) + kReach);
    pad.Stick(SDL_CONTROLLER_AXIS_RIGHTX, 0.0f);
    EXPECT_EQ(Step().mouseX, static_cast<int>(kShipX) + kReach);
    pad.Pull();
    EXPECT_EQ(Step().mouseX, 0);
}

}  // namespace
