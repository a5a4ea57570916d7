// The demo file: what the writer leaves, what the reader accepts, and the
// clear refusal of every kind of damaged file.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "demo/demofile.h"
#include "file_watch.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

Demo SampleDemo(int frames) {
    Demo demo;
    demo.header.width = 1024;
    demo.header.height = 768;
    demo.header.seed = 0xDEADBEEF;
    for (int i = 0; i < frames; ++i) {
        DemoFrame f;
        f.delta = i < 3 ? 0.0f : 0.25f * (i % 13);
        f.input.keys = (i * 37u) & kAllInputKeys;
        f.input.mouseX = i * 7 - 3;  // a pointer may report just outside the window
        f.input.mouseY = 767 - i;
        f.input.buttons = i % 8;
        f.input.paused = i % 5 == 2;
        demo.frames.push_back(f);
    }
    return demo;
}

void ExpectSame(const Demo& a, const Demo& b) {
    EXPECT_EQ(a.header.width, b.header.width);
    EXPECT_EQ(a.header.height, b.header.height);
    EXPECT_EQ(a.header.seed, b.header.seed);
    ASSERT_EQ(a.frames.size(), b.frames.size());
    for (size_t i = 0; i < a.frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a.frames[i].delta, b.frames[i].delta);
        EXPECT_EQ(a.frames[i].input, b.frames[i].input);
    }
}

class DemoFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.Ok());
        dir = temp.Path();
    }

    std::string WriteBytes(const std::string& name, const std::vector<unsigned char>& bytes) {
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    qvtest::TempDir temp{"qv_demofile"};
    fs::path dir;
};

TEST_F(DemoFileTest, WrittenFrameByFrameItReadsBackExactly) {
    const Demo demo = SampleDemo(500);
    const std::string path = (dir / "run.qvd").string();
    DemoWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(path, demo.header, error)) << error;
    for (const DemoFrame& f : demo.frames) writer.Add(f);
    // Until the run ends the demo exists only under its working name.
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::exists(path + ".part"));
    ASSERT_TRUE(writer.Finish(error)) << error;
    EXPECT_TRUE(fs::exists(path));
    EXPECT_FALSE(fs::exists(path + ".part"));
    EXPECT_EQ(fs::file_size(path), kDemoHeaderBytes + 500 * kDemoFrameBytes);

    Demo back;
    ASSERT_TRUE(ReadDemo(path, back, error)) << error;
    ExpectSame(demo, back);
    // The writer and the encoder agree byte for byte.
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, EncodeDemo(demo));
}

TEST_F(DemoFileTest, ADemoWithNoFramesIsValid) {
    Demo demo = SampleDemo(0);
    Demo back;
    std::string error;
    const std::vector<unsigned char> bytes = EncodeDemo(demo);
    ASSERT_TRUE(ParseDemo(bytes.data(), bytes.size(), back, error)) << error;
    ExpectSame(demo, back);
}

// Version 2 keeps version 1's frame and marks a paused frame by the top bit
// of its keys word, so a demo without pauses holds the same frames as before.
TEST(DemoFilePause, PausedFrameIsTheTopBitOfItsKeys) {
    Demo demo;
    DemoFrame f;
    f.input.keys = IK_LEFT | IK_PAUSE;
    demo.frames = {f, f};
    demo.frames[1].input.paused = true;
    const std::vector<unsigned char> bytes = EncodeDemo(demo);
    ASSERT_EQ(bytes.size(), kDemoHeaderBytes + 2 * kDemoFrameBytes);
    EXPECT_EQ(bytes[6] | bytes[7] << 8, 2);
    const unsigned char* first = &bytes[kDemoHeaderBytes + 4];
    const unsigned char* second = first + kDemoFrameBytes;
    EXPECT_EQ(first[0] | first[1] << 8, 0x0401);
    EXPECT_EQ(second[0] | second[1] << 8, 0x8401);
}

TEST_F(DemoFileTest, WriterThatCannotCreateItsFileSaysWhere) {
    DemoWriter writer;
    std::string error;
    EXPECT_FALSE(writer.Open((dir / "no/such/dir/run.qvd").string(), DemoHeader(), error));
    EXPECT_NE(error.find("no/such/dir/run.qvd.part"), std::string::npos) << error;
}

