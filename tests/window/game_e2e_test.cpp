// The real game binary, played through its window on the test's X display.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "demo/demofile.h"
#include "ol/core/Png.h"
#include "window/game_process.h"
#include "window/saved_shots.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using qvtest::Contains;
using qvtest::ExpectNoSanitizerReport;
using qvtest::GameLines;
using qvtest::GameProcess;
using qvtest::kGame;
using qvtest::kShot;

// Chasers reach a ship that never moves within seconds, new ones arrive every
// few seconds, and its burst fades in about seven more: minutes are plenty.
constexpr double kLeftAloneSeconds = 300.0;

const unsigned char* Pixel(const ol::Image& image, int x, int y) {
    return &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
}

// Pixels in a box whose three channels are all at least 200.
int NearWhite(const ol::Image& image, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p = Pixel(image, x, y);
            count += p[0] >= 200 && p[1] >= 200 && p[2] >= 200;
        }
    return count;
}

// Share of the pixels in a box that are not black.
double NonBlack(const ol::Image& image, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p = Pixel(image, x, y);
            count += p[0] > 4 || p[1] > 4 || p[2] > 4;
        }
    return static_cast<double>(count) / ((x1 - x0) * (y1 - y0));
}

// Pixels of the ship's orange body in the 50x50 box about (cx, cy).
int ShipPixels(const ol::Image& image, int cx, int cy) {
    int count = 0;
    for (int y = cy - 25; y < cy + 25; ++y)
        for (int x = cx - 25; x < cx + 25; ++x) {
            const unsigned char* p = Pixel(image, x, y);
            count += p[0] > 120 && p[1] > 70 && p[1] < p[0] && p[2] < 60;
        }
    return count;
}

class GameRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "these tests need an X display (e.g. Xvfb)";
        ASSERT_TRUE(fs::exists(kGame)) << kGame;
    }

    // Starts the game and waits for its window; the pointer rests near the
    // bottom-right corner, clear of the ship and the score lines, and the
    // keyboard goes to the window.
    void Launch(const std::vector<std::string>& args = {}) {
        ASSERT_TRUE(game.Start(args));
        ASSERT_NE(game.FindWindow(), 0u) << "no window; stderr:\n" << game.Stderr();
        const auto size = x.Size(game.window);
        ASSERT_TRUE(game.Point(size.first - 100, size.second - 80));
    }

    // From now on every frame saves the frame shown before it.
    void HoldScreenshotKey() {
        fs::remove(kShot);
        ASSERT_TRUE(game.KeyDown("z"));
    }
    bool WaitForFrames() {
        return qvtest::WaitFor(qvtest::kStartSeconds, [] { return fs::exists(kShot); });
    }

    void ExpectCleanExit() {
        EXPECT_EQ(game.WaitExit(), 0) << "stderr:\n" << game.Stderr();
        EXPECT_TRUE(GameLines(game.Stderr()).empty()) << game.Stderr();
    }

    // Left alone, a run ends only once the ship has been gone for hundreds of
    // frames, so a last saved frame that still shows the ship means the
    // player's request ended it.
    void ExpectEndedWhileTheShipLived(int width, int height) {
        game.KeyUp("z");
        ol::Image image;
        ASSERT_TRUE(ol::ReadPng(kShot.string(), image));
        ASSERT_EQ(image.width, width);
        ASSERT_EQ(image.height, height);
        EXPECT_GE(ShipPixels(image, width / 2, height / 2), 400);
    }

    GameProcess game;
    qvtest::XConnection x;
};

