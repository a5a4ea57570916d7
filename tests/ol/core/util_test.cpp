// Number formatting and where relative file names lead.
#include "ol/core/Util.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "ol/core/File.h"
#include "temp_dir.h"

namespace {

TEST(ToString, WritesAsAStreamDoes) {
    EXPECT_EQ(ol::ToString(0), "0");
    EXPECT_EQ(ol::ToString(125L), "125");
    EXPECT_EQ(ol::ToString(-7), "-7");
    EXPECT_EQ(ol::ToString(0.0f), "0");
    EXPECT_EQ(ol::ToString(125.0f), "125");
    EXPECT_EQ(ol::ToString(2.5f), "2.5");
    EXPECT_EQ(ol::ToString(0.1f), "0.1");
    EXPECT_EQ(ol::ToString(3.14159265f), "3.14159");
    EXPECT_EQ(ol::ToString(999999.0f), "999999");
    EXPECT_EQ(ol::ToString(1234567.0f), "1.23457e+06");
    EXPECT_EQ(ol::ToString(1000000.0f), "1e+06");
    EXPECT_EQ(ol::ToString(0.0001f), "0.0001");
    EXPECT_EQ(ol::ToString(0.00001f), "1e-05");
}

TEST(ResolvePath, AbsoluteNamesAreKept) {
    EXPECT_EQ(ol::ResolvePath("/usr/share/fonts/a.ttf"), "/usr/share/fonts/a.ttf");
    EXPECT_EQ(ol::ResolvePath("/"), "/");
}

TEST(Log, OneLinePrefixedWithTheKitsName) {
    testing::internal::CaptureStderr();
    ol::Log("something failed");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ol: something failed\n");
    EXPECT_EQ(ol::LastReason(), "something failed");
}

// A program that words failures itself hides the kit's lines yet can still
// name the cause the kit found.
TEST(Log, HiddenLinesStillKeepTheirReason) {
    ol::SetLogShown(false);
    testing::internal::CaptureStderr();
    ol::Log("cannot read 'x.png': truncated PNG", "truncated PNG");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ol::SetLogShown(true);
    EXPECT_EQ(ol::LastReason(), "truncated PNG");
}

// What an abrupt end removes: the file named while it is written, and
// nothing once it has been cleared (it was renamed, or another now has its name).
TEST(PartialFile, OnlyTheFileNamedNowIsRemoved) {
    namespace fs = std::filesystem;
    const qvtest::TempDir temp("qv_partial");
    ASSERT_TRUE(temp.Ok());
    const fs::path dir = temp.Path();
    const std::string part = (dir / "shot.png.part").string();
    auto make = [&] {
        std::FILE* f = std::fopen(part.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    };

    make();
    ol::SetPartialFile(part);
    ol::RemovePartialFile();
    EXPECT_FALSE(fs::exists(part));

    make();
    ol::SetPartialFile(part);
    ol::SetPartialFile("");
    ol::RemovePartialFile();
    EXPECT_TRUE(fs::exists(part));

    // A name too long to keep is not kept, rather than cut to another file's name.
    ol::SetPartialFile(part);
    ol::SetPartialFile(std::string(PATH_MAX, 'x'));
    ol::RemovePartialFile();
    EXPECT_TRUE(fs::exists(part));
}

// A lost display ends the process from whichever thread noticed, while
// another may be writing a screenshot aside and renaming it, again and again.
// The end must never leave a partial file, whatever moment it comes at.
TEST(PartialFileDeathTest, AnEndFromAnotherThreadNeverLeavesAPartialFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    namespace fs = std::filesystem;
    const qvtest::TempDir temp("qv_partial_end");
    ASSERT_TRUE(temp.Ok());
    const fs::path dir = temp.Path();
    const std::string part = (dir / "shot.png.part").string(), done = (dir / "shot.png").string();
    srand(11);
    for (int run = 0; run < 20; ++run) {
        const int wait = rand() % 3000;
        EXPECT_EXIT(
            {
                std::thread([&] {
                    for (;;) {
                        ol::SetPartialFile(part);
                        if (std::FILE* f = std::fopen(part.c_str(), "w")) {
                            std::fputs("frame", f);
                            std::fclose(f);
                        }
                        ol::RenameOver(part.c_str(), done.c_str());
                        ol::SetPartialFile("");
                    }
                }).detach();
                std::this_thread::sleep_for(std::chrono::microseconds(wait));
                ol::EndPartialFiles();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                _exit(fs::exists(part) ? 2 : 1);
            },
            testing::ExitedWithCode(1), "")
            << "run " << run;
        EXPECT_FALSE(fs::exists(part)) << "run " << run;
    }
}

}  // namespace