// A run that ends before its first frame, finished or sealed, leaves the
// demo that had the name as it was and no .part behind.
TEST_F(DemoFileTest, ARecordingOfNoFramesNeverReplacesTheDemoBefore) {
    const std::vector<unsigned char> earlier = EncodeDemo(SampleDemo(30));
    for (bool sealed : {false, true}) {
        SCOPED_TRACE(sealed ? "sealed" : "finished");
        const std::string path = WriteBytes(sealed ? "s.qvd" : "f.qvd", earlier);
        DemoWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Open(path, SampleDemo(0).header, error)) << error;
        if (sealed) {
            EXPECT_FALSE(writer.Seal());
        } else {
            EXPECT_FALSE(writer.Finish(error));
            EXPECT_EQ(error, kNothingRecorded);
        }
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {}), earlier);
        EXPECT_FALSE(fs::exists(fs::symlink_status(path + ".part")));
    }
}

// A demo takes its name only once it is on disk, finished or sealed: after a
// power cut the name holds the new demo or the old one, never an empty file.
TEST_F(DemoFileTest, ADemoIsOnDiskBeforeItTakesItsName) {
    const Demo demo = SampleDemo(60);
    for (bool sealed : {false, true}) {
        SCOPED_TRACE(sealed ? "sealed" : "finished");
        const std::string path = WriteBytes(sealed ? "s.qvd" : "f.qvd", EncodeDemo(SampleDemo(9)));
        DemoWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Open(path, demo.header, error)) << error;
        for (const DemoFrame& f : demo.frames) writer.Add(f);
        if (sealed)
            EXPECT_TRUE(writer.Seal());
        else
            EXPECT_TRUE(writer.Finish(error)) << error;
        Demo back;
        ASSERT_TRUE(ReadDemo(path, back, error)) << error;
        ExpectSame(demo, back);
    }
    EXPECT_EQ(qvtest::files::UnsyncedRenames(), std::vector<std::string>());
}

// The display lost while the game thread is inside a frame's write that does
// not finish: the demo is not renamed as complete under a write that may
// still land; the .part is refused as unfinished, and when the write lands
// it lands in its own place.
TEST_F(DemoFileTest, SealingWhileAFrameIsBeingWrittenNeverCompletesADemoUnderIt) {
    const Demo demo = SampleDemo(101);
    const std::string path = (dir / "run.qvd").string(), part = path + ".part";
    DemoWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(path, demo.header, error)) << error;
    for (size_t i = 0; i < 100; ++i) writer.Add(demo.frames[i]);
    qvtest::files::StallNextWriteTo(part);
    std::thread game([&] { writer.Add(demo.frames[100]); });
    while (!qvtest::files::Stalled()) std::this_thread::yield();
    const bool named = writer.Seal();
    qvtest::files::Release();
    game.join();
    Demo back;
    if (fs::exists(path)) {
        // Whatever took the name must be whole and exactly what was played.
        ASSERT_TRUE(ReadDemo(path, back, error)) << error;
        ASSERT_GE(back.frames.size(), 1u);
        Demo played = demo;
        played.frames.resize(back.frames.size());
        ExpectSame(played, back);
    }
    EXPECT_FALSE(named);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(ReadDemo(part, back, error));
    EXPECT_NE(error.find("an unfinished recording"), std::string::npos) << error;
    // The late frame is the 101st, after the first hundred, untouched.
    std::ifstream in(part, std::ios::binary);
    std::vector<unsigned char> bytes(std::istreambuf_iterator<char>(in), {});
    const std::vector<unsigned char> whole = EncodeDemo(demo);
    ASSERT_EQ(bytes.size(), whole.size());
    EXPECT_TRUE(std::equal(bytes.begin() + kDemoHeaderBytes, bytes.end(),
                           whole.begin() + kDemoHeaderBytes));
}

