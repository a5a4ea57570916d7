// quorvane-demo run from the command line without a window: bad demo files
// are refused in one clear line, a soak's demo replays to the soak's world,
// timing ends on its summary line, and the benchmark demo is the heavy scene
// its note promises.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "demo/demofile.h"
#include "demo/run_program.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

using demo_run::Contains;
using demo_run::DigestOf;
using demo_run::Lines;
using demo_run::Result;
using demo_run::RunDemo;

// Drives the built program as a child process and judges it from outside, by exit status, output
// lines and the files it leaves. Each test gets a folder of its own, fills it with demos encoded
// in this process (whole, or with bytes damaged on purpose), then passes a command line to
// RunDemo, whose second argument is shell text put before the program. World digests printed by
// soak, play and time are compared with one another, so no expected digest is stored here. Status
// 1 stands for a refused file or a missing display, 2 for a wrong command line.
class DemoProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test writes to a folder
        // that was never made.
        ASSERT_TRUE(temp.Ok());
        dir = temp.Path();
    }

    std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) {
        const fs::path path = dir / name;
        // The stream is a temporary, closed and flushed at the end of this statement; the child
        // therefore finds the whole file once the path is returned. An existing file of that name
        // is replaced.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    // A short demo of a ship flying right with the button held.
    std::vector<unsigned char> ShortDemo(int frames) {
        return EncodeDemo(demo_run::ShortDemo(frames));
    }

    qvtest::TempDir temp{"qv_demo_prog"};
    fs::path dir;
};

TEST_F(DemoProgram, BadDemoFilesAreRefusedInOneLineNamingFileAndFault) {
    std::vector<unsigned char> wrongVersion = ShortDemo(5);
    // Byte 6 holds the version, which the refusal must quote back as "version 9".
    wrongVersion[6] = 9;
    std::vector<unsigned char> cut = ShortDemo(5);
    // Three bytes short, the file ends inside its last frame while its header still counts 5.
    cut.resize(cut.size() - 3);
    std::vector<unsigned char> huge = ShortDemo(5);
    // Bytes 16 to 19 hold the frame count; all ones must be refused as a count, not taken as a
    // size to read or allocate.
    huge[16] = huge[17] = huge[18] = huge[19] = 0xff;
    // What a recorder killed outright leaves: frames, but no count yet.
    std::vector<unsigned char> unfinished = ShortDemo(5);
    // The count's low byte comes first, so for 5 frames clearing byte 16 alone makes the count 0
    // while the frames stay in the file.
    unfinished[16] = 0;
    // Opening a pipe that has no writer blocks a plain read, so a program that opened it before
    // looking at its type would hang this test.
    const fs::path pipe = dir / "pipe.qvd";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const fs::path zeros = dir / "zeros.qvd";
    std::ofstream(zeros).close();
    // Grown to 100 MiB without writing data. The expected fault is the magic, which the first
    // bytes already settle, whatever the size.
    fs::resize_file(zeros, 100u << 20);
    const struct {
        std::string file;
        const char* fault;
    } cases[] = {
        {(dir / "absent.qvd").string(), "cannot open"},
        {Write("empty.qvd", {}), "empty"},
        {Write("magic.qvd", {'G', 'I', 'F', '8', '9', 'a'}), "wrong magic"},
        {Write("version.qvd", wrongVersion), "version 9"},
        {Write("cut.qvd", cut), "truncated"},
        {Write("huge.qvd", huge), "absurd frame count"},
        {Write("r.qvd.part", unfinished), "an unfinished recording"},
        {pipe.string(), "a named pipe, not a regular file"},
        {dir.string(), "a folder, not a file"},
        {"/dev/zero", "a device, not a regular file"},
        {zeros.string(), "wrong magic"},
    };
    for (const auto& c : cases) {
        // Both commands, with a window and without, must refuse alike: 11 files by 2 commands by 2
        // modes make 44 runs. No display is taken away here, so the file's fault has to come up
        // before any trouble with a window.
        for (const char* command : {"play", "time"}) {
            for (const char* mode : {"", " --headless"}) {
                SCOPED_TRACE(std::string(command) + mode + " " + c.file);
                const Result r = RunDemo(std::string(command) + " " + c.file + mode);
                EXPECT_EQ(r.status, 1);
                const std::vector<std::string> lines = Lines(r.err);
                ASSERT_EQ(lines.size(), 1u) << r.err;
                EXPECT_TRUE(Contains(lines[0], "quorvane-demo: " + c.file + ": ")) << lines[0];
                EXPECT_TRUE(Contains(lines[0], c.fault)) << lines[0];
                EXPECT_EQ(r.out, "");
            }
        }
    }
}

