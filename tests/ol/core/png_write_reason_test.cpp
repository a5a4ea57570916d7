// A failed write names its cause (errno's text from the call that failed), to
// the caller when asked instead of the log, and leaves no partial file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "ol/core/Png.h"

namespace {

namespace fs = std::filesystem;

// Opaque; noisy pixels do not compress, so the file outgrows stdio's buffer.
ol::Image Opaque(int w, int h, bool noisy) {
    ol::Image image;
    image.width = w;
    image.height = h;
    image.rgba.assign(static_cast<size_t>(w) * h * 4, 255);
    uint32_t state = 12345;
    for (size_t i = 0; noisy && i < image.rgba.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        if (i % 4 != 3) image.rgba[i] = static_cast<unsigned char>(state >> 24);
    }
    return image;
}

TEST(PngWriteReason, FailedFileCallsNameTheirCause) {
    char pattern[] = "/tmp/qv_pngwriteXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    struct Case {
        const char* name;
        fs::path path;
        ol::Image image;
        const char* reason;
        bool full;  // the path is made a link to /dev/full before each write
    };
    // /dev/full takes the open and fails every write, as a full disk does: a
    // small file fails when closed, a large one inside the encoder.
    fs::create_directory(dir / "taken");
    const Case cases[] = {
        {"disk full at close", dir / "small.png", Opaque(8, 8, false), "No space left on device",
         true},
        {"disk full while encoding", dir / "large.png", Opaque(300, 300, true),
         "No space left on device", true},
        {"folder missing", dir / "missing/out.png", Opaque(8, 8, false),
         "No such file or directory", false},
        {"folder in the way", dir / "taken", Opaque(8, 8, false), "Is a directory", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool asked : {true, false}) {
            if (c.full) fs::create_symlink("/dev/full", c.path);
            std::string why;
            testing::internal::CaptureStderr();
            EXPECT_FALSE(ol::WritePng(c.path.string(), c.image, asked ? &why : nullptr));
            const std::string log = testing::internal::GetCapturedStderr();
            if (asked) {
                EXPECT_EQ(why, c.reason);
                EXPECT_EQ(log, "");
            } else {
                EXPECT_NE(log.find(c.reason), std::string::npos) << log;
            }
            // Nothing written is left behind; for the full disk, not even the link.
            EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(c.path)));
            if (c.full) {
                EXPECT_FALSE(fs::exists(fs::symlink_status(c.path)));
            }
        }
    }
    fs::remove_all(dir);
}

}  // namespace
