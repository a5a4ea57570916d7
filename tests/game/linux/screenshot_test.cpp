// Where screenshots go: beside the game when its folder takes them, else the
// next folder, said once; failures reported once per cause, never a .part left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "file_watch.h"
#include "ol/core/File.h"
#include "ol/core/Png.h"
#include "shell/screenshot.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class Screenshots : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.Ok());
        root = temp.Path();
    }

    // Places with the given folders only: no lookup of the player's folders.
    ShotPlaces Places(const std::vector<fs::path>& folders) {
        ShotPlaces places;
        for (const fs::path& f : folders) places.folders.push_back(f.string() + "/");
        places.fallbacksAdded = true;
        return places;
    }

    // Saves `times` times; returns the stderr lines written meanwhile. They
    // go through a pipe, which a file size limit set by before() spares.
    std::vector<std::string> Save(
        ShotPlaces& places, int times, bool expectSaved,
        const std::function<void()>& before = [] {}) {
        int pipeEnds[2];
        EXPECT_EQ(pipe2(pipeEnds, O_NONBLOCK), 0);
        std::fflush(stderr);
        const int kept = dup(STDERR_FILENO);
        dup2(pipeEnds[1], STDERR_FILENO);
        close(pipeEnds[1]);
        for (int i = 0; i < times; ++i) {
            before();
            EXPECT_EQ(SaveShot(shot, places), expectSaved) << "save " << i;
            NoFileSizeLimit();
        }
        std::fflush(stderr);
        dup2(kept, STDERR_FILENO);
        close(kept);
        std::string text;
        char buffer[4096];
        ssize_t n;
        while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<size_t>(n));
        close(pipeEnds[0]);
        return Lines(text);
    }

    // Every write past the first byte of a file then fails, as on a full disk
    // ("File too large" rather than ENOSPC).
    static void LimitFileSize() {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit;
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 1;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    static void NoFileSizeLimit() {
        rlimit limit;
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_FSIZE, &limit);
    }

    void ExpectPicture(const fs::path& file) {
        ol::Image image;
        ASSERT_TRUE(ol::ReadPng(file.string(), image)) << file;
        EXPECT_EQ(image.width, 40);
        EXPECT_EQ(image.height, 30);
    }

    void ExpectNoPart(const fs::path& folder) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "sshot.png.part"))) << folder;
    }

    qvtest::TempDir temp{"qv_shots"};
    fs::path root;
    ol::Bitmap shot{40, 30};
};

TEST_F(Screenshots, GoBesideTheGameSilentlyWhenItsFolderTakesThem) {
    fs::create_directory(root / "game");
    fs::create_directory(root / "pictures");
    ShotPlaces places = Places({root / "game", root / "pictures"});
    EXPECT_TRUE(Save(places, 3, true).empty());
    ExpectPicture(root / "game/sshot.png");
    ExpectNoPart(root / "game");
    EXPECT_FALSE(fs::exists(root / "pictures/sshot.png"));
}

TEST_F(Screenshots, MoveOnToTheNextFolderAndSaySoOnce) {
    fs::create_directory(root / "pictures");
    ShotPlaces places = Places({root / "gone", root / "pictures"});
    const std::vector<std::string> lines = Save(places, 4, true);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("quorvane: ", 0), 0u) << lines[0];
    EXPECT_TRUE(Contains(lines[0], (root / "pictures/sshot.png").string())) << lines[0];
    EXPECT_TRUE(Contains(lines[0], "No such file or directory")) << lines[0];
    ExpectPicture(root / "pictures/sshot.png");
    EXPECT_EQ(places.current, 1u);
}

// Each way a save can fail, held for several frames: one line naming the
// reason, no sshot.png and no .part file left behind.
struct FailCase {
    const char* name;
    std::function<void(const fs::path&)> arrange;  // once, on the folder's path
    std::function<void(const fs::path&)> rearm;    // before every save
    const char* reason;
};