TEST_F(DemoProgram, WithoutADisplayAWindowedReplaySaysSoAndFails) {
    // A good file, so that only the missing display can end the run.
    const std::string file = Write("ok.qvd", ShortDemo(20));
    const Result r = RunDemo("play " + file, "env -u DISPLAY");
    EXPECT_EQ(r.status, 1);
    std::vector<std::string> mine;
    // Libraries may write to stderr too; only lines that start with the program's own prefix are
    // counted.
    for (const std::string& line : Lines(r.err))
        if (line.rfind("quorvane-demo: ", 0) == 0) mine.push_back(line);
    ASSERT_EQ(mine.size(), 1u) << r.err;
    EXPECT_TRUE(Contains(mine[0], file)) << mine[0];
    EXPECT_TRUE(Contains(mine[0], "DISPLAY")) << mine[0];
}

// What stands at a recording's name is judged before anything opens: a
// folder, a pipe, a socket or a device is refused in one line and left as it
// was; nothing, a file or a link is taken (here the missing display then ends
// the run, which leaves them as they were and no .part file).
TEST_F(DemoProgram, RecordingTargetsAreJudgedBeforeTheRun) {
    std::ofstream(dir / "kept.txt") << "precious";
    std::ofstream(dir / "old.qvd") << "old";
    struct Target {
        const char* name;
        std::function<bool(const fs::path&)> make;  // false: cannot be made here
        const char* refusal;                        // nullptr: taken
    };
    // Each maker gets a path where nothing stands yet, inside the test's folder, and returns false
    // if this user can't make its kind of file.
    const Target targets[] = {
        {"nothing", [](const fs::path&) { return true; }, nullptr},
        {"regular file",
         [](const fs::path& p) { return fs::copy_file(p.parent_path() / "old.qvd", p); }, nullptr},
        {"symbolic link",
         [](const fs::path& p) {
             // The link leads to kept.txt, so a recorder that wrote through it would destroy
             // "precious", which the end of the test looks for.
             fs::create_symlink(p.parent_path() / "kept.txt", p);
             return true;
         },
         nullptr},
        {"folder", [](const fs::path& p) { return fs::create_directory(p); },
         "a folder, not a file"},
        {"named pipe", [](const fs::path& p) { return mkfifo(p.c_str(), 0600) == 0; },
         "a named pipe, not a regular file"},
        {"socket",
         [](const fs::path& p) {
             const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un a{};
             a.sun_family = AF_UNIX;
             std::snprintf(a.sun_path, sizeof a.sun_path, "%s", p.c_str());
             // bind creates the socket's name in the file system and close leaves it there, so the
             // target outlives the descriptor.
             const bool made = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
             close(fd);
             return made;
         },
         "a socket, not a regular file"},
        // As /dev/null is, made where the test may: root only.
        {"character device",
         [](const fs::path& p) {
             return getuid() == 0 && mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
         },
         "a device, not a regular file"},
    };
    for (const Target& t : targets) {
        SCOPED_TRACE(t.name);
        // These names hold spaces, as in "run named pipe.qvd", hence the quotes around the target
        // in the command below.
        const fs::path target = dir / (std::string("run ") + t.name + ".qvd");
        if (!t.make(target)) {
            std::printf("(%s: cannot be made by this user; not tried)\n", t.name);
            continue;
        }
        // symlink_status looks at the link itself; a status that followed it would report
        // kept.txt's type and miss a link replaced by a file.
        const fs::file_status before = fs::symlink_status(target);
        const Result r = RunDemo("record '" + target.string() + "'", "env -u DISPLAY");
        EXPECT_EQ(r.status, 1);
        const std::vector<std::string> lines = Lines(r.err);
        ASSERT_EQ(lines.size(), 1u) << r.err;
        EXPECT_EQ(lines[0].rfind("quorvane-demo: ", 0), 0u) << lines[0];
        if (t.refusal != nullptr) {
            // The whole line is compared, so a second fault or a changed ending fails too.
            EXPECT_EQ(lines[0], "quorvane-demo: " + target.string() + ": " + t.refusal +
                                    "; a demo is never written over one");
        } else {
            EXPECT_TRUE(Contains(lines[0], "DISPLAY")) << lines[0];
        }
        EXPECT_EQ(fs::symlink_status(target).type(), before.type());
        // Not following links here means that even a dangling link named .part counts as something
        // left behind.
        EXPECT_FALSE(fs::exists(fs::symlink_status(target.string() + ".part")));
    }
    std::ifstream kept(dir / "kept.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "precious");
}

// A second recording of a name another is recording now is refused before
// its run, in one line; the first's file is left whole to it.
TEST_F(DemoProgram, ASecondRecordingOfANameBeingRecordedIsRefused) {
    const fs::path target = dir / "run.qvd";
    // This writer lives in the test's own process and stays open across the child's run, so the
    // two really compete for one .part file.
    DemoWriter first;
    std::string error;
    ASSERT_TRUE(first.Open(target.string(), DemoHeader(), error)) << error;
    DemoFrame frame;
    for (int i = 0; i < 10; ++i) first.Add(frame);
    const Result r = RunDemo("record '" + target.string() + "'", "env -u DISPLAY");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Lines(r.err),
              std::vector<std::string>{"quorvane-demo: " + target.string() + ": cannot write " +
                                       target.string() + ".part: another program is writing it"});
    // Finishing comes after the refused run: ten frames read back from the final name show that
    // the second recorder neither cut nor replaced the first's .part.
    ASSERT_TRUE(first.Finish(error)) << error;
    Demo kept;
    ASSERT_TRUE(ReadDemo(target.string(), kept, error)) << error;
    EXPECT_EQ(kept.frames.size(), 10u);
}

