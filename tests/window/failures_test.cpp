// Every failure a player can meet at start-up is one line on standard error,
// in the program's own name, naming the cause; the kit's own lines stay out
// of it unless -v asks for them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "demo/demofile.h"
#include "ol/core/Png.h"
#include "window/demo_writer.h"
#include "window/game_process.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using qvtest::Contains;
using qvtest::GameProcess;
using qvtest::kDemo;
using qvtest::kGame;
using qvtest::Lines;

class StartFailures : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.Ok());
        dir = temp.Path();
        // A copy of the game beside a data folder each case makes its own.
        fs::copy_file(kGame, dir / "quorvane");
        qvtest::SkipLeakScanInChildren();
    }

    qvtest::TempDir temp{"qv_failures"};
    fs::path dir;
};

struct Failure {
    const char* name;
    std::function<void(const fs::path& dir)> arrange;
    std::vector<std::string> args;  // the first names the program: "game" or "demo"
    std::vector<std::string> unsetEnv;
    const char* display;            // nullptr: the test's own
    std::vector<std::string> says;  // parts of the one line
    const char* never;              // what the line must not say, or nullptr
};

TEST_F(StartFailures, EachIsOneLineInTheProgramsNameWithItsCause) {
    const fs::path data = dir / "data";
    auto fullData = [](const fs::path& d) {
        fs::copy(kGame.parent_path() / "data", d / "data", fs::copy_options::recursive);
    };
    const std::string cut = (dir / "cut.qvd").string();
    // clang-format off
    const Failure cases[] = {
        {"no display", fullData, {"game"}, {"DISPLAY"}, nullptr,
         {"cannot open the screen", "DISPLAY is not set"}, nullptr},
        // Nothing listens on a display this high: set, but dead.
        {"dead display", fullData, {"game"}, {}, ":987",
         {"cannot open the screen", "':987' cannot be reached"}, "is DISPLAY set"},
        {"missing data folder", [](const fs::path&) {}, {"game"}, {}, nullptr,
         {"data folder " + data.string() + "/", "No such file or directory"}, nullptr},
        {"empty data folder", [&](const fs::path&) { fs::create_directory(data); }, {"game"}, {},
         nullptr, {"data folder " + data.string() + "/ holds none of the game's files"},
         "data/weapons"},
        {"truncated image",
         [&](const fs::path& d) {
             fullData(d);
             fs::resize_file(data / "weapons/1.png", fs::file_size(data / "weapons/1.png") / 2);
         },
         {"game"}, {}, nullptr, {"data/weapons/1.png (damaged: "}, "missing"},
        // A folder that cannot be searched, as a loop of links cannot, even for root.
        {"unreadable weapons folder",
         [&](const fs::path& d) {
             fullData(d);
             fs::remove_all(data / "weapons");
             fs::create_directory_symlink("weapons", data / "weapons");
         },
         {"game"}, {}, nullptr, {"data/weapons/1.png (unreadable: "}, "missing"},
        {"tiny background",
         [&](const fs::path& d) {
             fullData(d);
             ol::Image dot;
             dot.width = dot.height = 1;
             dot.rgba = {10, 20, 30, 255};
             ol::WritePng((data / "backgrounds/1.png").string(), dot);
         },
         {"game"}, {}, nullptr, {"data/backgrounds/1.png (damaged: 1x1 pixels"}, "missing"},
        {"bad demo",
         [&](const fs::path&) {
             Demo demo;
             demo.frames.resize(30);
             std::vector<unsigned char> bytes = EncodeDemo(demo);
             bytes.resize(bytes.size() - 5);
             qvtest::WriteBytes(cut, bytes);
         },
         {"demo", "play", cut}, {}, nullptr, {cut + ": ", "truncated"}, nullptr},
        {"recording onto a folder", [&](const fs::path&) { fs::create_directory(dir / "f.qvd"); },
         {"demo", "record", (dir / "f.qvd").string()}, {}, nullptr,
         {(dir / "f.qvd").string() + ": a folder, not a file"}, nullptr},
    };
    // clang-format on
    for (const Failure& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data);
        c.arrange(dir);
        const bool game = c.args.front() == "game";
        const std::vector<std::string> args(c.args.begin() + 1, c.args.end());
        GameProcess run;
        if (c.display != nullptr) run.display = c.display;
        ASSERT_TRUE(run.Start(args, game ? (dir / "quorvane").string() : kDemo, c.unsetEnv));
        EXPECT_EQ(run.WaitExit(), 1) << run.Stderr();
        const std::vector<std::string> lines = Lines(run.Stderr());
        ASSERT_EQ(lines.size(), 1u) << run.Stderr();
        EXPECT_EQ(lines[0].rfind(game ? "quorvane: " : "quorvane-demo: ", 0), 0u) << lines[0];
        for (const std::string& part : c.says) EXPECT_TRUE(Contains(lines[0], part)) << lines[0];
        if (c.never != nullptr) {
            EXPECT_FALSE(Contains(lines[0], c.never)) << lines[0];
        }
    }
}

// -v lets the kit's own diagnostics through, before the program's line.
TEST_F(StartFailures, TheKitsLinesComeOnlyWithV) {
    fs::copy(kGame.parent_path() / "data", dir / "data", fs::copy_options::recursive);
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "-v" : "quiet");
        GameProcess run;
        run.display = ":987";
        ASSERT_TRUE(run.Start(verbose ? std::vector<std::string>{"-v"} : std::vector<std::string>{},
                              (dir / "quorvane").string()));
        EXPECT_EQ(run.WaitExit(), 1) << run.Stderr();
        const std::vector<std::string> lines = Lines(run.Stderr());
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind("quorvane: ", 0), 0u) << run.Stderr();
        EXPECT_EQ(lines.size() > 1, verbose) << run.Stderr();
        for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].rfind("ol: ", 0), 0u);
    }
}

}  // namespace
