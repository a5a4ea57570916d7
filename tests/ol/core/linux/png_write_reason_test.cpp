// A failed write names its cause (errno's text from the call that failed), to
// the caller when asked instead of the log, and leaves no partial file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "ol/core/Png.h"
#include "temp_dir.h"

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

// Sets the soft limit on the size of files written (at most the hard one,
// so RLIM_INFINITY lifts it as far as allowed); SIGXFSZ is ignored, so a
// write past it fails with EFBIG instead of killing the process.
void LimitFileSize(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes < limit.rlim_max ? bytes : limit.rlim_max;
    setrlimit(RLIMIT_FSIZE, &limit);
}

// What run writes to standard error, through a pipe, which no file size
// limit touches.
std::string StderrOf(const std::function<void()>& run) {
    int ends[2];
    if (pipe2(ends, O_NONBLOCK) != 0) return "pipe failed";
    std::fflush(stderr);
    const int kept = dup(STDERR_FILENO);
    dup2(ends[1], STDERR_FILENO);
    close(ends[1]);
    run();
    std::fflush(stderr);
    dup2(kept, STDERR_FILENO);
    close(kept);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(ends[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(ends[0]);
    return text;
}

TEST(PngWriteReason, FailedFileCallsNameTheirCause) {
    const qvtest::TempDir temp("qv_pngwrite");
    ASSERT_TRUE(temp.Ok());
    const fs::path dir = temp.Path();
    struct Case {
        const char* name;
        fs::path path;
        ol::Image image;
        const char* reason;
        bool full;  // writes past the file's first byte fail, as on a full disk
    };
    // A small file fails when closed, a large one inside the encoder.
    fs::create_directory(dir / "taken");
    const Case cases[] = {
        {"disk full at close", dir / "small.png", Opaque(8, 8, false), "File too large", true},
        {"disk full while encoding", dir / "large.png", Opaque(300, 300, true), "File too large",
         true},
        {"folder missing", dir / "missing/out.png", Opaque(8, 8, false),
         "No such file or directory", false},
        {"folder in the way", dir / "taken", Opaque(8, 8, false), "Is a directory", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool asked : {true, false}) {
            std::string why;
            bool written = true;
            const std::string log = StderrOf([&] {
                if (c.full) LimitFileSize(1);
                written = ol::WritePng(c.path.string(), c.image, asked ? &why : nullptr);
                LimitFileSize(RLIM_INFINITY);
            });
            EXPECT_FALSE(written);
            if (asked) {
                EXPECT_EQ(why, c.reason);
                EXPECT_EQ(log, "");
            } else {
                EXPECT_NE(log.find(c.reason), std::string::npos) << log;
            }
            // Nothing written is left behind.
            EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(c.path)));
            if (c.full) {
                EXPECT_FALSE(fs::exists(fs::symlink_status(c.path)));
            }
        }
    }
}

}  // namespace