TEST_F(Screenshots, AFailureIsReportedOncePerCauseWithItsReason) {
    const FailCase cases[] = {
        {"missing folder", [](const fs::path&) {}, [](const fs::path&) {},
         "No such file or directory"},
        {"plain file for a folder", [](const fs::path& d) { std::ofstream(d) << "x"; },
         [](const fs::path&) {}, "Not a directory"},
        {"disk full", [](const fs::path& d) { fs::create_directory(d); },
         [](const fs::path&) { LimitFileSize(); }, "File too large"},
        {"folder in the file's place",
         [](const fs::path& d) { fs::create_directories(d / "sshot.png/kept"); },
         [](const fs::path&) {}, "Is a directory"},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = root / c.name;
        c.arrange(folder);
        ShotPlaces places = Places({folder});
        const std::vector<std::string> lines = Save(places, 5, false, [&] { c.rearm(folder); });
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(Contains(lines[0], "cannot save a screenshot")) << lines[0];
        EXPECT_TRUE(Contains(lines[0], c.reason)) << lines[0];
        EXPECT_TRUE(Contains(lines[0], folder.string())) << lines[0];
        ExpectNoPart(folder);
        EXPECT_FALSE(fs::is_regular_file(folder / "sshot.png"));
    }
}

TEST_F(Screenshots, ACauseThatComesBackIsNotReportedAgain) {
    const fs::path folder = root / "game";
    ShotPlaces places = Places({folder});
    auto missing = [&] { fs::remove_all(folder); };
    auto full = [&] {
        fs::create_directories(folder);
        LimitFileSize();
    };
    std::vector<std::string> lines;
    for (int round = 0; round < 3; ++round)
        for (const auto& cause : {std::function<void()>(missing), std::function<void()>(full)})
            for (const std::string& line : Save(places, 2, false, cause)) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(Contains(lines[0], "No such file or directory")) << lines[0];
    EXPECT_TRUE(Contains(lines[1], "File too large")) << lines[1];
    ExpectNoPart(folder);

    // Once the folder takes screenshots again, they are saved without a word.
    EXPECT_TRUE(Save(places, 1, true).empty());
    ExpectPicture(folder / "sshot.png");
}

// Whatever a crash or another program left where the partial file goes is
// removed, never opened (a named pipe would block the game) nor followed (a
// link would have its target overwritten): the screenshot is saved as usual.
TEST_F(Screenshots, AStalePartialFileIsReplacedNeverOpenedOrFollowed) {
    struct StaleCase {
        const char* name;
        std::function<void(const fs::path& part, const fs::path& outside)> make;
    };
    const StaleCase cases[] = {
        {"half-written file",
         [](const fs::path& p, const fs::path&) { std::ofstream(p) << "PNG"; }},
        {"named pipe",
         [](const fs::path& p, const fs::path&) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"link to a file", [](const fs::path& p, const fs::path& o) { fs::create_symlink(o, p); }},
        {"link to nowhere",
         [](const fs::path& p, const fs::path& o) { fs::create_symlink(o.string() + ".gone", p); }},
        {"link to the full device",
         [](const fs::path& p, const fs::path&) { fs::create_symlink("/dev/full", p); }},
    };
    for (const StaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = root / c.name, outside = root / (std::string(c.name) + ".kept");
        fs::create_directory(folder);
        std::ofstream(outside) << "precious";
        c.make(folder / "sshot.png.part", outside);
        ShotPlaces places = Places({folder});
        EXPECT_TRUE(Save(places, 2, true).empty());
        ExpectPicture(folder / "sshot.png");
        ExpectNoPart(folder);
        std::ifstream kept(outside);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "precious");
        EXPECT_FALSE(fs::exists(outside.string() + ".gone"));
    }
}

