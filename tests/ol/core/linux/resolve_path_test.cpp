// Relative file names lead to the executable's folder, as the kernel names it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ol/core/Util.h"

namespace {

std::string ExeDirFromProc() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
}

class CwdGuard {
public:
    CwdGuard() { saved = std::filesystem::current_path(); }
    ~CwdGuard() { std::filesystem::current_path(saved); }

private:
    std::filesystem::path saved;
};

TEST(ResolvePath, RelativeNamesResolveAgainstTheExecutablesDirectory) {
    CwdGuard guard;
    const std::string dir = ExeDirFromProc();
    EXPECT_EQ(ol::ExecutableDir(), dir);
    std::filesystem::current_path("/");  // the working directory plays no part
    EXPECT_EQ(ol::ResolvePath("data/cursor.png"), dir + "data/cursor.png");
    EXPECT_EQ(ol::ResolvePath("sshot.png"), dir + "sshot.png");
    EXPECT_EQ(ol::ResolvePath("./x/../y.png"), dir + "./x/../y.png");
}

}  // namespace
