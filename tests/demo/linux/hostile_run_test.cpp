// quorvane-demo started in a hostile place: a file-size limit, a reader gone
// from its pipe, a demo name it cannot use, a small address space. Each run
// either does its work or says in one line why not, and its status tells which.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "demo/demofile.h"
#include "demo/run_program.h"
#include "window/demo_writer.h"
#include "sanitized_build.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

using demo_run::Contains;
using demo_run::Lines;
using demo_run::Result;
using demo_run::RunDemo;

class HostileRun : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(temp.Ok()); }

    std::string Path(const std::string& name) const { return (temp.Path() / name).string(); }

    std::string Read(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Runs a shell command in the test's folder; its exit status.
    int Shell(const std::string& command) const {
        const int rc = std::system(("cd '" + temp.Path().string() + "' && " + command).c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }

    qvtest::TempDir temp{"qv_hostile"};
};

// A file-size limit (ulimit -f) fails the write with EFBIG, which is handled as
// a full disk: one line, the old demo left, what was kept said; no SIGXFSZ.
TEST_F(HostileRun, AFileSizeLimitIsAFailedWriteNotADeath) {
    const std::vector<unsigned char> old = EncodeDemo(demo_run::ShortDemo(5));
    qvtest::WriteBytes(Path("d.qvd"), old);
    const Result r =
        RunDemo("soak --frames 3000 --seed 1 --headless --demo " + Path("d.qvd"), "ulimit -f 4 &&");
    EXPECT_EQ(r.status, 1) << r.err;
    const std::vector<std::string> lines = Lines(r.err);
    ASSERT_EQ(lines.size(), 2u) << r.err;
    EXPECT_TRUE(Contains(lines[0], "File too large; recording stops here")) << r.err;
    EXPECT_TRUE(Contains(lines[1], "kept in " + Path("d.qvd") + ".part")) << r.err;
    EXPECT_TRUE(Contains(lines[1], Path("d.qvd") + " is left as it was")) << r.err;
    Demo kept;
    std::string error;
    ASSERT_TRUE(ReadDemo(Path("d.qvd"), kept, error)) << error;
    EXPECT_EQ(kept.frames.size(), 5u);
}

// A reader gone from the pipe (| head -c1, | true) takes the summary only:
// the demo was kept, and the status says so.
TEST_F(HostileRun, AReaderGoneFromThePipeIsNoFailureOfTheWork) {
    const int piped = Shell("{ '" + std::string(QV_DEMO_BINARY) +
                            "' soak --frames 300 --seed 3 --headless --demo p.qvd 2>err;"
                            " echo $? >status; } | true");
    EXPECT_EQ(piped, 0);
    EXPECT_EQ(Read(Path("status")), "0\n") << Read(Path("err"));
    EXPECT_EQ(Read(Path("err")), "");
    Demo demo;
    std::string error;
    EXPECT_TRUE(ReadDemo(Path("p.qvd"), demo, error)) << error;
}

// An empty --demo would be the folder's hidden ".part": refused before the
// run, and nothing is left.
TEST_F(HostileRun, AnEmptyDemoNameIsRefusedBeforeTheRun) {
    const Result r = RunDemo("soak --frames 10 --seed 1 --headless --demo ''",
                             "cd '" + temp.Path().string() + "' &&");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_TRUE(Contains(r.err, "--demo needs a file name")) << r.err;
    EXPECT_TRUE(fs::is_empty(temp.Path()));
}

// A folder made at the demo's name during the run: the demo stays in its
// .part, said so, and the status is a failure.
TEST_F(HostileRun, ADemoThatCouldNotBeKeptFailsTheSoak) {
    const std::string demo = Path("s.qvd");
    std::thread mkdirWhenRecording([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(demo + ".part") && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        fs::create_directory(demo);
    });
    // One run, so that no later run's start meets the folder first.
    const Result r = RunDemo("soak --frames 3000 --seed 3 --headless --demo " + demo);
    mkdirWhenRecording.join();
    ASSERT_TRUE(Contains(r.out, "runs 1\n")) << r.out;
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(Contains(r.err, "kept in " + demo + ".part")) << r.err;
    EXPECT_TRUE(fs::is_directory(demo));
}

}  // namespace