// Two recordings of one name at once: the second is refused before its run
// and the first keeps every frame it played; neither takes the other's file
// or reports a demo it does not have. Once the first is done the name is free.
TEST_F(DemoFileTest, TwoWritersOfOneNameNeverTakeEachOthersRun) {
    const Demo first = SampleDemo(70), second = SampleDemo(20);
    const std::string path = (dir / "run.qvd").string();
    DemoWriter a, b;
    std::string error;
    ASSERT_TRUE(a.Open(path, first.header, error)) << error;
    for (size_t i = 0; i < 35; ++i) a.Add(first.frames[i]);
    EXPECT_FALSE(b.Open(path, second.header, error));
    EXPECT_NE(error.find(path + ".part"), std::string::npos) << error;
    EXPECT_NE(error.find("another program is writing it"), std::string::npos) << error;
    EXPECT_FALSE(b.IsOpen());
    for (size_t i = 35; i < first.frames.size(); ++i) a.Add(first.frames[i]);
    ASSERT_TRUE(a.Finish(error)) << error;
    Demo back;
    ASSERT_TRUE(ReadDemo(path, back, error)) << error;
    ExpectSame(first, back);

    ASSERT_TRUE(b.Open(path, second.header, error)) << error;
    for (const DemoFrame& f : second.frames) b.Add(f);
    ASSERT_TRUE(b.Finish(error)) << error;
    ASSERT_TRUE(ReadDemo(path, back, error)) << error;
    ExpectSame(second, back);
}

// A disk that is full, on a small file system of its own.
class FullDisk : public DemoFileTest {
protected:
    void SetUp() override {
        DemoFileTest::SetUp();
        if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                         << "): a full disk is tried as root only";
        mounted = true;
        // Filled page by page to the last byte, then as many pages given
        // back as asked.
        const std::string filler = (dir / "filler").string();
        const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const std::vector<char> page(4096, 'x');
        off_t size = 0;
        for (ssize_t n; (n = ::write(fd, page.data(), page.size())) > 0;) size += n;
        ASSERT_EQ(errno, ENOSPC);
        fillerFd = fd;
        fillerSize = size;
    }
    void TearDown() override {
        if (fillerFd >= 0) close(fillerFd);
        if (mounted) umount2(dir.c_str(), MNT_DETACH);
        DemoFileTest::TearDown();
    }
    void FreePages(int pages) { ASSERT_EQ(ftruncate(fillerFd, fillerSize - pages * 4096), 0); }

    bool mounted = false;
    int fillerFd = -1;
    off_t fillerSize = 0;
};

// Refused before the run, with the cause: no .part is left and what had the
// name stays.
TEST_F(FullDisk, ADemoThatCannotStartIsRefusedBeforeTheRun) {
    DemoWriter writer;
    std::string error;
    const std::string path = (dir / "run.qvd").string();
    EXPECT_FALSE(writer.Open(path, DemoHeader(), error));
    EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << error;
    EXPECT_NE(error.find(path + ".part"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(path + ".part"));
    EXPECT_FALSE(writer.IsOpen());
}

// A disk that fills during the run: said once, when it happens, with the
// cause; the end says what was kept, which plays, and the name is left as
// it was.
TEST_F(FullDisk, ADiskThatFillsMidRunIsSaidOnceAndTheEndSaysWhatWasKept) {
    FreePages(1);
    const std::string path = (dir / "run.qvd").string(), part = path + ".part";
    const Demo demo = SampleDemo(2000);
    DemoWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(path, demo.header, error)) << error;
    int stops = 0;
    for (const DemoFrame& f : demo.frames) stops += writer.Add(f) ? 0 : 1;
    EXPECT_EQ(stops, 1);
    const std::string why = writer.Failure();
    EXPECT_NE(why.find(std::strerror(ENOSPC)), std::string::npos) << why;
    const std::uint32_t kept = writer.Frames();
    ASSERT_GT(kept, 0u);
    ASSERT_LT(kept, demo.frames.size());
    EXPECT_NE(why.find("at frame " + std::to_string(kept + 1)), std::string::npos) << why;
    EXPECT_FALSE(writer.Finish(error));
    EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << error;
    EXPECT_NE(error.find("first " + std::to_string(kept) + " frames are kept in " + part),
              std::string::npos)
        << error;
    EXPECT_FALSE(fs::exists(path));
    Demo back;
    ASSERT_TRUE(ReadDemo(part, back, error)) << error;
    Demo played = demo;
    played.frames.resize(kept);
    ExpectSame(played, back);
}

