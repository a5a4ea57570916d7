// Full screen on a Wayland desktop: the game under XWayland in weston (its
// headless output, started here), where no X mode can be switched.
#include <X11/Xlib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "ol/core/Png.h"
#include "window/game_process.h"
#include "window/saved_shots.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using qvtest::GameProcess;
using qvtest::kShot;

// weston with a 1280x720 headless output and XWayland, in a runtime folder of
// its own; the X display is the one its log names.
class Weston {
public:
    Weston() {
        if (!folder.Ok()) return;
        runtime = folder.Path().string();
        const std::string log = runtime + "/weston.log";
        pid = fork();
        if (pid == 0) {
            setsid();  // its group holds the shell and XWayland it starts
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            const std::string logArg = "--log=" + log;
            execlp("weston", "weston", "--backend=headless-backend.so", "--xwayland",
                   "--width=1280", "--height=720", "--socket=qv-test", "--idle-time=0",
                   logArg.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid < 0) return;
        const std::regex listening("xserver listening on display (:[0-9]+)");
        qvtest::WaitFor(20.0, [&] {
            std::ifstream in(log);
            std::stringstream text;
            text << in.rdbuf();
            std::smatch m;
            const std::string all = text.str();
            if (std::regex_search(all, m, listening)) display = m[1];
            return !display.empty();
        });
    }
    ~Weston() {
        if (pid > 0) {
            kill(-pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    Weston(const Weston&) = delete;
    Weston& operator=(const Weston&) = delete;

    std::string display;

private:
    qvtest::TempDir folder{"qv_weston"};  // weston's runtime folder
    pid_t pid = -1;
    std::string runtime;
};

double LitShare(const ol::Image& image) {
    size_t lit = 0;
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
        lit += image.rgba[i] > 4 || image.rgba[i + 1] > 4 || image.rgba[i + 2] > 4;
    return image.rgba.empty() ? 0.0 : static_cast<double>(lit) / (image.rgba.size() / 4);
}

TEST(UnderXWayland, FullScreenCoversTheOutputAndTheScreenshotShowsTheView) {
    Weston weston;
    ASSERT_FALSE(weston.display.empty()) << "weston offered no X display";
    GameProcess game;
    game.display = weston.display;
    fs::remove(kShot);
    ASSERT_TRUE(game.Start({"-f"}));
    ASSERT_NE(game.FindWindow(30.0), 0u) << "no window; stderr:\n" << game.Stderr();

    // XWayland's root is the output; the window covers it from its corner.
    Display* x = XOpenDisplay(weston.display.c_str());
    ASSERT_NE(x, nullptr);
    const Window root = DefaultRootWindow(x);
    XWindowAttributes rootSize{};
    XGetWindowAttributes(x, root, &rootSize);
    EXPECT_EQ(rootSize.width, 1280);
    EXPECT_EQ(rootSize.height, 720);
    auto covers = [&] {
        XWindowAttributes a{};
        int atX = -1, atY = -1;
        Window child = 0;
        if (!XGetWindowAttributes(x, game.window, &a)) return false;
        XTranslateCoordinates(x, game.window, root, 0, 0, &atX, &atY, &child);
        return a.width == rootSize.width && a.height == rootSize.height && atX == 0 && atY == 0;
    };
    EXPECT_TRUE(qvtest::WaitFor(5.0, covers)) << game.Stderr();
    XCloseDisplay(x);

    ASSERT_TRUE(game.KeyDown("z"));
    ASSERT_TRUE(qvtest::WaitFor(qvtest::kStartSeconds, [] { return fs::exists(kShot); }))
        << "no screenshot; stderr:\n"
        << game.Stderr();
    // Later frames than the nearly black first ones.
    ASSERT_TRUE(qvtest::ShotSavedAgain(20)) << game.Stderr();
    game.KeyUp("z");
    // Held until the game has seen it and ended.
    ASSERT_TRUE(game.KeyDown("Escape"));
    EXPECT_EQ(game.WaitExit(), 0) << game.Stderr();
    game.KeyUp("Escape");
    EXPECT_EQ(game.Stderr(), "");

    // The view as shown, without the bars: 800x600 scaled to 720 rows.
    ol::Image shot;
    ASSERT_TRUE(ol::ReadPng(kShot.string(), shot));
    EXPECT_EQ(shot.width, 960);
    EXPECT_EQ(shot.height, 720);
    EXPECT_GT(LitShare(shot), 0.9);
}

}  // namespace