namespace {

using qvtest::kSanitized;

// The software rasteriser and the encoder reserve address space for a thread
// per core: render fits the rasteriser to a limit (ulimit -v), and says in one
// line when the limit is too small. (Below some 100 MB the system's loader
// cannot map the program's libraries at all, before any of it runs.)
TEST_F(HostileRun, RenderUnderAnAddressSpaceLimitRunsOrSaysSoInOneLine) {
    if (kSanitized) GTEST_SKIP() << "the sanitizers reserve more address space than any limit";
    qvtest::WriteBytes(Path("a.qvd"), EncodeDemo(demo_run::ShortDemo(20)));
    for (const int mb : {400, 800, 1200, 2000}) {
        SCOPED_TRACE(std::to_string(mb) + " MB");
        const Result r =
            RunDemo("render " + Path("a.qvd") + " " + Path("a.webm"),
                    "ulimit -v " + std::to_string(mb * 1024) + " && env -u LP_NUM_THREADS");
        if (r.status == 0) {
            EXPECT_GE(mb, 800);
            EXPECT_TRUE(Contains(r.out, "video ")) << r.out;
        } else {
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
            EXPECT_TRUE(Contains(r.err, "address-space limit (ulimit -v) of " + std::to_string(mb) +
                                            " MB is too small"))
                << r.err;
        }
    }
}

// At -scale 4 the frames in flight and the encoder's threads take most of the
// space: a limit the window would fit in crashed the driver while it started.
// Each limit either renders, the threads fitted to it, or is said too small
// for that video's size in one line before anything is made.
TEST_F(HostileRun, RenderAtScaleFourUnderAnAddressSpaceLimitRunsOrSaysSoInOneLine) {
    if (kSanitized) GTEST_SKIP() << "the sanitizers reserve more address space than any limit";
    qvtest::WriteBytes(Path("a.qvd"), EncodeDemo(demo_run::ShortDemo(20)));
    const struct {
        int mb;
        const char* kind;
    } cases[] = {{900, ".webm"},  {1000, ".webm"}, {1100, ".webm"}, {1100, ".mp4"},
                 {1400, ".webm"}, {1400, ".mp4"},  {2000, ".webm"}, {2000, ".mp4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mb) + " MB, " + c.kind);
        const std::string video = Path(std::string("a") + c.kind);
        const Result r =
            RunDemo("render " + Path("a.qvd") + " " + video + " -scale 4",
                    "ulimit -v " + std::to_string(c.mb * 1024) + " && env -u LP_NUM_THREADS");
        EXPECT_FALSE(fs::exists(video + ".part"));
        if (c.mb >= 2000) {
            EXPECT_EQ(r.status, 0) << r.err;
        }
        if (r.status == 0) {
            EXPECT_TRUE(Contains(r.out, "video ")) << r.out;
            EXPECT_EQ(r.err, "");
            fs::remove(video);
        } else {
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
            EXPECT_TRUE(Contains(r.err, "address-space limit (ulimit -v) of " +
                                            std::to_string(c.mb) + " MB is too small"))
                << r.err;
            EXPECT_TRUE(Contains(r.err, "a video of 3200x2400")) << r.err;
            EXPECT_FALSE(fs::exists(video));
        }
    }
}

}  // namespace

namespace {

// A name holding a line break is shown with it escaped, so that the one line
// stays one.
TEST(NamesWithALineBreak, AreShownEscapedOnOneLine) {
    qvtest::TempDir temp{"qv_newline"};
    ASSERT_TRUE(temp.Ok());
    const std::string name = (temp.Path() / "a\nb.qvd").string();
    for (const std::string& args : {"play '" + name + "' --headless",
                                    "soak --frames 10 --seed 1 --headless --demo '" +
                                        (temp.Path() / "gone\nfolder/x.qvd").string() + "'"}) {
        SCOPED_TRACE(args);
        const Result r = RunDemo(args);
        EXPECT_EQ(r.status, 1);
        ASSERT_EQ(Lines(r.err).size(), 1u) << r.err;
        EXPECT_TRUE(Contains(r.err, "\\n")) << r.err;
    }
}

}  // namespace