// A name with a NUL inside is refused, never taken as the shorter name
// before it, whose file stays as it was.
TEST_F(DemoFileTest, ANameWithANulInsideIsRefused) {
    const fs::path notes = dir / "notes.txt";
    std::ofstream(notes) << "precious";
    const std::string named = notes.string() + std::string("\0.qvd", 5);
    const std::string invalid = std::strerror(EINVAL);
    DemoWriter writer;
    std::string error;
    EXPECT_FALSE(DemoWriter::CanWrite(named, error));
    EXPECT_NE(error.find(invalid), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(writer.Open(named, DemoHeader(), error));
    EXPECT_NE(error.find(invalid), std::string::npos) << error;
    Demo demo;
    error.clear();
    EXPECT_FALSE(ReadDemo(named, demo, error));
    EXPECT_NE(error.find(invalid), std::string::npos) << error;
    std::ifstream in(notes);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// At the end of a run the demo takes its name only from nothing, a file or a
// link (the link itself, never what it points to); whatever else took the
// name meanwhile is left alone and the demo stays, whole, in the .part file.
TEST_F(DemoFileTest, TheFinishedDemoReplacesOnlyAFileOrALink) {
    const Demo demo = SampleDemo(40);
    std::ofstream(dir / "kept.txt") << "precious";
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> take;  // what takes the name during the run
        bool replaced;
    };
    const Case cases[] = {
        {"nothing", [](const fs::path&) {}, true},
        {"a file", [](const fs::path& p) { std::ofstream(p) << "old"; }, true},
        {"a link", [](const fs::path& p) { fs::create_symlink(p.parent_path() / "kept.txt", p); },
         true},
        {"a folder", [](const fs::path& p) { fs::create_directories(p / "inside"); }, false},
        {"a named pipe", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, false},
    };
    for (bool sealed : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (sealed ? ", sealed" : ", finished"));
            const fs::path path = dir / (std::string(c.name) + (sealed ? "-s" : "-f") + ".qvd");
            const std::string part = path.string() + ".part";
            DemoWriter writer;
            std::string error;
            ASSERT_TRUE(writer.Open(path.string(), demo.header, error)) << error;
            for (const DemoFrame& f : demo.frames) writer.Add(f);
            c.take(path);
            const fs::file_type was = fs::symlink_status(path).type();
            if (sealed) {
                writer.Seal();
            } else {
                EXPECT_EQ(writer.Finish(error), c.replaced) << error;
                if (!c.replaced) {
                    EXPECT_TRUE(error.find(part) != std::string::npos) << error;
                }
            }
            const std::string kept = c.replaced ? path.string() : part;
            EXPECT_EQ(fs::symlink_status(kept).type(), fs::file_type::regular);
            EXPECT_FALSE(c.replaced && fs::exists(fs::symlink_status(part)));
            if (!c.replaced) {
                EXPECT_EQ(fs::symlink_status(path).type(), was);
            }
            Demo back;
            ASSERT_TRUE(ReadDemo(kept, back, error)) << error;
            ExpectSame(demo, back);
        }
    }
    std::ifstream in(dir / "kept.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
}

struct BadCase {
    const char* name;
    std::function<void(std::vector<unsigned char>&)> spoil;
    const char* fault;  // part of the message
};

void PutU16(std::vector<unsigned char>& b, size_t at, unsigned v) {
    b[at] = v & 0xff;
    b[at + 1] = (v >> 8) & 0xff;
}
void PutU32(std::vector<unsigned char>& b, size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xff;
}
void PutFloat(std::vector<unsigned char>& b, size_t at, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    PutU32(b, at, bits);
}
constexpr size_t kFrame1 = kDemoHeaderBytes;

