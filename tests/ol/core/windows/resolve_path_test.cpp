// Where relative file names lead on Windows: the executable's folder, in
// UTF-8 with '/' separators; names with a drive or from a root are kept.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "ol/core/Util.h"

namespace {

TEST(ResolvePath, RelativeNamesResolveAgainstTheExecutablesFolder) {
    wchar_t exe[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
    ASSERT_GT(n, 0u);
    const std::string dir = ol::ExecutableDir();
    ASSERT_GE(dir.size(), 3u);
    EXPECT_EQ(dir[1], ':');
    EXPECT_EQ(dir.back(), '/');
    EXPECT_EQ(dir.find('\\'), std::string::npos);
    EXPECT_EQ(ol::ResolvePath("data/cursor.png"), dir + "data/cursor.png");
    EXPECT_EQ(ol::ResolvePath("./x/../y.png"), dir + "./x/../y.png");
}

TEST(ResolvePath, NamesWithADriveOrFromARootAreKept) {
    for (const char* name : {"C:/games/a.png", "D:\\a.ttf", "\\\\server\\share\\b.png", "/c.png"})
        EXPECT_EQ(ol::ResolvePath(name), name);
}

}  // namespace
