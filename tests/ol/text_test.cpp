// Font metrics need no screen; printing without one does nothing.
#include <gtest/gtest.h>

#include <string>

#include "ol/TextRenderer.h"

namespace {

// An absolute path: on a machine without this font the tests that load it fail rather than skip.
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class TextMetrics : public ::testing::Test {
protected:
    void SetUp() override {
        // The width of 20 differs from the height of 15 on purpose of the width test below, which
        // compares it with a 15 by 15 load.
        ASSERT_TRUE(font.Load(kFont, 20, 15, ol::Rgba(1.0, 1.0, 1.0, 1.0), 0, true));
    }
    ol::TextRenderer font;
};

TEST_F(TextMetrics, HeightIsTheAscenderTimesTheLines) {
    const int one = font.Height("Kills: 12");
    EXPECT_GE(one, 11);  // DejaVu's ascender is about 0.93 of the size
    EXPECT_LE(one, 16);
    EXPECT_EQ(font.Height(""), one);
    EXPECT_EQ(font.Height("1e+06"), one);  // independent of the characters
    EXPECT_EQ(font.Height("a\nb"), 2 * one);
    // Two newlines make three lines, the last one empty; a count of visible lines would give two.
    EXPECT_EQ(font.Height("a\nb\n"), 3 * one);
}

TEST_F(TextMetrics, WidthAddsAdvancesAndTakesTheWidestLine) {
    EXPECT_EQ(font.Width(""), 0);
    const int a = font.Width("a"), ab = font.Width("ab");
    EXPECT_GT(a, 0);
    EXPECT_GT(ab, a);
    EXPECT_LT(font.Width("iiii"), font.Width("WWWW"));
    EXPECT_EQ(font.Width("ab\na"), ab);
    EXPECT_EQ(font.Width("a\nab"), ab);
    // The slack of 5 is ten times the half pixel that rounding one digit's width to a whole number
    // may cost.
    EXPECT_NEAR(font.Width("0000000000"), 10 * font.Width("0"), 5);
}

TEST_F(TextMetrics, WiderGlyphSizeGivesWiderText) {
    ol::TextRenderer narrow;
    ASSERT_TRUE(narrow.Load(kFont, 15, 15, ol::Rgba(1.0, 1.0, 1.0, 1.0)));
    EXPECT_LT(narrow.Width("Experience: 1234"), font.Width("Experience: 1234"));
    // Both fonts were loaded 15 high, so only the width may change between them.
    EXPECT_EQ(narrow.Height("x"), font.Height("x"));  // same height
}

TEST_F(TextMetrics, NonAsciiTextIsMeasuredWithoutHarm) {
    EXPECT_GT(font.Width("caf\xC3\xA9"), font.Width("caf"));
    EXPECT_GT(font.Width("\xE2\x82\xAC"), 0);  // euro sign
    // The lead byte promises a second one that never comes, so measuring has to stop at the end of
    // the text.
    EXPECT_GE(font.Width("\xC3"), 0);          // a cut sequence
    EXPECT_GE(font.Width("\xFF\xFE"), 0);
}

TEST(TextRenderer, MissingFontFailsWithOneLineAndPrintsNothing) {
    ol::TextRenderer font;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(font.Load("/no/such/font.ttf", 15, 15, ol::Rgba(1.0, 1.0, 1.0, 1.0)));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("ol: ", 0), 0u) << err;
    // This holds for a single line ended by its newline, as any earlier newline would be found
    // first.
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    EXPECT_FALSE(font.IsValid());
    font.Print("Kills: 1", 5, 20);
    font.Print("FPS: 85", 0, 25, 790, 1);
    // With no font loaded the metrics fall to 0, where a loaded font gives even empty text a
    // line's height.
    EXPECT_EQ(font.Height("x"), 0);
    EXPECT_EQ(font.Width("x"), 0);
    font.Destroy(false);
}

TEST(TextRenderer, NotAFontFails) {
    ol::TextRenderer font;
    testing::internal::CaptureStderr();
    // On Linux this path leads to the running test program: a file that exists and can be read, so
    // the refusal must come from its contents.
    EXPECT_FALSE(font.Load("/proc/self/exe", 15, 15, ol::Rgba(1.0, 1.0, 1.0, 1.0)));
    // The text is dropped unchecked, but the call is needed to end the capture, as GoogleTest
    // allows only one at a time.
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(font.IsValid());
}

TEST(TextRenderer, LoadedButNoScreenPrintsNothingAndDestroysCleanly) {
    ol::TextRenderer font;
    ASSERT_TRUE(font.Load(kFont, 15, 15, ol::Rgba(1.0, 1.0, 1.0, 1.0), 12, false));
    font.Print("Refresh Rate: 60", 0, 45, 790, 1);
    font.Destroy(false);
    EXPECT_FALSE(font.IsValid());
    // Loading again after a destroy works, and a second load replaces the first.
    ASSERT_TRUE(font.Load(kFont, 15, 15, ol::Rgba(1.0, 1.0, 1.0, 1.0)));
    // No Destroy comes between the two loads; a height above 20 is out of reach for size 15, so it
    // can only come from this one.
    ASSERT_TRUE(font.Load(kFont, 30, 30, ol::Rgba(1.0, 1.0, 1.0, 1.0)));
    EXPECT_GT(font.Height("x"), 20);
}

}  // namespace
