// Bitmaps load into memory without a screen; bad files give invalid bitmaps
// and one log line, never a crash.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ol/Bitmap.h"
#include "ol/core/Png.h"
#include "ol/core/Util.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Writes small images with known pixels into a temporary directory, loads them as ol::Bitmap and
// compares the size, the bytes or the validity. The fixture's Write helpers return the full path
// of what they wrote, so their result can go straight into a Bitmap constructor. Failure tests
// capture stderr around a single call and pass it to this function, which counts the lines that
// start with "ol: ", including a last line with no newline. Other output on stderr does not count.
int CountLogLines(const std::string& err) {
    int lines = 0;
    size_t pos = 0;
    while (pos < err.size()) {
        const size_t end = err.find('\n', pos);
        const std::string line =
            err.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        // rfind with position 0 looks only at the start of the line, so the prefix further along
        // in a message is not counted.
        if (line.rfind("ol: ", 0) == 0) ++lines;
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return lines;
}

// GoogleTest builds a new fixture for each test, so each has its own temp object and the tests can
// reuse names such as c.png.
class BitmapLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test writes files
        // without a directory.
        ASSERT_TRUE(temp.Ok());
        dir = temp.Path();
    }

    std::string Path(const std::string& name) const { return (dir / name).string(); }

    // A w x h colour image whose pixel i has colour (i, 2i, 3i) and alpha 200.
    std::string WriteColour(const std::string& name, int w, int h) {
        ol::Image img;
        img.width = w;
        img.height = h;
        // Each channel has its own multiple of i, so swapped channels or pixels show up. Up to 86
        // pixels fit without wrapping, as 3 * 85 = 255; the largest image here has 12.
        for (int i = 0; i < w * h; ++i) {
            img.rgba.push_back(static_cast<unsigned char>(i));
            img.rgba.push_back(static_cast<unsigned char>(2 * i));
            img.rgba.push_back(static_cast<unsigned char>(3 * i));
            img.rgba.push_back(200);
        }
        EXPECT_TRUE(ol::WritePng(Path(name), img));
        return Path(name);
    }

    // A grey image whose pixel i is 255 - 10i.
    std::string WriteGrey(const std::string& name, int w, int h) {
        std::vector<unsigned char> grey;
        // Falls from 255 to 145 over 12 pixels. Beyond 26 pixels the value would drop below 0 and
        // wrap in the cast.
        for (int i = 0; i < w * h; ++i) grey.push_back(static_cast<unsigned char>(255 - 10 * i));
        EXPECT_TRUE(ol::WritePngGrey(Path(name), w, h, grey));
        return Path(name);
    }

    std::string WriteBytes(const std::string& name, const std::string& bytes) {
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before the path is returned.
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }

    std::string ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    qvtest::TempDir temp{"ol_bitmap"};
    fs::path dir;
};

TEST_F(BitmapLoadTest, BadInputsGiveAnInvalidBitmapAndOneLogLine) {
    const std::string colour = WriteColour("c.png", 4, 3);
    const std::string grey = WriteGrey("c_a.png", 4, 3);
    const std::string wrongSize = WriteGrey("small_a.png", 3, 3);
    const std::string whole = ReadBytes(colour);
    const std::string truncated = WriteBytes("cut.png", whole.substr(0, whole.size() / 2));
    // The first 8 bytes of a PNG are its signature, so this file passes for a PNG but holds no
    // image data.
    const std::string headerOnly = WriteBytes("head.png", whole.substr(0, 8));
    const std::string text = WriteBytes("text.png", "this is not an image\n");
    const std::string empty = WriteBytes("empty.png", "");
    const std::string missing = Path("missing.png");

    struct Case {
        const char* what;
        std::string file, alpha;  // alpha empty: the one-file constructor
    };
    // In a pair only one file is bad and the other loads, so a failure can be put down to the file
    // or size the row names.
    const Case cases[] = {
        {"missing file", missing, ""},
        {"missing colour of a pair", missing, grey},
        {"missing alpha file", colour, Path("missing_a.png")},
        {"alpha of another size", colour, wrongSize},
        {"truncated PNG", truncated, ""},
        {"truncated alpha", colour, truncated},
        {"signature only", headerOnly, ""},
        {"not a PNG", text, ""},
        {"not a PNG as alpha", colour, text},
        {"zero-byte file", empty, ""},
        {"zero-byte alpha", colour, empty},
        {"a directory", dir.string(), ""},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        const ol::Bitmap bmp =
            c.alpha.empty() ? ol::Bitmap(c.file, 0) : ol::Bitmap(c.file, c.alpha, 0);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(bmp.IsValid()) << c.what;
        EXPECT_EQ(bmp.Width(), 0) << c.what;
        EXPECT_EQ(bmp.Height(), 0) << c.what;
        EXPECT_TRUE(bmp.Pixels().empty()) << c.what;
        // Exactly one line: a silent failure is as wrong as one reported twice, once by the reader
        // and once by the bitmap.
        EXPECT_EQ(CountLogLines(err), 1) << c.what << ": " << err;
    }
}

