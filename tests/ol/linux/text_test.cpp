// Font metrics need no screen; printing without one does nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ol/TextRenderer.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The font must be installed at this very path, or the tests that load it fail at their first
// assertion.
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// GoogleTest builds a new fixture for each test, so each one starts with its own freshly loaded
// font.
class TextMetrics : public ::testing::Test {
protected:
    void SetUp() override {
        // Glyphs are 20 wide and 15 high. A fatal failure in SetUp skips the test's body, so no
        // metric is taken from a font that did not load.
        ASSERT_TRUE(font.Load(kFont, 20, 15, ol::Rgba(1.0, 1.0, 1.0, 1.0), 0, true));
    }
    ol::TextRenderer font;
};

TEST_F(TextMetrics, HeightIsTheAscenderTimesTheLines) {
    const int one = font.Height("Kills: 12");
    // For the height of 15 that makes about 14, and the bounds leave room for rounding either way.
    EXPECT_GE(one, 11);  // DejaVu's ascender is about 0.93 of the size
    EXPECT_LE(one, 16);
    EXPECT_EQ(font.Height(""), one);
    EXPECT_EQ(font.Height("1e+06"), one);  // independent of the characters
    EXPECT_EQ(font.Height("a\nb"), 2 * one);
    // Lines are newlines plus one: a trailing newline opens a third, empty line, just as empty
    // text counts as one.
    EXPECT_EQ(font.Height("a\nb\n"), 3 * one);
}

TEST_F(TextMetrics, WidthAddsAdvancesAndTakesTheWidestLine) {
    EXPECT_EQ(font.Width(""), 0);
    const int a = font.Width("a"), ab = font.Width("ab");
    EXPECT_GT(a, 0);
    EXPECT_GT(ab, a);
    EXPECT_LT(font.Width("iiii"), font.Width("WWWW"));
    // The wide line comes first here and last in the next check, so neither position alone can
    // decide the width.
    EXPECT_EQ(font.Width("ab\na"), ab);
    EXPECT_EQ(font.Width("a\nab"), ab);
    // Width gives whole pixels, so half a pixel of rounding in a single digit grows to 5 over ten
    // of them.
    EXPECT_NEAR(font.Width("0000000000"), 10 * font.Width("0"), 5);
}

TEST_F(TextMetrics, WiderGlyphSizeGivesWiderText) {
    ol::TextRenderer narrow;
    ASSERT_TRUE(narrow.Load(kFont, 15, 15, ol::Rgba(1.0, 1.0, 1.0, 1.0)));
    EXPECT_LT(narrow.Width("Experience: 1234"), font.Width("Experience: 1234"));
    EXPECT_EQ(narrow.Height("x"), font.Height("x"));  // same height
}

TEST_F(TextMetrics, NonAsciiTextIsMeasuredWithoutHarm) {
    // The two bytes are one UTF-8 character, an accented e, which must add some width of its own.
    EXPECT_GT(font.Width("caf\xC3\xA9"), font.Width("caf"));
    EXPECT_GT(font.Width("\xE2\x82\xAC"), 0);  // euro sign
    // For malformed bytes the exact width is left open; it only has to come back and not be
    // negative.
    EXPECT_GE(font.Width("\xC3"), 0);          // a cut sequence
    EXPECT_GE(font.Width("\xFF\xFE"), 0);
}

TEST(TextRenderer, MissingFontFailsWithOneLineAndPrintsNothing) {
    ol::TextRenderer font;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(font.Load("/no/such/font.ttf", 15, 15, ol::Rgba(1.0, 1.0, 1.0, 1.0)));
    const std::string err = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(err.rfind("ol: ", 0), 0u) << err;
    // The first newline being the last character means exactly one line. Empty text would give
    // npos on both sides, but the prefix test above rules it out.
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    EXPECT_FALSE(font.IsValid());
    font.Print("Kills: 1", 5, 20);
    font.Print("FPS: 85", 0, 25, 790, 1);
    EXPECT_EQ(font.Height("x"), 0);
    EXPECT_EQ(font.Width("x"), 0);
    font.Destroy(false);
}

// Whatever stands in place of a font is refused at once, on one line that
// says why; a pipe or device is never read (a pipe would block for ever).
TEST(TextRenderer, AnythingButAFontFailsWithItsReason) {
    const qvtest::TempDir temp("qv_font_test");
    ASSERT_TRUE(temp.Ok());
    const fs::path dir = temp.Path();
    std::ofstream(dir / "text.ttf") << "not a font at all, only some words\n";
    std::ofstream(dir / "empty.ttf");
    {
        // The first 200 bytes are a real font's beginning, so the file looks right at the start
        // while the data that should follow is missing.
        std::ifstream in(kFont, std::ios::binary);
        std::string head(200, '\0');
        in.read(&head[0], static_cast<std::streamsize>(head.size()));
        std::ofstream(dir / "cut.ttf", std::ios::binary) << head;
    }
    ASSERT_EQ(mkfifo((dir / "pipe.ttf").c_str(), 0600), 0);
    // The reason expected is the device's, so the link has to be followed to what it names;
    // reading /dev/zero would never reach an end.
    fs::create_symlink("/dev/zero", dir / "zero.ttf");
    fs::create_directory(dir / "folder.ttf");
    struct Case {
        const char* name;
        const char* reason;
    };
    // Each reason is a fragment looked for within the message, not the whole of it; the damaged
    // and the plain text file share one.
    const Case cases[] = {
        {"missing.ttf", "No such file"},
        {"text.ttf", "font file"},
        {"empty.ttf", "empty file"},
        {"cut.ttf", "font file"},
        {"pipe.ttf", "named pipe"},
        {"zero.ttf", "device"},
        {"folder.ttf", "a folder, not a file"},
    };
    for (const Case& c : cases) {
        // A new renderer for each case keeps one refusal from colouring the next.
        ol::TextRenderer font;
        const std::string path = (dir / c.name).string();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(font.Load(path, 15, 15, ol::Rgba(1.0, 1.0, 1.0, 1.0))) << c.name;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(font.IsValid()) << c.name;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
        EXPECT_NE(err.find("'" + path + "'"), std::string::npos) << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.name << ": " << err;
    }
}

TEST(TextRenderer, LoadedButNoScreenPrintsNothingAndDestroysCleanly) {
    ol::TextRenderer font;
    ASSERT_TRUE(font.Load(kFont, 15, 15, ol::Rgba(1.0, 1.0, 1.0, 1.0), 12, false));
    font.Print("Refresh Rate: 60", 0, 45, 790, 1);
    font.Destroy(false);
    EXPECT_FALSE(font.IsValid());
    // Loading again after a destroy works, and a second load replaces the first.
    ASSERT_TRUE(font.Load(kFont, 15, 15, ol::Rgba(1.0, 1.0, 1.0, 1.0)));
    ASSERT_TRUE(font.Load(kFont, 30, 30, ol::Rgba(1.0, 1.0, 1.0, 1.0)));
    // An ascender of about 0.93 gives some 28 at size 30 but only 14 at size 15, so passing 20
    // shows that the second load is the one in force.
    EXPECT_GT(font.Height("x"), 20);
}

}  // namespace
