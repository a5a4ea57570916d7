// A gamepad's state turned into the frame's input snapshot: steering with
// dead zones and diagonals, aiming with the right stick at the reach a mouse
// would have, firing by trigger, shoulder or a firm push, Start and Back, and
// the mouse taking the aim back as soon as it moves.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "shell/pad.h"

namespace {

using platform::PadState;

// Masks the four steering bits, so the steering test can check them apart from the rest of the key
// word and also see that no other key came along.
constexpr unsigned kArrows = IK_LEFT | IK_RIGHT | IK_UP | IK_DOWN;

// Sticks run from -1 to 1 with y growing downwards, so Left(0, 1) is a full push down. Everything
// but the left stick keeps its default, which the tables below count on being neutral.
PadState Left(float x, float y) {
    PadState pad;
    pad.leftX = x;
    pad.leftY = y;
    return pad;
}

PadState Right(float x, float y) {
    PadState pad;
    pad.rightX = x;
    pad.rightY = y;
    return pad;
}

InputSnapshot Mouse(int x, int y) {
    InputSnapshot input;
    input.mouseX = x;
    input.mouseY = y;
    return input;
}

// The aim points expected below are worked out from this spot: 160 px to the right is (460, 200),
// 160 px up is (300, 40).
const PadScene kShipAt300x200{300.0f, 200.0f};

TEST(PadSteering, LeftStickAndDpadHoldTheDirectionKeysOutsideTheDeadZone) {
    const float d = std::sqrt(0.5f);  // a diagonal of full travel
    const struct {
        const char* name;
        PadState pad;
        // The dead zone goes by the length of the push, not by each axis: 0.24 straight up is
        // inside, 0.26 to the right is outside, and (0.17, 0.17) is inside at a length of about
        // 0.24. In the 20 degree row the y of 0.34 would pass the dead zone alone, so only the
        // angle keeps IK_DOWN out.
        unsigned keys;
    } cases[] = {
        {"centred", Left(0.0f, 0.0f), 0},
        {"resting drift", Left(0.1f, -0.12f), 0},
        {"just inside the dead zone", Left(0.0f, 0.24f), 0},
        {"diagonal inside the dead zone", Left(0.17f, 0.17f), 0},
        {"just outside", Left(0.26f, 0.0f), IK_RIGHT},
        {"full left", Left(-1.0f, 0.0f), IK_LEFT},
        {"full up", Left(0.0f, -1.0f), IK_UP},
        {"full down", Left(0.0f, 1.0f), IK_DOWN},
        {"down-right", Left(d, d), IK_RIGHT | IK_DOWN},
        {"up-left", Left(-d, -d), IK_LEFT | IK_UP},
        {"up-right, slight", Left(0.3f, -0.3f), IK_RIGHT | IK_UP},
        // Within 22.5 degrees of an axis only that axis counts.
        {"20 degrees below right", Left(0.94f, 0.34f), IK_RIGHT},
        {"25 degrees below right", Left(0.91f, 0.42f), IK_RIGHT | IK_DOWN},
        {"almost straight up", Left(0.2f, -0.98f), IK_UP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so that an aim kept from one row cannot reach the next.
        PadMemory memory;
        const InputSnapshot input = ApplyPad(Mouse(10, 10), c.pad, kShipAt300x200, memory);
        EXPECT_EQ(input.keys & kArrows, c.keys);
        EXPECT_EQ(input.keys & ~kArrows, 0u);
        EXPECT_EQ(input.buttons, 0);
    }

    // Both sticks are centred here, so the d-pad alone has to give the two keys of a diagonal.
    PadState dpad;
    dpad.padLeft = dpad.padDown = true;
    PadMemory memory;
    EXPECT_EQ(ApplyPad(Mouse(10, 10), dpad, kShipAt300x200, memory).keys, IK_LEFT | IK_DOWN);
}

TEST(PadSteering, KeysHeldOnTheKeyboardStayHeld) {
    InputSnapshot desk = Mouse(10, 10);
    // The pad's keys are added to the snapshot's own: IK_W and IK_Z must still be there beside the
    // stick's IK_RIGHT.
    desk.keys = IK_W | IK_Z;
    PadMemory memory;
    EXPECT_EQ(ApplyPad(desk, Left(1.0f, 0.0f), kShipAt300x200, memory).keys,
              IK_W | IK_Z | IK_RIGHT);
}

TEST(PadAim, RightStickAimsFromTheShipAtAFixedReach) {
    // 160 * 0.7071 is 113.1, rounded to 113, so down-right lands on (413, 313) and up-left on
    // (187, 87).
    const int d = static_cast<int>(std::lround(160 * std::sqrt(0.5f)));  // 160 px on a diagonal
    const struct {
        const char* name;
        PadState pad;
        bool aims;
        // The reach does not grow with the push: half travel to the right and full travel to the
        // left both land 160 px away. The last row has a length of about 0.28, so it aims although
        // neither axis alone passes 0.24.
        int x, y;
    } cases[] = {
        {"centred: the mouse", Right(0.0f, 0.0f), false, 10, 20},
        {"inside the dead zone: the mouse", Right(-0.2f, 0.1f), false, 10, 20},
        {"right", Right(0.5f, 0.0f), true, 460, 200},
        {"left, full", Right(-1.0f, 0.0f), true, 140, 200},
        {"up", Right(0.0f, -0.4f), true, 300, 40},
        {"down-right", Right(0.6f, 0.6f), true, 300 + d, 200 + d},
        {"up-left, barely out", Right(-0.2f, -0.2f), true, 300 - d, 200 - d},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PadMemory memory;
        const InputSnapshot input = ApplyPad(Mouse(10, 20), c.pad, kShipAt300x200, memory);
        EXPECT_EQ(memory.aiming, c.aims);
        EXPECT_EQ(input.mouseX, c.x);
        EXPECT_EQ(input.mouseY, c.y);
        // Without an aim the point is the mouse's, and its angle from the ship says nothing about
        // the stick.
        if (!c.aims) continue;
        // The direction is the stick's to well under a degree, as a mouse
        // on that point would give it.
        const double want = std::atan2(c.pad.rightY, c.pad.rightX);
        // Rounding to whole pixels moves the point by at most about 0.7 px, which at 160 px is
        // roughly a quarter of a degree, inside the half degree allowed below.
        const double got = std::atan2(input.mouseY - 200.0, input.mouseX - 300.0);
        EXPECT_NEAR(got, want, 0.5 * M_PI / 180.0);
    }
}

TEST(PadAim, ReleasedStickKeepsItsDirectionFromTheMovingShip) {
    PadMemory memory;
    // Called only for what it leaves in memory: an aim straight down.
    ApplyPad(Mouse(10, 20), Right(0.0f, 1.0f), kShipAt300x200, memory);
    // What is kept is a direction, not a point. From the ship's new place at (500, 100) it gives
    // (500, 100 + 160); a kept point would have stayed at (300, 360).
    const InputSnapshot later =
        ApplyPad(Mouse(10, 20), Right(0.0f, 0.0f), PadScene{500.0f, 100.0f}, memory);
    EXPECT_EQ(later.mouseX, 500);
    EXPECT_EQ(later.mouseY, 260);
}

TEST(PadAim, TheMouseTakesTheAimBackAsSoonAsItMoves) {
    struct Step {
        const char* name;
        int mouseX, mouseY;
        PadState pad;
        int x, y;  // the aim point given to the frame
    };
    // The rows are successive frames and lean on each other. The mouse counts as moved against the
    // row before, so 10 to 11 is enough to win the aim back. While the stick is pushed it wins
    // even over a moving mouse, and the last row needs its extra pixel to show a fresh move once
    // the stick rests.
    const Step steps[] = {
        {"the mouse first", 10, 20, Right(0.0f, 0.0f), 10, 20},
        {"the stick takes over", 10, 20, Right(1.0f, 0.0f), 460, 200},
        {"released, still aiming", 10, 20, Right(0.0f, 0.0f), 460, 200},
        {"the mouse moves one pixel", 11, 20, Right(0.0f, 0.0f), 11, 20},
        {"the mouse rests", 11, 20, Right(0.0f, 0.0f), 11, 20},
        {"the stick again", 11, 20, Right(0.0f, -1.0f), 300, 40},
        {"the mouse moves while the stick is pushed", 50, 60, Right(0.0f, -1.0f), 300, 40},
        {"the mouse moves, the stick at rest", 51, 60, Right(0.0f, 0.0f), 51, 60},
    };
    // Shared by all the steps, since the last mouse position and the kept aim have to carry from
    // frame to frame.
    PadMemory memory;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const InputSnapshot input =
            ApplyPad(Mouse(s.mouseX, s.mouseY), s.pad, kShipAt300x200, memory);
        EXPECT_EQ(input.mouseX, s.x);
        EXPECT_EQ(input.mouseY, s.y);
    }
}

TEST(PadButtons, TriggerShoulderAndAFirmRightStickFire) {
    // Builds a neutral pad with one change made to it, so that a table row can name just the
    // control it tests.
    auto with = [](auto change) {
        PadState pad;
        change(pad);
        return pad;
    };
    const struct {
        const char* name;
        PadState pad;
        // The trigger must pass half: 0.5 does not fire, 0.6 does. The right stick is judged by
        // its length, so (0.6, -0.6), about 0.85 long, fires although 0.7 along one axis does not.
        bool fires;
    } cases[] = {
        {"nothing", PadState(), false},
        {"trigger resting", with([](PadState& p) { p.trigger = 0.0f; }), false},
        {"trigger half", with([](PadState& p) { p.trigger = 0.5f; }), false},
        {"trigger past half", with([](PadState& p) { p.trigger = 0.6f; }), true},
        {"shoulder", with([](PadState& p) { p.shoulder = true; }), true},
        {"right stick aiming only", Right(0.7f, 0.0f), false},
        {"right stick firm", Right(0.8f, 0.0f), true},
        {"right stick firm on a diagonal", Right(0.6f, -0.6f), true},
        {"left stick full", Left(1.0f, 0.0f), false},
        {"start", with([](PadState& p) { p.start = true; }), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PadMemory memory;
        EXPECT_EQ(ApplyPad(Mouse(10, 20), c.pad, kShipAt300x200, memory).buttons, c.fires ? 1 : 0);
    }

    // The mouse's own buttons are kept.
    InputSnapshot desk = Mouse(10, 20);
    // Fire is bit 0, so a desk value of 4 with the shoulder held becomes 4 | 1 = 5.
    desk.buttons = 4;
    PadMemory memory;
    EXPECT_EQ(ApplyPad(desk, with([](PadState& p) { p.shoulder = true; }), kShipAt300x200, memory)
                  .buttons,
              5);
}

TEST(PadButtons, StartIsThePauseKeyAndBackIsEscape) {
    PadState pad;
    pad.start = true;
    PadMemory memory;
    EXPECT_EQ(ApplyPad(Mouse(0, 0), pad, kShipAt300x200, memory).keys, IK_PAUSE);
    pad.start = false;
    pad.back = true;
    PadScene held = kShipAt300x200;
    held.nowMs = kPadQuitHoldMs;
    // Starts the hold at the scene's own time; the next call, with the clock at kPadQuitHoldMs, is
    // the one that finds Back held long enough. Without this first call that one would be the
    // start of the press.
    ApplyPad(Mouse(0, 0), pad, kShipAt300x200, memory);
    EXPECT_EQ(ApplyPad(Mouse(0, 0), pad, held, memory).keys, IK_ESC);
    EXPECT_FALSE(ApplyPad(Mouse(0, 0), pad, held, memory).paused);
    pad.back = false;
    // With Back let go, confirm gives no key of its own.
    pad.confirm = true;
    EXPECT_EQ(ApplyPad(Mouse(0, 0), pad, held, memory).keys, 0u);
}

// The pause screen names the buttons of what was used last: a connected pad
// left alone is not in hand, a pad touched is until a key, a click or the
// mouse moving says the player went back to the desk. A pad resting within
// its dead zones, and a mouse standing still, use nothing.
TEST(PadInHand, WhatWasUsedLastIsWhatThePauseScreenNames) {
    PadState idle;
    idle.leftX = idle.rightY = idle.trigger = kPadDeadZone / 2;
    PadState start;
    start.start = true;
    InputSnapshot key = Mouse(10, 10);
    key.keys = IK_PAUSE;
    InputSnapshot click = Mouse(10, 10);
    click.buttons = 1;
    const struct {
        const char* step;
        InputSnapshot desk;
        std::optional<PadState> pad;
        LastUsed after;
    } steps[] = {
        {"no pad", Mouse(10, 10), std::nullopt, LastUsed::Desk},
        {"a pad left alone", Mouse(10, 10), idle, LastUsed::Desk},
        {"Start pressed", Mouse(10, 10), start, LastUsed::Pad},
        {"the pad let go", Mouse(10, 10), PadState(), LastUsed::Pad},
        {"the pad resting", Mouse(10, 10), idle, LastUsed::Pad},
        {"P pressed", key, idle, LastUsed::Desk},
        {"the left stick pushed", Mouse(10, 10), Left(0.0f, -1.0f), LastUsed::Pad},
        {"a click", click, PadState(), LastUsed::Desk},
        {"the d-pad", Mouse(10, 10),
         [] {
             PadState p;
             p.padUp = true;
             return p;
         }(),
         LastUsed::Pad},
        {"the mouse moved", Mouse(11, 10), PadState(), LastUsed::Desk},
        {"the right stick", Mouse(11, 10), Right(1.0f, 0.0f), LastUsed::Pad},
        {"the pad pulled out", Mouse(11, 10), std::nullopt, LastUsed::Pad},
        {"A pressed", Mouse(11, 10),
         [] {
             PadState p;
             p.confirm = true;
             return p;
         }(),
         LastUsed::Pad},
        {"a key and the trigger at once", key,
         [] {
             PadState p;
             p.trigger = 1.0f;
             return p;
         }(),
         LastUsed::Pad},
        {"a key alone", key, PadState(), LastUsed::Desk},
    };
    LastUsed last = LastUsed::Desk;
    DeskSeen seen;
    for (const auto& s : steps) {
        last = NextLastUsed(last, s.desk, s.pad, seen);
        EXPECT_EQ(last, s.after) << s.step;
    }
}

// Back ends the run only once held for a second by the frame timer, however
// many frames that takes: a brush of the thumb, or a press let go and taken
// up again, starts the count afresh.
TEST(PadButtons, BackQuitsOnlyWhenHeldForASecond) {
    const struct {
        long ms;
        bool back;
        bool quits;
    } frames[] = {
        {1000, false, false}, {1010, true, false}, {1500, true, false},  {2009, true, false},
        {2010, true, true},   {2020, true, true},  {2030, false, false}, {2040, true, false},
        {2500, false, false}, {2600, true, false}, {3599, true, false},  {3600, true, true},
        {90000, true, true},
    };
    PadMemory memory;
    for (const auto& f : frames) {
        SCOPED_TRACE(f.ms);
        PadState pad;
        pad.back = f.back;
        PadScene scene = kShipAt300x200;
        scene.nowMs = f.ms;
        EXPECT_EQ(ApplyPad(Mouse(0, 0), pad, scene, memory).Held(IK_ESC), f.quits);
    }
}

// A look at the ship against the last one: health falling is a hit, health
// running out the destruction; healing, a first look or a ship long gone is
// nothing.
TEST(PadRumble, HitsAndTheDestructionCallForJolts) {
    const ShipSeen unseen;
    auto at = [](float health) { return ShipSeen{true, health}; };
    const struct {
        const char* name;
        // Any loss counts, even 5.0 to 4.99, and a fall to zero gives the destruction jolt in
        // place of the hit. Zero after zero gives nothing, so a destroyed ship jolts once.
        ShipSeen last, now;
        std::optional<Jolt> jolt;
    } cases[] = {
        {"first look of a run", unseen, at(5.0f), std::nullopt},
        {"first look, ship already hurt", unseen, at(2.0f), std::nullopt},
        {"unharmed", at(5.0f), at(5.0f), std::nullopt},
        {"healed", at(3.0f), at(4.0f), std::nullopt},
        {"grazed", at(5.0f), at(4.99f), kHitJolt},
        {"hit", at(5.0f), at(4.0f), kHitJolt},
        {"destroyed", at(1.0f), at(0.0f), kDestroyedJolt},
        {"destroyed from full health", at(5.0f), at(0.0f), kDestroyedJolt},
        {"gone since", at(0.0f), at(0.0f), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because JoltFor writes to its first argument and the table is const.
        ShipSeen last = c.last;
        const std::optional<Jolt> jolt = JoltFor(last, c.now);
        // Stops the test on a mismatch, so that c.jolt is known to hold a value when it is read
        // below.
        ASSERT_EQ(jolt.has_value(), c.jolt.has_value());
        if (jolt) {
            EXPECT_EQ(jolt->strength, c.jolt->strength);
            EXPECT_EQ(jolt->ms, c.jolt->ms);
        }
        // The look is stored even when it calls for no jolt, so that the next one is compared with
        // the newest health.
        EXPECT_EQ(last.health, c.now.health);
        EXPECT_TRUE(last.seen);
    }
    // The destruction is felt longer and harder than a hit.
    EXPECT_GT(kDestroyedJolt.ms, kHitJolt.ms);
    EXPECT_GT(kDestroyedJolt.strength, kHitJolt.strength);
}

}  // namespace
