// Which frames are paused: the pause key's press toggles, holding it does
// not flicker, losing the window's focus pauses and regaining it does not
// resume, a click resumes.
#include <gtest/gtest.h>

#include "shell/pause.h"

namespace {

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
        EXPECT_EQ(NextPaused(input, s.focusLost, latch), s.paused);
    }
}

TEST(PauseLatch, OnlyTheLeftButtonResumes) {
    PauseLatch latch;
    InputSnapshot p;
    p.keys = IK_PAUSE;
    ASSERT_TRUE(NextPaused(p, false, latch));
    InputSnapshot right;
    right.buttons = 2 | 4;
    EXPECT_TRUE(NextPaused(right, false, latch));
    InputSnapshot keys;
    keys.keys = IK_LEFT | IK_Z | IK_ESC;
    EXPECT_TRUE(NextPaused(keys, false, latch));
}

}  // namespace
