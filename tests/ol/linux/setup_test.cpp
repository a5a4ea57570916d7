// Start-up without a display, and drawing while no screen is open.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ol/ol.h"

namespace {

// Both set-up steps refuse cleanly; the child exits 0 only if both said no.
void StartWithDisplay(const char* display) {
    // A null name removes the variable altogether, so a DISPLAY inherited from the user's session
    // cannot reach the set-up calls; any other name replaces the inherited one.
    if (display == nullptr) {
        unsetenv("DISPLAY");
    } else {
        setenv("DISPLAY", display, 1);
    }
    // The second step is tried even after the first has failed, and both results are kept, so a
    // screen that opened regardless would still show in the exit code.
    const bool program = ol::Setup::SetupProgram(7);
    const bool screen = ol::Setup::SetupScreen(800, 600, false, 32, 8, 0);
    // EXPECT_EXIT needs the process to end here, since returning would fail the death test. The ||
    // operators bind before the ?:, so any one of the three being true gives 1.
    std::exit(program || screen || ol::Setup::IsScreenOpen() ? 1 : 0);
}

TEST(SetupDeathTest, NoDisplayReturnsFalseWithAClearMessage) {
    // In this style the child runs the test binary afresh instead of continuing from a fork, so it
    // inherits no threads and no kit state from earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StartWithDisplay(nullptr), ::testing::ExitedWithCode(0),
                "ol: cannot open an X display: DISPLAY is not set");
}

TEST(SetupDeathTest, UnreachableDisplayReturnsFalseNamingIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The environment is changed in the child alone; the parent's DISPLAY stays as it was for the
    // tests that follow.
    EXPECT_EXIT(StartWithDisplay(":987"), ::testing::ExitedWithCode(0),
                "ol: cannot open X display ':987': no server answers there");
}

// Game logic runs in tests without a window and may draw: all of it is a no-op.
TEST(NoScreen, DrawingDoesNothing) {
    ASSERT_FALSE(ol::Setup::IsScreenOpen());
    ol::Canvas::SetPixelWriteMode(0);
    ol::Blenders::Set(1);
    ol::Line({0, 0}, {10, 10}, 2).Draw(ol::Rgba(1.0, 0.0, 0.0, 1.0));
    ol::Circle({5, 5}, 3).Draw(ol::Rgba(1.0, 0.0, 0.0, 1.0));
    ol::Circle({5, 5}, 3).DrawOutline(ol::Rgba(1.0, 0.0, 0.0, 1.0));
    ol::Ellipse({5, 5}, 3, 6).DrawOutline(ol::Rgba(1.0, 0.0, 0.0, 1.0));
    ol::Rect(0, 0, 10, 10, 2, 3).Draw(ol::Rgba(1.0, 0.0, 0.0, 1.0));
    ol::Rect(0, 0, 10, 10, 2).DrawOutline(ol::Rgba(1.0, 0.0, 0.0, 1.0));
    ol::Poly({{0, 0}, {5, 0}, {0, 5}}).Draw(ol::Rgba(1.0, 0.0, 0.0, 1.0));
    ol::Poly({{0, 0}, {5, 0}, {0, 5}}).DrawOutline(ol::Rgba(1.0, 0.0, 0.0, 1.0));
    ol::Bitmap bmp(8, 8);
    bmp.Blit(1, 2);
    bmp.BlitRotated(1, 2, 4, 4, 0.5f, 0.5f);
    bmp.BlitTransformed(1, 2, 30, 30, 4, 4, 0.5f, ol::TintMode(ol::Rgba(1.0, 0.0, 0.0, 1.0)), 0.5f);
    bmp.StartFastBlitting(0.3f);
    bmp.FastBlit(3, 4);
    bmp.FinishFastBlitting();
    // Capture starts only now, so the message found below must come from CopyFromScreen and not
    // from the drawing above.
    testing::internal::CaptureStderr();
    bmp.CopyFromScreen(0, 0);  // nothing to copy: stays black, says so
    EXPECT_NE(testing::internal::GetCapturedStderr().find("ol: "), std::string::npos);
    ol::Blenders::Set(0);
    ol::Canvas::Refresh();
    EXPECT_FALSE(ol::Setup::IsScreenOpen());
}

TEST(NoScreen, SetupScreenBeforeSetupProgramFails) {
    // SetupProgram is called in this file only within the death tests' children, so this process
    // has not run it from here.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ol::Setup::SetupScreen(800, 600));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("ol: "), std::string::npos);
}

TEST(Transforms, NestedShiftsAddAndPopRestores) {
    // The stack of placements is shared by the whole process: a level left over from elsewhere
    // would shift each position expected below.
    ASSERT_EQ(ol::Transforms::Depth(), 0);
    ol::Transforms::PushPlacement();
    ol::Transforms::SetPosition(-100, -50);
    EXPECT_FLOAT_EQ(ol::Transforms::GetPosition().x, -100);
    EXPECT_FLOAT_EQ(ol::Transforms::GetPosition().y, -50);
    ol::Transforms::SetPosition(-30, -20);  // replaces, does not add
    EXPECT_FLOAT_EQ(ol::Transforms::GetPosition().x, -30);
    ol::Transforms::PushPlacement();
    EXPECT_FLOAT_EQ(ol::Transforms::GetPosition().x, -30);  // inherits until set
    ol::Transforms::SetPosition(5, 6);
    // The inner position counts from the outer one: -30 + 5 = -25 across and -20 + 6 = -14 down.
    EXPECT_FLOAT_EQ(ol::Transforms::GetPosition().x, -25);
    EXPECT_FLOAT_EQ(ol::Transforms::GetPosition().y, -14);
    EXPECT_EQ(ol::Transforms::Depth(), 2);
    ol::Transforms::PopPlacement();
    EXPECT_FLOAT_EQ(ol::Transforms::GetPosition().x, -30);
    EXPECT_FLOAT_EQ(ol::Transforms::GetPosition().y, -20);
    ol::Transforms::PopPlacement();
    EXPECT_FLOAT_EQ(ol::Transforms::GetPosition().x, 0);
    EXPECT_FLOAT_EQ(ol::Transforms::GetPosition().y, 0);
    testing::internal::CaptureStderr();
    // The depth must stay at 0 here and not fall to -1.
    ol::Transforms::PopPlacement();  // unmatched: ignored, logged
    EXPECT_NE(testing::internal::GetCapturedStderr().find("ol: "), std::string::npos);
    EXPECT_EQ(ol::Transforms::Depth(), 0);
}

}  // namespace