// A folder whose name holds a NUL is not the shorter name before it: the
// file there is left alone and the next folder takes the screenshot, said
// with the reason.
TEST_F(Screenshots, AFolderNameWithANulIsPassedOverWithItsReason) {
    std::ofstream(root / "notes.txt") << "precious";
    fs::create_directory(root / "pictures");
    ShotPlaces places;
    places.folders = {(root / "notes.txt").string() + "\0/"s, (root / "pictures").string() + "/"};
    places.fallbacksAdded = true;
    const std::vector<std::string> lines = Save(places, 2, true);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(Contains(lines[0], "pictures/sshot.png")) << lines[0];
    EXPECT_TRUE(Contains(lines[0], std::strerror(EINVAL))) << lines[0];
    std::ifstream kept(root / "notes.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "precious");
    ExpectPicture(root / "pictures/sshot.png");
}

// Two games pressing Z in one folder: one still writing its sshot.png.part
// keeps it; the other's screenshot goes to the next folder, said with the
// reason, and both end up whole.
TEST_F(Screenshots, AnotherGamesScreenshotBeingWrittenIsLeftToIt) {
    fs::create_directory(root / "game");
    fs::create_directory(root / "home");
    const fs::path part = root / "game/sshot.png.part";
    std::string why;
    const int other = ol::CreateNewFile(part.string(), why);
    ASSERT_GE(other, 0) << why;
    ASSERT_EQ(::write(other, "PNG", 3), 3);
    ShotPlaces places = Places({root / "game", root / "home"});
    const std::vector<std::string> lines = Save(places, 1, true);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(Contains(lines[0], (root / "home/sshot.png").string())) << lines[0];
    EXPECT_TRUE(Contains(lines[0], ol::kBeingWritten)) << lines[0];
    ExpectPicture(root / "home/sshot.png");
    std::ifstream in(part);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "PNG");
    EXPECT_FALSE(fs::exists(root / "game/sshot.png"));
    close(other);
}

// A screenshot takes its name only once it is on disk: after a power cut
// sshot.png holds the new picture or the old one, never an empty file.
TEST_F(Screenshots, AreOnDiskBeforeTheyTakeTheirName) {
    fs::create_directory(root / "game");
    ShotPlaces places = Places({root / "game"});
    EXPECT_TRUE(Save(places, 2, true).empty());
    ExpectPicture(root / "game/sshot.png");
    EXPECT_EQ(qvtest::files::UnsyncedRenames(), std::vector<std::string>());
}

// A folder where the partial file goes cannot be removed: one line, no
// screenshot, and the folder is left as it was.
TEST_F(Screenshots, AFolderInThePartialFilesPlaceIsReportedOnce) {
    const fs::path folder = root / "game";
    fs::create_directories(folder / "sshot.png.part/inside");
    ShotPlaces places = Places({folder});
    const std::vector<std::string> lines = Save(places, 3, false);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(Contains(lines[0], "cannot save a screenshot")) << lines[0];
    EXPECT_TRUE(fs::is_directory(folder / "sshot.png.part/inside"));
    EXPECT_FALSE(fs::exists(folder / "sshot.png"));
}