TEST_F(DemoProgram, WrongCommandLinesShowTheUsage) {
    // a.qvd doesn't exist, yet status 2 is expected rather than 1: the arguments are judged before
    // any file is opened.
    for (const char* args :
         {"", "fly", "play", "soak --frames 10", "soak --frames x --seed 1", "play a.qvd b.qvd",
          "record", "play a.qvd -scale", "play a.qvd -scale 5", "time a.qvd -scale x",
          "record a.qvd -scale 1", "play a.qvd -hi"}) {
        SCOPED_TRACE(args);
        const Result r = RunDemo(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(Contains(r.err, "usage:")) << r.err;
    }
}

TEST_F(DemoProgram, SoakLeavesTheDemoOfItsLastRunWhichReplaysToItsWorld) {
    const std::string demo = (dir / "soak.qvd").string();
    const Result soak = RunDemo("soak --frames 6000 --seed 7 --headless --demo " + demo);
    ASSERT_EQ(soak.status, 0) << soak.err;
    EXPECT_TRUE(Contains(soak.out, "frames 6000\n")) << soak.out;
    EXPECT_TRUE(Contains(soak.out, "runs ")) << soak.out;
    EXPECT_TRUE(Contains(soak.out, "peaks: enemies ")) << soak.out;
    ASSERT_TRUE(fs::exists(demo));
    EXPECT_FALSE(fs::exists(demo + ".part"));

    const Result play = RunDemo("play " + demo + " --headless");
    ASSERT_EQ(play.status, 0) << play.err;
    // Two missing digests would compare equal, so an empty one must fail first.
    ASSERT_FALSE(DigestOf(soak.out).empty());
    EXPECT_EQ(DigestOf(play.out), DigestOf(soak.out));

    // The same seed soaks alike.
    const Result again = RunDemo("soak --frames 6000 --seed 7 --headless --demo " + demo);
    EXPECT_EQ(DigestOf(again.out), DigestOf(soak.out));

    // Without --demo, only a broken rule would leave one: this soak leaves nothing.
    const fs::path quiet = dir / "quiet";
    // The run starts inside an empty folder, where a demo dropped in the working directory would
    // show.
    fs::create_directory(quiet);
    const Result plain =
        RunDemo("soak --frames 6000 --seed 7 --headless", "cd '" + quiet.string() + "' &&");
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(DigestOf(plain.out), DigestOf(soak.out));
    EXPECT_TRUE(fs::is_empty(quiet));
}

TEST_F(DemoProgram, TimingReplaysEveryFrameAndEndsOnItsSummary) {
    const std::string file = Write("t.qvd", ShortDemo(300));
    const Result timed = RunDemo("time " + file + " --headless");
    ASSERT_EQ(timed.status, 0) << timed.err;
    const std::vector<std::string> lines = Lines(timed.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(Contains(timed.out, "frames 300 of 300\n")) << timed.out;
    // The leading newline ties "fps" to the start of a line.
    EXPECT_TRUE(Contains(timed.out, "\nfps ")) << timed.out;
    EXPECT_TRUE(Contains(timed.out, "median ms: think ")) << timed.out;
    // Only the start is fixed, since the measured time that follows differs from run to run.
    EXPECT_EQ(lines.back().rfind("time " + file + ": 300 frames in ", 0), 0u) << lines.back();
    const Result played = RunDemo("play " + file + " --headless");
    EXPECT_EQ(DigestOf(played.out), DigestOf(timed.out));
}

// The peak the "peaks:" line gives for name ("enemies", "shots", ...), or -1.
long PeakOf(const std::string& out, const std::string& name) {
    // In "peaks: enemies 15" the name's leading space is at 6, and 6 + 7 + 2 = 15 is where the
    // number begins; stol stops at the first character after its digits. The first match wins, and
    // " shots " also occurs within " enemy shots ", so asking for "shots" relies on that entry
    // being printed earlier.
    for (const std::string& line : Lines(out)) {
        if (line.rfind("peaks: ", 0) != 0) continue;
        const size_t at = line.find(" " + name + " ");
        if (at == std::string::npos) return -1;
        return std::stol(line.substr(at + name.size() + 2));
    }
    return -1;
}

// bench/README.md names the command that made the demo; the replay must reach
// the particle limit with a crowd of enemies and shots.
TEST_F(DemoProgram, HeavyBenchmarkDemoReachesTheParticleLimitInACrowd) {
    const std::string remade = (dir / "heavy.qvd").string();
    const Result soak = RunDemo("soak --frames 2500 --seed 19 --headless --heavy --demo " + remade);
    ASSERT_EQ(soak.status, 0) << soak.err;
    // A soak keeps the demo of its last run only; a single run means that the demo holds all 2500
    // frames.
    EXPECT_TRUE(Contains(soak.out, "runs 1\n")) << soak.out;
    std::ifstream a(QV_BENCH_DEMO, std::ios::binary), b(remade, std::ios::binary);
    const std::string committed{std::istreambuf_iterator<char>(a), {}};
    const std::string fresh{std::istreambuf_iterator<char>(b), {}};
    // A file that can't be opened reads as empty, so the committed one must have content before
    // equality counts. Comparing inside EXPECT_TRUE keeps the raw bytes out of a failure's
    // message.
    EXPECT_TRUE(!committed.empty() && committed == fresh)
        << "bench/heavy.qvd is not what the command makes";

    const Result timed = RunDemo(std::string("time ") + QV_BENCH_DEMO + " --headless");
    ASSERT_EQ(timed.status, 0) << timed.err;
    EXPECT_TRUE(Contains(timed.out, "frames 2500 of 2500\n")) << timed.out;
    EXPECT_EQ(DigestOf(timed.out), DigestOf(soak.out));
    // The particle peak must match exactly, while the crowd's peaks are floors. PeakOf's -1 for a
    // missing entry fails either kind of check.
    EXPECT_EQ(PeakOf(timed.out, "particles"), 1501) << timed.out;
    EXPECT_GE(PeakOf(timed.out, "enemies"), 15) << timed.out;
    EXPECT_GE(PeakOf(timed.out, "shots"), 20) << timed.out;
    EXPECT_GE(PeakOf(timed.out, "enemy shots"), 8) << timed.out;
}

}  // namespace
