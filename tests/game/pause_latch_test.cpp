// Which frames are paused: the pause key's press toggles, holding it does
// not flicker, losing the window's focus pauses and regaining it does not
// resume, a click resumes; of a pad, Start toggles and the confirm button
// resumes, and nothing else of it does.
#include <gtest/gtest.h>

#include <optional>

#include "shell/pause.h"

namespace {

using platform::PadState;

// A click that gives the window the focus is for the focus: it does not
// resume, not even when held until the focus has settled; the next one does.
TEST(PauseLatch, AClickThatTakesTheFocusDoesNotResume) {
    struct Step {
        const char* name;
        bool button, focusNew, paused;
    };
    const Step steps[] = {
        {"paused", false, false, true},
        {"the focus went; a click brings it back", true, true, true},
        {"held as the focus settles", true, false, true},
        {"released", false, false, true},
        {"a click now resumes", true, false, false},
    };
    PauseLatch latch;
    latch.paused = true;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        InputSnapshot input;
        if (s.button) input.buttons = 1;
        EXPECT_EQ(NextPaused(AskOf(input, std::nullopt, false, s.focusNew), latch), s.paused);
    }
}

TEST(PauseLatch, PressesToggleFocusLossPausesAndAClickResumes) {
    struct Step {
        const char* name;
        bool pauseKey;
        bool button;
        bool focusLost;
        bool paused;
    };
    const Step steps[] = {
        {"playing", false, false, false, false},
        {"firing", false, true, false, false},
        {"P pressed while firing", true, true, false, true},
        {"P held", true, true, false, true},
        {"P held, button released", true, false, false, true},
        {"P released", false, false, false, true},
        {"P pressed again", true, false, false, false},
        {"P held", true, false, false, false},
        {"P released", false, false, false, false},
        {"focus lost", false, false, true, true},
        {"focus back: still paused", false, false, false, true},
        {"a click resumes", false, true, false, false},
        {"button held", false, true, false, false},
        {"focus lost while the button is held", false, true, true, true},
        {"button still held: no new click", false, true, false, true},
        {"button released", false, false, false, true},
        {"focus lost again while paused", false, false, true, true},
        {"P resumes", true, false, false, false},
        {"focus lost while P is held", true, false, true, true},
        {"P still held", true, false, false, true},
        {"P released", false, false, false, true},
        {"a click resumes", false, true, false, false},
    };
    PauseLatch latch;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        InputSnapshot input;
        if (s.pauseKey) input.keys |= IK_PAUSE;
        if (s.button) input.buttons = 1;
        EXPECT_EQ(NextPaused(AskOf(input, std::nullopt, s.focusLost), latch), s.paused);
    }
}

TEST(PauseLatch, OnlyTheLeftButtonResumes) {
    PauseLatch latch;
    InputSnapshot p;
    p.keys = IK_PAUSE;
    ASSERT_TRUE(NextPaused(AskOf(p, std::nullopt, false), latch));
    InputSnapshot right;
    right.buttons = 2 | 4;
    EXPECT_TRUE(NextPaused(AskOf(right, std::nullopt, false), latch));
    InputSnapshot keys;
    keys.keys = IK_LEFT | IK_Z | IK_ESC;
    EXPECT_TRUE(NextPaused(AskOf(keys, std::nullopt, false), latch));
}

// While paused, a pad's stick, trigger or shoulder (which fire) and its Back
// never resume: only Start and the confirm button do. Playing, the confirm
// button does nothing.
TEST(PauseLatch, OfAPadOnlyStartAndConfirmResume) {
    auto pad = [](auto set) {
        PadState p;
        set(p);
        return std::optional<PadState>(p);
    };
    const struct {
        const char* name;
        std::optional<PadState> pad;
        bool resumes;
    } cases[] = {
        {"nothing", pad([](PadState&) {}), false},
        {"trigger pulled", pad([](PadState& p) { p.trigger = 1.0f; }), false},
        {"right stick pushed", pad([](PadState& p) { p.rightX = 1.0f; }), false},
        {"left stick pushed", pad([](PadState& p) { p.leftY = -1.0f; }), false},
        {"shoulder", pad([](PadState& p) { p.shoulder = true; }), false},
        {"d-pad", pad([](PadState& p) { p.padUp = true; }), false},
        {"Back", pad([](PadState& p) { p.back = true; }), false},
        {"Start", pad([](PadState& p) { p.start = true; }), true},
        {"confirm", pad([](PadState& p) { p.confirm = true; }), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PauseLatch latch;
        InputSnapshot p;
        p.keys = IK_PAUSE;
        ASSERT_TRUE(NextPaused(AskOf(p, std::nullopt, false), latch));
        ASSERT_TRUE(NextPaused(AskOf(InputSnapshot(), std::nullopt, false), latch));
        // The pad's fire reaches the snapshot as the left button; the pause
        // looks at the mouse's own.
        InputSnapshot desk;
        EXPECT_EQ(NextPaused(AskOf(desk, c.pad, false), latch), !c.resumes);
        EXPECT_EQ(NextPaused(AskOf(desk, c.pad, false), latch), !c.resumes) << "held";
    }

    PauseLatch latch;
    std::optional<PadState> confirm = PadState();
    confirm->confirm = true;
    EXPECT_FALSE(NextPaused(AskOf(InputSnapshot(), confirm, false), latch));
    EXPECT_FALSE(NextPaused(AskOf(InputSnapshot(), std::nullopt, false), latch));
}

}  // namespace

namespace pause_screen {

// The second line says what is true where it shows: a replay's pauses end by
// themselves, so no key is offered; a player with a pad is told its buttons.
TEST(PauseScreen, ItsLineInvitesOnlyWhatWorksThere) {
    EXPECT_EQ(PauseKeysLine(PauseInvite::Keys), "P or click to resume, Escape to quit");
    const std::string& replay = PauseKeysLine(PauseInvite::Replay);
    EXPECT_EQ(replay.find("P or click"), std::string::npos) << replay;
    EXPECT_EQ(replay.find("resume"), std::string::npos) << replay;
    const std::string& pad = PauseKeysLine(PauseInvite::KeysAndPad);
    EXPECT_NE(pad.find("Start"), std::string::npos) << pad;
    EXPECT_NE(pad.find("hold Back"), std::string::npos) << pad;
}

// The two lines stand in the quarter of the view away from the ship.
TEST(PauseScreen, ItsLinesStandClearOfTheShip) {
    const struct {
        bool shipThere;
        float shipY;
        int screenH, middle;
    } cases[] = {
        {true, 300.0f, 600, 150}, {true, 599.0f, 600, 150}, {true, 299.0f, 600, 450},
        {true, 0.0f, 600, 450},   {false, 0.0f, 600, 150},  {true, 500.0f, 768, 192},
        {true, 100.0f, 768, 576},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shipY);
        EXPECT_EQ(PauseLinesMiddle(c.shipThere, c.shipY, c.screenH), c.middle);
    }
}

}  // namespace pause_screen