// The player's folders come from user-dirs.dirs and $HOME, each as a folder name.
class PlayerFolders : public Screenshots {
protected:
    void SetUp() override {
        Screenshots::SetUp();
        Keep("HOME");
        Keep("XDG_CONFIG_HOME");
        unsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override {
        for (const auto& [name, value] : kept)
            if (value.second)
                setenv(name.c_str(), value.first.c_str(), 1);
            else
                unsetenv(name.c_str());
        Screenshots::TearDown();
    }
    void Keep(const std::string& name) {
        const char* value = std::getenv(name.c_str());
        kept.push_back({name, {value != nullptr ? value : "", value != nullptr}});
    }

    std::vector<std::pair<std::string, std::pair<std::string, bool>>> kept;
};

// The file is read as its format says, never run: names stay exactly as
// written, and anything a shell would have expanded names no folder.
TEST(PicturesFolder, IsReadFromUserDirsAsTheFormatSays) {
    const std::string home = "/home/ann/";
    const std::pair<std::string, std::string> cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/ann/Pictures/"},
        {"XDG_PICTURES_DIR=\"/srv/shots\"", "/srv/shots/"},
        {"XDG_PICTURES_DIR=\"$HOME/My  Pics\"\n", "/home/ann/My  Pics/"},
        {"XDG_PICTURES_DIR=\"$HOME/a\\\"b \\$c \\\\d\"\n", "/home/ann/a\"b $c \\d/"},
        {"XDG_PICTURES_DIR=\"$HOME/Bilder/\"", "/home/ann/Bilder/"},
        {"XDG_PICTURES_DIR=\"$HOME\"\n", "/home/ann/"},
        {"# written by hand\n  XDG_PICTURES_DIR = \"$HOME/Pics\"  # mine\n", "/home/ann/Pics/"},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/P\"\n"
         "XDG_MUSIC_DIR=\"$HOME/Music\"\n",
         "/home/ann/P/"},
        {"XDG_PICTURES_DIR=\"$HOME/old\"\nXDG_PICTURES_DIR=\"$HOME/new\"\n", "/home/ann/new/"},
        {"XDG_PICTURES_DIR=\"$HOME/P\"\r\n", ""},
        {"XDG_PICTURES_DIR=\"\\$HOME/P\"\n", ""},
        {"XDG_PICTURES_DIR=\"/srv/\\$HOME\"\n", "/srv/$HOME/"},
        // Names no folder.
        {"", ""},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", ""},
        {"#XDG_PICTURES_DIR=\"$HOME/Pics\"\n", ""},
        {"XDG_PICTURES_DIR=\"Pictures\"\n", ""},
        {"XDG_PICTURES_DIR=$HOME/Pictures\n", ""},
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\n", ""},
        {"XDG_PICTURES_DIRS=\"/srv\"\n", ""},
        // Shell code, which is never run.
        {"XDG_PICTURES_DIR=\"$(rm -rf ~)\"\n", ""},
        {"XDG_PICTURES_DIR=\"$HOME/$(rm -rf ~)\"\n", ""},
        {"XDG_PICTURES_DIR=\"$HOME/`touch /tmp/owned`\"\n", ""},
        {"XDG_PICTURES_DIR=\"${HOME}/Pics\"\n", ""},
        {"XDG_PICTURES_DIR=\"$HOMEX/Pics\"\n", ""},
        {"XDG_PICTURES_DIR=\"$HOME/Pics\"; rm -rf ~\n", ""},
        {"XDG_PICTURES_DIR=\"$HOME/Pics\" `rm -rf ~`\n", ""},
        {"XDG_PICTURES_DIR=\"$HOME/Pics\"\nXDG_PICTURES_DIR=\"$(id)\"\n", "/home/ann/Pics/"},
        // A control byte: a NUL would make every later call act on the
        // shorter name before it, a file of the player's.
        {"XDG_PICTURES_DIR=\"$HOME/notes.txt\0\"\n"s, ""},
        {"XDG_PICTURES_DIR=\"/etc/passwd\0/x\"\n"s, ""},
        {"XDG_PICTURES_DIR=\"$HOME/notes.txt\\\0\"\n"s, ""},
        {"XDG_PICTURES_DIR=\"$HOME/Pics\"\nXDG_PICTURES_DIR=\"$HOME/a\0\"\n"s, "/home/ann/Pics/"},
        {"XDG_PICTURES_DIR=\"$HOME/a\tb\"\n", ""},
        {"XDG_PICTURES_DIR=\"$HOME/a\x1b[2Jb\"\n", ""},
        {"XDG_PICTURES_DIR=\"$HOME/a\x7f\"\n", ""},
    };
    for (const auto& [text, folder] : cases)
        EXPECT_EQ(PicturesFolderIn(text, home), folder) << text;
    // Without a home folder, only an absolute name stands.
    EXPECT_EQ(PicturesFolderIn("XDG_PICTURES_DIR=\"$HOME/Pics\"\n", ""), "");
    EXPECT_EQ(PicturesFolderIn("XDG_PICTURES_DIR=\"/srv/shots\"\n", ""), "/srv/shots/");
}