TEST_F(DemoFileTest, DamagedFilesAreRefusedNamingTheFault) {
    const BadCase cases[] = {
        {"empty", [](auto& b) { b.clear(); }, "empty"},
        {"magic only", [](auto& b) { b.resize(6); }, "truncated header"},
        {"short magic", [](auto& b) { b.resize(3); }, "truncated header"},
        {"half header", [](auto& b) { b.resize(13); }, "truncated header"},
        {"wrong magic", [](auto& b) { b[0] = 'P'; }, "wrong magic"},
        {"a PNG", [](auto& b) { b = {0x89, 'P', 'N', 'G', 13, 10, 26, 10}; }, "wrong magic"},
        {"newer version", [](auto& b) { PutU16(b, 6, 3); }, "version 3"},
        {"older version, before the pause", [](auto& b) { PutU16(b, 6, 1); },
         "version 1 is from an older Quorvane"},
        {"version 0", [](auto& b) { PutU16(b, 6, 0); }, "version 0"},
        {"no width", [](auto& b) { PutU16(b, 8, 0); }, "screen size 0x768"},
        {"tiny height", [](auto& b) { PutU16(b, 10, 10); }, "screen size 1024x10"},
        {"huge width", [](auto& b) { PutU16(b, 8, 65535); }, "screen size 65535x768"},
        {"absurd count", [](auto& b) { PutU32(b, 16, 0xFFFFFFFF); }, "absurd frame count"},
        {"count too big", [](auto& b) { PutU32(b, 16, 11); }, "11 frames announced, 10"},
        {"cut mid-frame", [](auto& b) { b.resize(b.size() - 5); }, "10 frames announced, 9"},
        {"count too small", [](auto& b) { PutU32(b, 16, 9); }, "trailing bytes"},
        {"NaN Delta",
         [](auto& b) { PutFloat(b, kFrame1, std::numeric_limits<float>::quiet_NaN()); },
         "frame 1: Delta"},
        {"infinite Delta",
         [](auto& b) {
             PutFloat(b, kFrame1 + kDemoFrameBytes, std::numeric_limits<float>::infinity());
         },
         "frame 2: Delta"},
        {"negative Delta", [](auto& b) { PutFloat(b, kFrame1, -1.0f); }, "frame 1: Delta"},
        {"huge Delta", [](auto& b) { PutFloat(b, kFrame1, 5000.0f); }, "frame 1: Delta"},
        {"unknown key", [](auto& b) { PutU16(b, kFrame1 + 4, 1u << 12); }, "frame 1: unknown keys"},
        {"unknown key beside the pause", [](auto& b) { PutU16(b, kFrame1 + 4, 0x8000 | 1u << 14); },
         "frame 1: unknown keys"},
        {"unknown button", [](auto& b) { b[kFrame1 + 9 * kDemoFrameBytes + 10] = 8; },
         "frame 10: unknown mouse buttons"},
    };
    const std::vector<unsigned char> good = EncodeDemo(SampleDemo(10));
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> bytes = good;
        c.spoil(bytes);
        Demo demo;
        std::string error;
        EXPECT_FALSE(ParseDemo(bytes.data(), bytes.size(), demo, error));
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
        // The same fault through the file reader.
        std::string fileError;
        EXPECT_FALSE(ReadDemo(WriteBytes("bad.qvd", bytes), demo, fileError));
        EXPECT_EQ(fileError, error);
    }
}