struct ModeCase {
    const char* name;
    std::vector<std::string> args;
    int width, height;  // the view's
    bool fullScreen;    // a window covering the screen, the view scaled into it
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class GameModes : public GameRun, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(GameModes, OpensTheTitledWindowAndQuitsOnEscape) {
    const ModeCase& c = GetParam();
    Launch(c.args);
    EXPECT_EQ(x.Title(game.window), "Quorvane");
    // Both views are 4:3: full screen shows the widest 4:3 box the screen holds.
    std::pair<int, int> window(c.width, c.height), shown(c.width, c.height);
    if (c.fullScreen) {
        window = x.Size(DefaultRootWindow(x.Raw()));
        shown.first = std::min(window.first, window.second * 4 / 3);
        shown.second = shown.first * 3 / 4;
    }
    EXPECT_EQ(x.Size(game.window), window);
    HoldScreenshotKey();
    ASSERT_TRUE(WaitForFrames()) << game.Stderr();
    ASSERT_TRUE(game.KeyDown("Escape"));
    EXPECT_EQ(game.WaitExit(), 0) << "stderr:\n" << game.Stderr();
    ExpectEndedWhileTheShipLived(shown.first, shown.second);
    EXPECT_TRUE(GameLines(game.Stderr()).empty()) << game.Stderr();
}

INSTANTIATE_TEST_SUITE_P(Switches, GameModes,
                         ::testing::Values(ModeCase{"Default", {}, 800, 600, false},
                                           ModeCase{"Hi", {"-hi"}, 1024, 768, false},
                                           ModeCase{"FullScreen", {"-f"}, 800, 600, true},
                                           ModeCase{"Max", {"-max"}, 1024, 768, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameRun, CloseButtonEndsARunningGame) {
    Launch();
    HoldScreenshotKey();
    ASSERT_TRUE(WaitForFrames()) << game.Stderr();
    ASSERT_TRUE(x.SendClose(game.window));
    ExpectCleanExit();
    ExpectEndedWhileTheShipLived(800, 600);
}

TEST_F(GameRun, HoldingZSavesTheShownScreen) {
    Launch();
    HoldScreenshotKey();
    ASSERT_TRUE(WaitForFrames()) << "no " << kShot << "; stderr:\n" << game.Stderr();
    // A few more frames, so the saved picture is a later one than the first.
    ASSERT_TRUE(qvtest::ShotSavedAgain(5)) << game.Stderr();
    game.KeyUp("z");
    ASSERT_TRUE(game.KeyDown("Escape"));
    ExpectCleanExit();

    ol::Image image;
    ASSERT_TRUE(ol::ReadPng(kShot.string(), image));
    ASSERT_EQ(image.width, 800);
    ASSERT_EQ(image.height, 600);

    // The background fills the window: the screen is never cleared, so a
    // region it missed would be black.
    for (int cy = 0; cy < 4; ++cy)
        for (int cx = 0; cx < 4; ++cx)
            EXPECT_GT(NonBlack(image, cx * 200, cy * 150, cx * 200 + 200, cy * 150 + 150), 0.9)
                << "region " << cx << "," << cy;

    // The white score lines in both top corners; the background alone has
    // only the odd bright star there.
    EXPECT_GE(NearWhite(image, 0, 0, 260, 60), 30) << "no score lines top left";
    EXPECT_GE(NearWhite(image, 560, 0, 800, 60), 30) << "no score lines top right";
}

// A demo recorded with Z held replays without a screenshot, watched or
// timed: the player's own picture is never replaced by someone else's run.
TEST_F(GameRun, AReplayedZTakesNoScreenshot) {
    Demo demo;
    std::string error;
    ASSERT_TRUE(ReadDemo(std::string(QV_TEST_DEMOS) + "/played.qvd", demo, error)) << error;
    demo.frames.resize(60);
    for (size_t i = 5; i < demo.frames.size(); ++i) demo.frames[i].input.keys |= IK_Z;
    const qvtest::TempDir dir("qv_replayed_z");
    ASSERT_TRUE(dir.Ok());
    const std::string file = (dir / "z.qvd").string();
    {
        const std::vector<unsigned char> bytes = EncodeDemo(demo);
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    for (const char* command : {"play", "time"}) {
        SCOPED_TRACE(command);
        fs::remove(kShot);
        GameProcess replay;
        ASSERT_TRUE(replay.Start({command, file}, qvtest::kDemo));
        EXPECT_EQ(replay.WaitExit(qvtest::kStartSeconds), 0) << replay.Stderr();
        EXPECT_TRUE(Contains(replay.Stdout(), "frames 60 of 60")) << replay.Stdout();
        EXPECT_FALSE(fs::exists(kShot));
    }
}

// A window given another size shows the whole view in it, and Z saves the
// view as shown: 1.5 times its size, the ship still in the middle.
TEST_F(GameRun, AResizedWindowShowsAndSavesTheWholeView) {
    Launch();
    ASSERT_TRUE(qvtest::Xdo("windowsize " + std::to_string(game.window) + " 1200 900"));
    ASSERT_TRUE(
        qvtest::WaitFor(10.0, [&] { return x.Size(game.window) == std::make_pair(1200, 900); }));
    HoldScreenshotKey();
    ASSERT_TRUE(WaitForFrames()) << "no " << kShot << "; stderr:\n" << game.Stderr();
    ASSERT_TRUE(game.KeyDown("Escape"));
    ExpectCleanExit();
    ExpectEndedWhileTheShipLived(1200, 900);
    ol::Image image;
    ASSERT_TRUE(ol::ReadPng(kShot.string(), image));
    for (int cy = 0; cy < 4; ++cy)
        for (int cx = 0; cx < 4; ++cx)
            EXPECT_GT(NonBlack(image, cx * 300, cy * 225, cx * 300 + 300, cy * 225 + 225), 0.9)
                << "region " << cx << "," << cy;
}

// Firing and flying fill every list; whether the ship is destroyed first (the
// run then ends by itself) or Escape ends it, shutdown must be orderly. Under
// the sanitizer build a leak makes the exit status non-zero.
TEST_F(GameRun, PlayingAWhileThenQuittingIsClean) {
    Launch();
    ASSERT_TRUE(game.ButtonDown(1));
    ASSERT_TRUE(game.KeyDown("d"));
    for (int i = 0; i < 8 && game.Running(); ++i) {
        game.Point(200 + 60 * i, 150 + 40 * i);
        qvtest::Sleep(0.5);
    }
    game.KeyDown("Escape");
    ExpectCleanExit();
    // Notes that need nothing of the player (a driver without swap control) wait for -v.
    EXPECT_EQ(game.Stderr(), "");
}

// With no player at the controls the enemies wear the ship down; once it is
// gone and its last sparks have faded the run ends by itself, as cleanly as
// on Escape. Nothing else can end a run nobody touches.
TEST_F(GameRun, LeftAloneTheShipFallsAndTheRunEndsByItself) {
    Launch();
    EXPECT_EQ(game.WaitExit(kLeftAloneSeconds), 0) << "stderr:\n" << game.Stderr();
    EXPECT_TRUE(GameLines(game.Stderr()).empty()) << game.Stderr();
}

TEST_F(GameRun, WithoutADisplayItSaysSoAndFails) {
    ASSERT_TRUE(game.Start({}, kGame.string(), {"DISPLAY"}));
    EXPECT_EQ(game.WaitExit(), 1);
    ExpectNoSanitizerReport(game.Stderr());
    const std::vector<std::string> lines = GameLines(game.Stderr());
    ASSERT_EQ(lines.size(), 1u) << game.Stderr();
    EXPECT_TRUE(Contains(lines[0], "DISPLAY")) << lines[0];
}

// A copy of the game with some of its data files taken away or spoilt.
class IncompleteCopy : public GameRun {
protected:
    void SetUp() override {
        GameRun::SetUp();
        ASSERT_TRUE(temp.Ok());
        dir = temp.Path();
        fs::copy_file(kGame, dir / "quorvane");
        fs::copy(kGame.parent_path() / "data", dir / "data", fs::copy_options::recursive);
    }
    void TearDown() override { game.Kill(); }

    // Runs the copy and returns the one line the game wrote about it.
    std::string RefusalLine() {
        if (!game.Start({}, (dir / "quorvane").string())) return "";
        EXPECT_EQ(game.WaitExit(), 1) << game.Stderr();
        ExpectNoSanitizerReport(game.Stderr());
        const std::vector<std::string> lines = GameLines(game.Stderr());
        EXPECT_EQ(lines.size(), 1u) << game.Stderr();
        return lines.empty() ? "" : lines[0];
    }

    qvtest::TempDir temp{"qv_game"};
    fs::path dir;
};

TEST_F(IncompleteCopy, RefusesToStartNamingEveryMissingFile) {
    const std::vector<std::string> removed = {"data/weapons/3.png", "data/cursor_a.png",
                                              "data/fonts/fps.ttf"};
    for (const std::string& name : removed) ASSERT_TRUE(fs::remove(dir / name)) << name;
    const std::string line = RefusalLine();
    for (const std::string& name : removed) EXPECT_TRUE(Contains(line, name)) << line;
    EXPECT_FALSE(Contains(line, "data/weapons/4.png")) << "4 is there; only 3 is missing";
}

// The fonts are links to a font package's files: with that package gone, the
// line names the file the link wanted, from where the link lies (the data
// folder is itself reached through a link when installed).
TEST_F(IncompleteCopy, FontLinkToAMissingFileNamesItsTarget) {
    fs::create_directory(dir / "lib");
    fs::rename(dir / "data", dir / "lib/share");
    fs::create_symlink("lib/share", dir / "data");
    const fs::path fonts = dir / "lib/share/fonts";
    fs::remove(fonts / "main.ttf");
    fs::create_symlink("../../../fonts/gone.ttf", fonts / "main.ttf");
    fs::remove(fonts / "fps.ttf");
    fs::create_symlink(dir / "gone-mono.ttf", fonts / "fps.ttf");
    const std::string line = RefusalLine();
    EXPECT_TRUE(Contains(line, "data/fonts/main.ttf (a link to missing " +
                                   (fs::canonical(dir) / "fonts/gone.ttf").string() + ")"))
        << line;
    EXPECT_TRUE(Contains(
        line, "data/fonts/fps.ttf (a link to missing " + (dir / "gone-mono.ttf").string() + ")"))
        << line;
}

// What stands in place of a data file may be anything: each is refused at
// once, named with why on the one line, without reading it whole (a pipe
// would block start-up for ever, a device or a sparse file of gigabytes
// would fill memory).
TEST_F(IncompleteCopy, NonFilesAndHugeFilesInPlaceOfDataAreRefusedAtOnce) {
    struct Case {
        const char* name;
        const char* file;
        void (*make)(const fs::path&);
        const char* reason;  // on the game's line, after the file's name
    };
    const Case cases[] = {
        {"named pipe", "data/cursor_a.png",
         [](const fs::path& p) {
             fs::remove(p);
             ASSERT_EQ(mkfifo(p.c_str(), 0600), 0);
         },
         "unreadable: a named pipe, not a regular file"},
        {"3 GB sparse file", "data/backgrounds/1.png",
         [](const fs::path& p) { fs::resize_file(p, 3ull << 30); },
         "damaged: 3072 MB, over the 64 MB an image may take"},
        {"link to /dev/zero", "data/projectiles/2.png",
         [](const fs::path& p) {
             fs::remove(p);
             fs::create_symlink("/dev/zero", p);
         },
         "unreadable: a device, not a regular file"},
        {"folder", "data/weapons/2_a.png",
         [](const fs::path& p) {
             fs::remove(p);
             fs::create_directory(p);
         },
         "unreadable: a folder, not a file"},
        {"named pipe as a font", "data/fonts/main.ttf",
         [](const fs::path& p) {
             fs::remove(p);
             ASSERT_EQ(mkfifo(p.c_str(), 0600), 0);
         },
         "unreadable: a named pipe, not a regular file"},
    };
    const qvtest::TempDir aside("qv_game_pristine");
    const fs::path pristine = aside / "data";
    fs::copy(dir / "data", pristine, fs::copy_options::recursive);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir / "data");
        fs::copy(pristine, dir / "data", fs::copy_options::recursive);
        c.make(dir / c.file);
        const std::string line = RefusalLine();
        EXPECT_TRUE(Contains(line, std::string(c.file) + " (" + c.reason + ")")) << line;
        EXPECT_EQ(qvtest::Lines(game.Stderr()).size(), 1u) << game.Stderr();
        EXPECT_FALSE(Contains(game.Stderr(), "read error")) << game.Stderr();
        EXPECT_LT(game.maxResidentKb, 512L * 1024) << "half a gigabyte or more spent refusing it";
    }
}

// A data folder that is missing, not a folder, or closed to the player is
// named once with why, instead of a line for every file it should hold.
TEST_F(IncompleteCopy, AnUnusableDataFolderIsNamedOnceWithWhy) {
    const fs::path data = dir / "data", away = dir / "data.away";
    fs::rename(data, away);
    struct Case {
        const char* name;
        void (*make)(const fs::path& data, const fs::path& away);
        const char* reason;
    };
    std::vector<Case> cases = {
        {"missing", [](const fs::path&, const fs::path&) {}, "No such file or directory"},
        {"a file", [](const fs::path& d, const fs::path&) { std::ofstream(d) << "x"; },
         "not a folder"},
    };
    // The superuser reads every folder.
    if (geteuid() != 0)
        cases.push_back({"unreadable",
                         [](const fs::path& d, const fs::path& a) {
                             fs::rename(a, d);
                             fs::permissions(d, fs::perms::none);
                         },
                         "Permission denied"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(data, away);
        const std::string line = RefusalLine();
        EXPECT_TRUE(Contains(line, "data folder " + data.string() + "/")) << line;
        EXPECT_TRUE(Contains(line, c.reason)) << line;
        std::istringstream err(game.Stderr());
        std::string first, second;
        std::getline(err, first);
        EXPECT_FALSE(std::getline(err, second)) << "more than one line:\n" << game.Stderr();
        if (fs::is_directory(data)) fs::permissions(data, fs::perms::owner_all);
        if (!fs::is_directory(data)) fs::remove(data);
    }
    if (!fs::exists(data)) fs::rename(away, data);
}

TEST_F(IncompleteCopy, ADamagedImageIsNamedWithTheDecodersReason) {
    fs::resize_file(dir / "data/projectiles/2.png", 20);
    const std::string line = RefusalLine();
    EXPECT_TRUE(Contains(line, "data/projectiles/2.png (damaged: ")) << line;
    EXPECT_FALSE(Contains(line, "missing")) << line;
}

}  // namespace
