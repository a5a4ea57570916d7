// The kit's file calls act on the name they are given or on nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "ol/core/File.h"
#include "ol/core/Png.h"
#include "ol/core/Util.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class FileCalls : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.Ok()); }

    static std::string Text(const fs::path& file) {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    qvtest::TempDir dir{"qv_file"};
};

// A name with a NUL inside would reach the system as the shorter name before
// it: each call refuses it (EINVAL) and the shorter name's file stays as it is.
TEST_F(FileCalls, ANameWithANulInsideIsRefusedAndTheShorterNameLeftAlone) {
    const fs::path notes = dir / "notes.txt";
    const std::string named = notes.string() + "\0/sshot.png"s;
    ol::Image image;
    image.width = image.height = 2;
    image.rgba.assign(16, 255);
    const std::string invalid = std::strerror(EINVAL);
    struct Case {
        const char* name;
        std::function<bool(std::string& why)> call;  // true when it acted
    };
    const Case cases[] = {
        {"CreateNewFile",
         [&](std::string& why) {
             const int fd = ol::CreateNewFile(named, why);
             if (fd >= 0) close(fd);
             return fd >= 0;
         }},
        {"InputFile::Open",
         [&](std::string& why) {
             ol::InputFile in;
             return in.Open(named, 1 << 20, "a note", why) || in.IsOpen();
         }},
        {"WritePng", [&](std::string& why) { return ol::WritePng(named, image, &why); }},
        {"ReadPng",
         [&](std::string& why) {
             ol::Image back;
             const bool read = ol::ReadPng(named, back);
             why = ol::LastReason();
             return read;
         }},
        {"SetPartialFile",
         [&](std::string& why) {
             ol::SetPartialFile(named);
             ol::RemovePartialFile();
             ol::SetPartialFile("");
             why = invalid;
             return !fs::exists(notes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(notes) << "precious";
        std::string why;
        EXPECT_FALSE(c.call(why));
        EXPECT_NE(why.find(invalid), std::string::npos) << why;
        EXPECT_EQ(Text(notes), "precious");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
    }
}

// A file another writer still has open from CreateNewFile is its own: a
// second writer of the name is refused and the first's file stays whole. Once
// its writer is gone (a crash leaves it so), the name is free again.
TEST_F(FileCalls, AFileBeingWrittenIsNeverTakenOverByAnotherWriter) {
    const std::string part = (dir / "run.qvd.part").string();
    std::string why;
    const int first = ol::CreateNewFile(part, why);
    ASSERT_GE(first, 0) << why;
    ASSERT_EQ(write(first, "first", 5), 5);
    EXPECT_EQ(ol::CreateNewFile(part, why), -1);
    EXPECT_EQ(why, ol::kBeingWritten);
    EXPECT_EQ(Text(part), "first");
    EXPECT_TRUE(ol::StillNamed(first, part.c_str()));
    close(first);
    const int second = ol::CreateNewFile(part, why);
    ASSERT_GE(second, 0) << why;
    EXPECT_EQ(Text(part), "");
    close(second);
}

// What the demo and screenshot writers do, on a name with accents: a new
// file written at its places, cut to length, put on disk and renamed over the
// old file while still open; then it is the one file of that name, whole.
TEST_F(FileCalls, ANameWithAccentsIsWrittenRenamedOverTheOldAndReadBack) {
    const std::string folder = dir.Path().u8string();
    const std::string name = folder + "/\xc3\xa9t\xc3\xa9 \xc3\xb1.qvd", part = name + ".part";
    std::ofstream(fs::u8path(name)) << "the old demo";
    std::string why;
    const int fd = ol::CreateNewFile(part, why);
    ASSERT_GE(fd, 0) << why;
    const unsigned char text[] = "whole!";
    EXPECT_EQ(ol::WriteAt(fd, 8, text, 6), 0);
    EXPECT_EQ(ol::WriteAt(fd, 0, text, 5), 0);
    EXPECT_EQ(ol::SetLength(fd, 5), 0);
    EXPECT_EQ(ol::SyncToDisk(fd), 0);
    EXPECT_TRUE(ol::StillNamed(fd, part.c_str()));
    EXPECT_EQ(ol::RenameOver(part.c_str(), name.c_str()), 0);
    EXPECT_TRUE(ol::StillNamed(fd, name.c_str()));
    EXPECT_FALSE(ol::StillNamed(fd, part.c_str()));
    ol::CloseFile(fd);

    EXPECT_FALSE(ol::Exists(part));
    EXPECT_TRUE(ol::Exists(name));
    ol::InputFile in;
    ASSERT_TRUE(in.Open(name, 1 << 20, "a demo", why)) << why;
    ASSERT_EQ(in.Size(), 5u);
    unsigned char back[5];
    ASSERT_TRUE(in.Read(back, 5, why)) << why;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 5), "whole");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

// What a finished file may not replace, and what the assets' checks see.
TEST_F(FileCalls, AFolderIsNamedAsOneAndNeverReplaced) {
    const std::string folder = dir.Path().u8string(), file = folder + "/a.png";
    std::ofstream(fs::u8path(file)) << "png";
    bool isFolder = false;
    const char* kind = "unset";
    EXPECT_EQ(ol::LookAt(folder, isFolder, kind), 0);
    EXPECT_TRUE(isFolder);
    EXPECT_STREQ(ol::Unreplaceable(folder.c_str()), "a folder, not a file");
    EXPECT_EQ(ol::CanRead(folder, true), 0);
    EXPECT_EQ(ol::LookAt(file, isFolder, kind), 0);
    EXPECT_FALSE(isFolder);
    EXPECT_EQ(kind, nullptr);
    EXPECT_EQ(ol::Unreplaceable(file.c_str()), nullptr);
    EXPECT_EQ(ol::CanRead(file, false), 0);
    EXPECT_EQ(ol::LookAt(folder + "/none.png", isFolder, kind), ENOENT);
    EXPECT_FALSE(ol::Exists(folder + "/none.png"));
    std::string why;
    ol::InputFile in;
    EXPECT_FALSE(in.Open(folder, 1 << 20, "an image", why));
    EXPECT_EQ(why, "a folder, not a file");
    EXPECT_EQ(ol::CreateNewFile(folder, why), -1);
}

}  // namespace