TEST_F(DemoFileTest, MissingOrUnreadableFilesAreRefused) {
    Demo demo;
    std::string error;
    EXPECT_FALSE(ReadDemo((dir / "absent.qvd").string(), demo, error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
    EXPECT_FALSE(ReadDemo(dir.string(), demo, error)) << "a directory is no demo";
    EXPECT_FALSE(error.empty());
}

// Bytes this process has read from files so far.
long long BytesRead() {
    std::ifstream io("/proc/self/io");
    std::string name;
    long long value = 0;
    while (io >> name >> value)
        if (name == "rchar:") return value;
    return -1;
}

// The header is judged before the frames are read: a large file that is no
// demo, or whose header promises something else, costs a header's read.
TEST_F(DemoFileTest, TheHeaderIsCheckedBeforeTheBodyIsRead) {
    const fs::path zeros = dir / "zeros.qvd";
    std::ofstream(zeros).close();
    fs::resize_file(zeros, 100u << 20);
    std::vector<unsigned char> wrongCount = EncodeDemo(SampleDemo(10));
    wrongCount.resize(20u << 20);
    const std::string wrong = WriteBytes("count.qvd", wrongCount);
    for (const std::string& path : {zeros.string(), wrong}) {
        SCOPED_TRACE(path);
        Demo demo;
        std::string error;
        const long long before = BytesRead();
        EXPECT_FALSE(ReadDemo(path, demo, error));
        EXPECT_LT(BytesRead() - before, 1 << 20) << error;
    }
}

// Seeded random damage to a valid demo (flipped bits, changed bytes, cuts,
// insertions) never crashes the reader; whatever it accepts is a demo that
// encodes back to exactly the bytes it read. Run under the sanitizers this
// also shows the reader never reads outside its input.
TEST(DemoFileMutations, ReaderSurvivesThousandsOfDamagedDemos) {
    const std::vector<unsigned char> good = EncodeDemo(SampleDemo(40));
    std::mt19937 rng(20261213);
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        std::vector<unsigned char> bytes = good;
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t at = bytes.empty() ? 0 : rng() % bytes.size();
            switch (rng() % 5) {
                case 0:
                    if (!bytes.empty()) bytes[at] ^= 1u << (rng() % 8);
                    break;
                case 1:
                    if (!bytes.empty()) bytes[at] = static_cast<unsigned char>(rng());
                    break;
                case 2:
                    bytes.resize(at);
                    break;
                case 3:
                    bytes.insert(bytes.begin() + static_cast<long>(at),
                                 static_cast<unsigned char>(rng()));
                    break;
                default:
                    // Header fields are where damage matters most.
                    if (bytes.size() >= kDemoHeaderBytes)
                        bytes[rng() % kDemoHeaderBytes] = static_cast<unsigned char>(rng());
                    break;
            }
        }
        // An exact-size copy, so that the sanitizer sees any read past the end.
        std::unique_ptr<unsigned char[]> exact(new unsigned char[bytes.size()]);
        std::memcpy(exact.get(), bytes.data(), bytes.size());
        Demo demo;
        std::string error;
        if (ParseDemo(exact.get(), bytes.size(), demo, error)) {
            ++accepted;
            ASSERT_EQ(EncodeDemo(demo), bytes) << "round " << round;
        } else {
            ASSERT_FALSE(error.empty()) << "round " << round;
        }
    }
    // Some damage leaves a valid demo (a changed mouse position, say).
    EXPECT_GT(accepted, 0);
}

}  // namespace

namespace {

// Every Delta the frame counter measures, the reader plays: frames long and
// short, a stop of eleven minutes between two of them (a frozen X server, a
// process stopped and continued), each measured as the recorder would.
TEST(DemoDeltaBound, EveryDeltaTheFrameCounterMeasuresIsRead) {
    long now = 0;
    ol::FpsCounter::SetClock([&now] { return now; });
    ol::FpsCounter::Start(kRuleFrameRate);
    Demo demo;
    auto play = [&](int frames, long msPerFrame) {
        for (int i = 0; i < frames; ++i) {
            now += msPerFrame;
            ol::FpsCounter::NewFrameStarted();
            DemoFrame f;
            f.delta = ol::FpsCounter::GetDeltaTime();
            demo.frames.push_back(f);
        }
    };
    play(60, 12);
    now += 660 * 1000;
    play(60, 12);
    play(60, ol::FpsCounter::kStallMilliseconds);
    play(60, ol::FpsCounter::kStallMilliseconds + 1);
    play(60, 12);
    ol::FpsCounter::SetClock({});
    const std::vector<unsigned char> bytes = EncodeDemo(demo);
    Demo read;
    std::string error;
    EXPECT_TRUE(ParseDemo(bytes.data(), bytes.size(), read, error)) << error;
    float largest = 0.0f;
    for (const DemoFrame& f : demo.frames) largest = std::max(largest, f.delta);
    EXPECT_LE(largest, kDemoMaxDelta);
    // The rate measured over ordinary frames after the stop is theirs.
    EXPECT_NEAR(demo.frames.back().delta, kRuleFrameRate * 12 / 1000.0f, 1e-4);
}

}  // namespace
