// In the game's own window, the live input the game starts reads a pad
// plugged in after it, and shutting down lets go of the pads.
#include <gtest/gtest.h>

#include "game/virtual_pad.h"
#include "shell/input.h"
#include "shell/startup.h"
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

}  // namespace