TEST_F(BitmapLoadTest, PairTakesColoursFromOneAndAlphaFromTheOthersGrey) {
    const ol::Bitmap bmp(WriteColour("c.png", 4, 3), WriteGrey("c_a.png", 4, 3), 0);
    ASSERT_TRUE(bmp.IsValid());
    EXPECT_EQ(bmp.Width(), 4);
    EXPECT_EQ(bmp.Height(), 3);
    const auto& px = bmp.Pixels();
    ASSERT_EQ(px.size(), 4u * 3 * 4);
    // Pixel 11 must read 11, 22, 33 from the colour file and 255 - 110 = 145 from the grey one.
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(px[i * 4 + 0], i) << i;
        EXPECT_EQ(px[i * 4 + 1], 2 * i) << i;
        EXPECT_EQ(px[i * 4 + 2], 3 * i) << i;
        EXPECT_EQ(px[i * 4 + 3], 255 - 10 * i) << i;  // not the colour file's 200
    }
}

TEST_F(BitmapLoadTest, SingleFileKeepsItsOwnAlpha) {
    const ol::Bitmap bmp(WriteColour("c.png", 5, 2), 0);
    ASSERT_TRUE(bmp.IsValid());
    EXPECT_EQ(bmp.Width(), 5);
    EXPECT_EQ(bmp.Height(), 2);
    // Pixels are four bytes each in RGBA order, so starting at 3 and stepping by 4 visits the
    // alpha bytes alone.
    for (size_t i = 3; i < bmp.Pixels().size(); i += 4) EXPECT_EQ(bmp.Pixels()[i], 200);
    // Byte 18 is the blue of pixel 4, the last of the first row: 3 * 4 = 12.
    EXPECT_EQ(bmp.Pixels()[4 * 4 + 2], 12);
}

TEST_F(BitmapLoadTest, RelativeNamesLoadFromTheExecutablesDirectory) {
    // The process id keeps test runs that happen at the same time out of each other's folder,
    // since the executable's directory is shared.
    const std::string sub = "ol_rel_" + std::to_string(getpid());
    const fs::path where = fs::path(ol::ExecutableDir()) / sub;
    fs::create_directories(where);
    fs::copy_file(WriteColour("c.png", 2, 2), where / "1.png");
    fs::copy_file(WriteGrey("c_a.png", 2, 2), where / "1_a.png");
    const fs::path saved = fs::current_path();
    // The temporary directory has no such subfolder, so the load can succeed only if the name is
    // resolved from the executable's directory and not from the working directory.
    fs::current_path(dir);
    const ol::Bitmap bmp(sub + "/1.png", sub + "/1_a.png", 0);
    // The working directory belongs to the whole process, so it is put back before any check;
    // later tests would otherwise run from this one's directory.
    fs::current_path(saved);
    // The pixels are already in memory, so the files can go before the check, and a failed check
    // leaves nothing behind.
    fs::remove_all(where);
    EXPECT_TRUE(bmp.IsValid());
}

TEST_F(BitmapLoadTest, EmptyBitmapSavesAndDestroyInvalidates) {
    ol::Bitmap bmp(6, 4);
    ASSERT_TRUE(bmp.IsValid());
    ASSERT_EQ(bmp.Pixels().size(), 6u * 4 * 4);
    // A new bitmap starts with all bytes zero, alpha included, so it is fully transparent.
    EXPECT_TRUE(std::all_of(bmp.Pixels().begin(), bmp.Pixels().end(),
                            [](unsigned char v) { return v == 0; }));
    ASSERT_TRUE(bmp.Save(Path("out.png")));
    ol::Image back;
    ASSERT_TRUE(ol::ReadPng(Path("out.png"), back));
    EXPECT_EQ(back.width, 6);
    EXPECT_EQ(back.height, 4);

    bmp.Destroy(false);
    EXPECT_FALSE(bmp.IsValid());
    EXPECT_TRUE(bmp.Pixels().empty());
    testing::internal::CaptureStderr();
    // With its pixels gone the bitmap has nothing to write, so Save must return false and log one
    // line.
    EXPECT_FALSE(bmp.Save(Path("again.png")));
    EXPECT_EQ(CountLogLines(testing::internal::GetCapturedStderr()), 1);
    bmp.Destroy(false);  // twice is harmless

    testing::internal::CaptureStderr();
    const ol::Bitmap none(0, 5);
    // Ends the capture and drops the text: only the invalid result of a zero width is checked
    // here, not the logging.
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(none.IsValid());
}

TEST_F(BitmapLoadTest, SaveToAnUnwritablePlaceFails) {
    ol::Bitmap bmp(2, 2);
    testing::internal::CaptureStderr();
    // None of the parent directories exist, and Save must report that instead of creating them.
    EXPECT_FALSE(bmp.Save(Path("no/such/dir/out.png")));
    EXPECT_EQ(CountLogLines(testing::internal::GetCapturedStderr()), 1);
}

}  // namespace
