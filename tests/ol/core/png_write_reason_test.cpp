// A failed write names its cause (errno's text from the call that failed), to
// the caller when asked instead of the log, and leaves no partial file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "ol/core/Png.h"

namespace {

namespace fs = std::filesystem;

ol::Image Opaque(int w, int h) {
    ol::Image image;
    image.width = w;
    image.height = h;
    image.rgba.assign(static_cast<size_t>(w) * h * 4, 255);
    return image;
}

TEST(PngWriteReason, FailedFileCallsNameTheirCause) {
    char pattern[] = "/tmp/qv_pngwriteXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    struct Case {
        const char* name;
        fs::path path;
        const char* reason;
    };
    // /dev/full takes the open and fails every write, as a full disk does;
    // the image is large enough to fail inside the encoder, not only at close.
    const Case cases[] = {
        {"disk full", dir / "full.png", "No space left on device"},
        {"folder missing", dir / "missing/out.png", "No such file or directory"},
        {"folder in the way", dir / "taken", "Is a directory"},
    };
    fs::create_directory(dir / "taken");
    const ol::Image image = Opaque(300, 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool asked : {true, false}) {
            if (std::string(c.name) == "disk full") fs::create_symlink("/dev/full", c.path);
            std::string why;
            testing::internal::CaptureStderr();
            EXPECT_FALSE(ol::WritePng(c.path.string(), image, asked ? &why : nullptr));
            const std::string log = testing::internal::GetCapturedStderr();
            if (asked) {
                EXPECT_EQ(why, c.reason);
                EXPECT_EQ(log, "");
            } else {
                EXPECT_NE(log.find(c.reason), std::string::npos) << log;
            }
            EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(c.path)));
            if (std::string(c.name) == "disk full")
                EXPECT_FALSE(fs::exists(fs::symlink_status(c.path)));
        }
    }
    fs::remove_all(dir);
}

}  // namespace