// Where the file is looked for, and HOME in every state a player can leave it.
TEST_F(PlayerFolders, ComeFromTheUserDirsFileAndHome) {
    const fs::path home = root / "my home", config = root / "config";
    fs::create_directories(home / ".config");
    fs::create_directories(config);
    std::ofstream(home / ".config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Pics  2\"\n";
    std::ofstream(config / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"/srv/shots\"\n";
    std::ofstream(root / "a file") << "x";
    const std::string h = home.string() + "/";
    struct Case {
        const char* name;
        const char* homeVar;    // nullptr: unset
        const char* configVar;  // nullptr: unset
        std::vector<std::string> folders;
        const char* why;  // in the reason, "" for none
    };
    const std::string rootS = root.string();
    const std::string homeS = home.string(), configS = config.string(),
                      fileS = (root / "a file").string(), goneS = (root / "gone").string(),
                      homeSlash = homeS + "/";
    // clang-format off
    const Case cases[] = {
        {"pictures then home", homeS.c_str(), nullptr, {h + "Pics  2/", h}, ""},
        {"home with a slash", homeSlash.c_str(), nullptr, {h + "Pics  2/", h}, ""},
        {"XDG_CONFIG_HOME", homeS.c_str(), configS.c_str(), {"/srv/shots/", h}, ""},
        {"relative XDG_CONFIG_HOME is passed over", homeS.c_str(), "config",
         {h + "Pics  2/", h}, ""},
        {"no user-dirs.dirs", rootS.c_str(), nullptr, {rootS + "/"}, ""},
        {"HOME unset", nullptr, nullptr, {}, "HOME is not set"},
        {"HOME empty", "", nullptr, {}, "HOME is not set"},
        {"HOME relative", "relative/home", nullptr, {}, "relative/home) is not an absolute"},
        {"HOME a file", fileS.c_str(), nullptr, {}, "a file) is not a folder"},
        {"HOME gone", goneS.c_str(), nullptr, {}, "No such file or directory"},
        {"HOME unset, absolute pictures folder", nullptr, configS.c_str(), {"/srv/shots/"},
         "HOME is not set"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto set = [](const char* name, const char* value) {
            if (value != nullptr)
                setenv(name, value, 1);
            else
                unsetenv(name);
        };
        set("HOME", c.homeVar);
        set("XDG_CONFIG_HOME", c.configVar);
        std::string why;
        EXPECT_EQ(FallbackShotFolders(&why), c.folders);
        if (c.why[0] == '\0')
            EXPECT_EQ(why, "");
        else
            EXPECT_TRUE(Contains(why, c.why)) << why;
    }
}

// With nowhere to go, the line still says why.
TEST_F(PlayerFolders, AScreenshotWithNoHomeSaysWhy) {
    for (const char* homeVar : {static_cast<const char*>(nullptr), "relative/home"}) {
        if (homeVar != nullptr)
            setenv("HOME", homeVar, 1);
        else
            unsetenv("HOME");
        ShotPlaces places;
        places.folders.push_back((root / "unwritable").string() + "/");
        const std::vector<std::string> lines = Save(places, 2, false);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(Contains(lines[0], "No such file or directory")) << lines[0];
        EXPECT_TRUE(Contains(lines[0], "no home folder: HOME ")) << lines[0];
    }
}

TEST_F(PlayerFolders, TheGameFallsBackWhenItsFolderFails) {
    const fs::path home = root / "home";
    fs::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    ShotPlaces places;
    places.folders.push_back((root / "unwritable").string() + "/");
    const std::vector<std::string> lines = Save(places, 3, true);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(Contains(lines[0], (home / "sshot.png").string())) << lines[0];
    ExpectPicture(home / "sshot.png");
}

// A pictures folder that was missing when the game started, not yet made or
// not yet named in user-dirs.dirs, takes the screenshots from the first save
// after it is there; until then they go home, said once.
TEST_F(PlayerFolders, ThePicturesFolderMissingAtStartIsLookedForAgain) {
    const struct {
        const char* name;
        bool namedAtStart;
    } cases[] = {{"named, made later", true}, {"named and made later", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path home = root / c.name;
        fs::create_directories(home / ".config");
        setenv("HOME", home.c_str(), 1);
        const auto name = [&] {
            std::ofstream(home / ".config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Pics\"\n";
        };
        if (c.namedAtStart) name();
        ShotPlaces places;
        places.folders.push_back((root / "unwritable").string() + "/");
        EXPECT_EQ(Save(places, 3, true).size(), 1u);
        ExpectPicture(home / "sshot.png");
        if (!c.namedAtStart) name();
        fs::create_directory(home / "Pics");
        const std::vector<std::string> lines = Save(places, 3, true);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(Contains(lines[0], (home / "Pics/sshot.png").string())) << lines[0];
        ExpectPicture(home / "Pics/sshot.png");
        ExpectNoPart(home / "Pics");
    }
}

TEST(InstalledGame, IsToldByItsFolder) {
    const std::pair<const char*, bool> cases[] = {
        {"/usr/lib/games/quorvane/", true},
        {"/home/ann/.local/lib/games/quorvane/", true},
        {"/opt/q/lib/games/quorvane/", true},
        {"/home/ann/quorvane/build/release/", false},
        {"/usr/lib/games/quorvane-old/", false},
        {"/usr/lib/games/quorvane", false},
        {"lib/games/quorvane/", false},
        {"/", false},
        {"", false},
    };
    for (const auto& [dir, installed] : cases) EXPECT_EQ(IsInstalledFolder(dir), installed) << dir;
}

}  // namespace
