// Windows' device names stand for the device in every folder: the file
// calls never read nor write them as files.
#include <gtest/gtest.h>

#include <string>

#include "ol/core/File.h"
#include "temp_dir.h"

namespace {

TEST(DeviceNames, AreNeitherReadNorWrittenAsFiles) {
    const qvtest::TempDir dir("qv_devices");
    ASSERT_TRUE(dir.Ok());
    for (const std::string& name :
         {std::string("NUL"), dir.Path().u8string() + "/NUL", dir.Path().u8string() + "/CON"}) {
        SCOPED_TRACE(name);
        std::string why;
        ol::InputFile in;
        EXPECT_FALSE(in.Open(name, 1 << 20, "a demo", why));
        EXPECT_FALSE(why.empty());
        why.clear();
        EXPECT_EQ(ol::CreateNewFile(name, why), -1);
        EXPECT_FALSE(why.empty());
    }
    // Where the device opens (NUL always does), it is named as one.
    std::string why;
    ol::InputFile in;
    EXPECT_FALSE(in.Open("NUL", 1 << 20, "a demo", why));
    EXPECT_EQ(why, "a device, not a regular file");
    EXPECT_EQ(ol::CreateNewFile("NUL", why), -1);
    EXPECT_EQ(why, "a device, not a regular file");
    EXPECT_STREQ(ol::Unreplaceable("NUL"), "a device, not a regular file");
}

}  // namespace
