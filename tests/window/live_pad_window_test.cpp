// In the game's own window, the live input the game starts reads a pad
// plugged in after it, and shutting down lets go of the pads; a window
// without the focus takes nothing from the pad.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "game/virtual_pad.h"
#include "ol/core/FpsCounter.h"
#include "shell/input.h"
#include "shell/startup.h"
#include "window/game_process.h"
#include "window/other_window.h"
#include "window/screen_once.h"
#include "world/world.h"

namespace {

TEST(LivePadWindow, TheGamesLiveInputReadsAPadUntilShutdown) {
    ASSERT_TRUE(EnsureScreen()) << "needs DISPLAY (an Xvfb server)";
    OnlyTestPads();
    StartLiveInput();
    UpdateMouse();
    EXPECT_EQ(Input.keys, 0u);
    {
        VirtualPad pad(NamedPad());
        ASSERT_TRUE(pad.PluggedIn()) << SDL_GetError();
        pad.Stick(SDL_CONTROLLER_AXIS_LEFTY, 1.0f);
        UpdateMouse();
        UpdateMouse();
        EXPECT_EQ(Input.keys, IK_DOWN);
    }
    UpdateMouse();
    EXPECT_TRUE(Input.paused);
    Exit();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
    ResetLiveInput();
    Input = InputSnapshot();
}

// A game in the background takes nothing from the pad: no steering, fire,
// resume or quit, however long Back is held; with the focus back, Start
// resumes and the pad plays again.
TEST(LivePadWindow, AWindowWithoutTheFocusTakesNothingFromThePad) {
    ASSERT_TRUE(EnsureScreen()) << "needs DISPLAY (an Xvfb server)";
    unsigned long own = 0;
    ASSERT_TRUE(qvtest::WaitFor(10.0, [&] {
        std::istringstream(qvtest::Shell("xdotool search --onlyvisible --class '^allegro$' 2>/dev/null")) >>
            own;
        return own != 0;
    }));
    auto focusOwn = [&] {
        return qvtest::WaitFor(10.0, [&] { return qvtest::Xdo("windowfocus " + std::to_string(own)); });
    };
    ASSERT_TRUE(focusOwn());
    long now = 1000;
    ol::FpsCounter::SetClock([&now] { return now; });
    OnlyTestPads();
    StartLiveInput();
    VirtualPad pad(NamedPad());
    ASSERT_TRUE(pad.PluggedIn()) << SDL_GetError();
    UpdateMouse();
    ASSERT_FALSE(Input.paused);
    {
        qvtest::OtherWindow other;
        ASSERT_TRUE(other.TakeFocus());
        ASSERT_TRUE(qvtest::WaitFor(10.0, [] {
            UpdateMouse();
            return Input.paused;
        })) << "the focus loss was never seen";
        pad.Stick(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
        pad.Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f);
        pad.Button(SDL_CONTROLLER_BUTTON_START, true);
        pad.Button(SDL_CONTROLLER_BUTTON_A, true);
        pad.Button(SDL_CONTROLLER_BUTTON_BACK, true);
        for (int frame = 0; frame < 3; ++frame) {
            UpdateMouse();
            now += 1000;
            EXPECT_TRUE(Input.paused);
            EXPECT_EQ(Input.keys, 0u);
            EXPECT_EQ(Input.buttons & 1, 0);
        }
        pad.Button(SDL_CONTROLLER_BUTTON_BACK, false);
        pad.Button(SDL_CONTROLLER_BUTTON_A, false);
        pad.Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0f);
        ASSERT_TRUE(focusOwn());
        // Start still held: with the focus back its press counts.
        EXPECT_TRUE(qvtest::WaitFor(10.0, [] {
            UpdateMouse();
            return !Input.paused;
        })) << "Start never resumed once the focus was back";
    }
    EXPECT_EQ(Input.keys & IK_RIGHT, IK_RIGHT);
    ol::FpsCounter::SetClock({});
    Exit();
    ResetLiveInput();
    Input = InputSnapshot();
}

}  // namespace
