// The game as a citizen of a desktop, under a real window manager (openbox)
// on an X server of the test's own: the window says who it is, the screen
// saver stays off while a run is played and not while it is paused (the X
// server's and a desktop service's on a private session bus), taps shorter
// than a frame are not lost, and frames are paced where the driver has no
// swap control. Pauses and pacing are judged from the recorded demo frames.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "demo/demofile.h"
#include "ol/core/FpsWindow.h"
#include "window/game_process.h"
#include "window/recorded_so_far.h"
#include "window/own_x_server.h"
#include "temp_dir.h"
#include "world/world.h"

namespace {

namespace fs = std::filesystem;
using qvtest::GameProcess;
using qvtest::kDemo;
using qvtest::WaitFor;

// A helper program of the test's, its standard output read as it goes.
class HelperProcess {
public:
    bool Start(const std::vector<std::string>& argv, const std::string& display = "") {
        char pattern[] = "/tmp/qv_helperXXXXXX";
        const int fd = mkstemp(pattern);
        if (fd < 0) return false;
        outPath = pattern;
        pid = fork();
        if (pid == 0) {
            for (int sig : {SIGINT, SIGQUIT, SIGTERM}) signal(sig, SIG_DFL);
            if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
            dup2(fd, 1);
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) dup2(null, 2);
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        close(fd);
        return pid > 0;
    }
    ~HelperProcess() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (!outPath.empty()) unlink(outPath.c_str());
    }
    std::string Output() const {
        std::ifstream in(outPath);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool WaitForLine(const std::string& start, int nth = 1, double seconds = 30.0) const {
        return WaitFor(seconds, [&] { return Count(start) >= nth; });
    }
    int Count(const std::string& start) const {
        std::istringstream lines(Output());
        std::string line;
        int n = 0;
        while (std::getline(lines, line)) n += line.rfind(start, 0) == 0;
        return n;
    }

private:
    pid_t pid = 0;
    std::string outPath;
};

// How many times the pause changed over the frames.
int PauseChanges(const std::vector<DemoFrame>& frames) {
    int changes = 0;
    for (size_t i = 1; i < frames.size(); ++i)
        changes += frames[i].input.paused != frames[i - 1].input.paused;
    return changes;
}

class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Ok()) << "cannot start Xvfb";
        ASSERT_TRUE(windowManager.Start({"openbox"}, server.display));
        display = XOpenDisplay(server.display.c_str());
        ASSERT_NE(display, nullptr);
        // openbox is up once it names itself on the root window.
        const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
        ASSERT_TRUE(WaitFor(30.0, [&] { return !Cardinals(DefaultRootWindow(display), check).empty(); }))
            << "openbox did not start";
        ASSERT_TRUE(temp.Ok());
        dir = temp.Path();
        demo = (dir / "run.qvd").string();
    }
    void TearDown() override {
        if (display != nullptr) XCloseDisplay(display);
    }

    std::vector<long> Cardinals(Window w, Atom property) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<long> values;
        if (XGetWindowProperty(display, w, property, 0, 1 << 20, False, AnyPropertyType, &type,
                               &format, &count, &after, &data) == Success &&
            data != nullptr && format == 32) {
            const long* longs = reinterpret_cast<const long*>(data);
            values.assign(longs, longs + count);
        }
        if (data != nullptr) XFree(data);
        return values;
    }
    std::string Text(Window w, const char* property) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::string text;
        if (XGetWindowProperty(display, w, XInternAtom(display, property, False), 0, 1 << 16,
                               False, AnyPropertyType, &type, &format, &count, &after,
                               &data) == Success &&
            data != nullptr && format == 8)
            text.assign(reinterpret_cast<const char*>(data), count);
        if (data != nullptr) XFree(data);
        return text;
    }

    // Starts a recording in a window and waits until it plays.
    void Record(GameProcess& game) {
        game.display = server.display;
        ASSERT_TRUE(game.Start({"record", demo}, kDemo));
        ASSERT_NE(game.FindWindow(), 0u) << "no window; stderr:\n" << game.Stderr();
        ASSERT_TRUE(Played(ol::kFpsMaxWindow + 10));
    }
    bool Played(size_t n) { return qvtest::RecordingWatch(demo).Played(n); }
    template <class Test>
    bool WaitForFrame(Test test) {
        return qvtest::RecordingWatch(demo).WaitForFrame(test);
    }
    // Waits until a frame is paused (or not), and then for one that no longer
    // sees the key that did it: two taps in frames next to each other are
    // one key held, as they would be from a player's hand.
    bool WaitForPaused(bool paused) {
        return WaitForFrame([&](const InputSnapshot& in) { return in.paused == paused; }) &&
               WaitForFrame([](const InputSnapshot& in) { return !in.Held(IK_PAUSE); });
    }
    bool Tap(const GameProcess& game, const std::string& key) {
        return qvtest::Xdo("key --delay 0 --window " + std::to_string(game.window) + " " + key,
                           server.display);
    }

    qvtest::OwnXServer server;
    HelperProcess windowManager;
    Display* display = nullptr;
    qvtest::TempDir temp{"qv_desktop"};
    fs::path dir;
    std::string demo;
};

TEST_F(DesktopTest, TheWindowSaysWhoItIsAndTheMenuEntryMatchesIt) {
    std::ifstream entry(QV_DESKTOP_ENTRY);
    std::string line, entryClass;
    while (std::getline(entry, line))
        if (line.rfind("StartupWMClass=", 0) == 0) entryClass = line.substr(15);
    const struct {
        std::string binary;
        std::vector<std::string> args;
        std::string resName;
    } programs[] = {{QV_GAME_BINARY, {}, "quorvane"}, {kDemo, {"record", demo}, "quorvane-demo"}};
    for (const auto& program : programs) {
        SCOPED_TRACE(program.resName);
        GameProcess game;
        game.display = server.display;
        ASSERT_TRUE(game.Start(program.args, program.binary));
        ASSERT_NE(game.FindWindow(), 0u) << game.Stderr();
        const Window w = game.window;
        const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
        ASSERT_TRUE(WaitFor(30.0, [&] { return !Cardinals(w, icon).empty(); }));

        XClassHint hint = {};
        ASSERT_NE(XGetClassHint(display, w, &hint), 0);
        EXPECT_STREQ(hint.res_name, program.resName.c_str());
        EXPECT_STREQ(hint.res_class, "Quorvane");
        EXPECT_EQ(entryClass, hint.res_class);
        XFree(hint.res_name);
        XFree(hint.res_class);
        EXPECT_EQ(Text(w, "_NET_WM_NAME"), "Quorvane");
        EXPECT_EQ(Cardinals(w, XInternAtom(display, "_NET_WM_PID", False)),
                  std::vector<long>{game.Pid()});
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        EXPECT_EQ(Text(w, "WM_CLIENT_MACHINE"), host);

        // The icon: each size whole, opaque at its centre, and 16 to 64 among them.
        const std::vector<long> data = Cardinals(w, icon);
        std::vector<long> sizes;
        for (size_t at = 0; at + 2 <= data.size();) {
            const long width = data[at], height = data[at + 1];
            ASSERT_GT(width, 0);
            ASSERT_EQ(width, height);
            ASSERT_LE(at + 2 + width * height, data.size());
            const unsigned long centre = data[at + 2 + (height / 2) * width + width / 2];
            EXPECT_EQ(centre >> 24 & 0xff, 0xffu) << width;
            sizes.push_back(width);
            at += 2 + width * height;
        }
        for (long size : {16, 32, 48, 64})
            EXPECT_NE(std::find(sizes.begin(), sizes.end(), size), sizes.end()) << size;
        // openbox took it for the task list under its name.
        EXPECT_TRUE(WaitFor(10.0, [&] {
            const std::vector<long> clients =
                Cardinals(DefaultRootWindow(display), XInternAtom(display, "_NET_CLIENT_LIST", False));
            return std::find(clients.begin(), clients.end(), static_cast<long>(w)) != clients.end();
        }));
        ASSERT_TRUE(Tap(game, "Escape"));
        EXPECT_EQ(game.WaitExit(), 0) << game.Stderr();
    }
}

// MIT-SCREEN-SAVER's own view: whether the saver is on now.
bool SaverOn(Display* display) {
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    bool on = false;
    if (XScreenSaverQueryInfo(display, DefaultRootWindow(display), info) != 0)
        on = info->state == ScreenSaverOn;
    XFree(info);
    return on;
}

TEST_F(DesktopTest, NoScreenSaverWhilePlayingButWhilePaused) {
    int event = 0, error = 0;
    ASSERT_TRUE(XScreenSaverQueryExtension(display, &event, &error));
    XSetScreenSaver(display, 3, 3, DontPreferBlanking, AllowExposures);
    XSync(display, False);
    GameProcess game;
    Record(game);
    // A loaded machine can take longer than three seconds to start the game,
    // and the saver may come on before the hold is taken, as no player's keys
    // would let it. Count idleness from the first frames of play instead.
    XResetScreenSaver(display);
    XSync(display, False);
    // Six seconds of play without any input; the saver would come on after three.
    bool cameOn = false;
    for (int i = 0; i < 60 && game.Running(); ++i) {
        cameOn = cameOn || SaverOn(display);
        qvtest::Sleep(0.1);
    }
    ASSERT_TRUE(game.Running()) << "the run ended while it was watched";
    EXPECT_FALSE(cameOn);
    // Paused, it may come on.
    ASSERT_TRUE(Tap(game, "p"));
    ASSERT_TRUE(WaitForPaused(true));
    EXPECT_TRUE(WaitFor(30.0, [&] { return SaverOn(display); }));
    ASSERT_TRUE(Tap(game, "Escape"));
    EXPECT_EQ(game.WaitExit(), 0) << game.Stderr();
}

TEST_F(DesktopTest, ADesktopsIdleInhibitionIsHeldWhilePlaying) {
    HelperProcess bus;
    const std::string busDir = (dir / "bus").string();
    fs::create_directory(busDir);
    ASSERT_TRUE(bus.Start({"dbus-daemon", "--session", "--nofork", "--print-address",
                           "--address=unix:dir=" + busDir}));
    ASSERT_TRUE(bus.WaitForLine("unix:")) << "no session bus";
    std::string address = bus.Output();
    address = address.substr(0, address.find('\n'));
    const char* before = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string saved = before != nullptr ? before : "";
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    HelperProcess service;
    ASSERT_TRUE(service.Start({QV_SAVER_STANDIN}));
    ASSERT_TRUE(service.WaitForLine("ready"));
    {
        GameProcess game;
        Record(game);
        EXPECT_TRUE(service.WaitForLine("Inhibit Quorvane", 1));
        ASSERT_TRUE(Tap(game, "p"));
        ASSERT_TRUE(WaitForPaused(true));
        EXPECT_TRUE(service.WaitForLine("UnInhibit", 1));
        ASSERT_TRUE(Tap(game, "p"));
        ASSERT_TRUE(WaitForPaused(false));
        EXPECT_TRUE(service.WaitForLine("Inhibit Quorvane", 2));
        ASSERT_TRUE(Tap(game, "Escape"));
        EXPECT_EQ(game.WaitExit(), 0) << game.Stderr();
        EXPECT_EQ(service.Count("UnInhibit"), 2) << service.Output();
    }
    if (before != nullptr)
        setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
    else
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

TEST_F(DesktopTest, EveryEscapeTapEndsTheRun) {
    for (int run = 1; run <= 10; ++run) {
        SCOPED_TRACE(run);
        GameProcess game;
        Record(game);
        ASSERT_TRUE(Tap(game, "Escape"));
        EXPECT_EQ(game.WaitExit(), 0) << game.Stderr();
    }
}

// The window takes keys before the run has loaded what it draws: a tap then
// is the run's as well, and it is Escape that ends it, at its first frames,
// not the ship left alone long after.
TEST_F(DesktopTest, AnEscapeTappedAsTheWindowShowsEndsTheRun) {
    GameProcess game;
    game.display = server.display;
    ASSERT_TRUE(game.Start({"record", demo}, kDemo));
    ASSERT_NE(game.FindWindow(), 0u) << "no window; stderr:\n" << game.Stderr();
    const qvtest::XConnection look(server.display);
    ASSERT_TRUE(WaitFor(10.0, [&] { return look.TakesKeys(game.window); }));
    ASSERT_TRUE(Tap(game, "Escape"));
    ASSERT_EQ(game.WaitExit(), 0) << game.Stderr();
    Demo recorded;
    std::string error;
    ASSERT_TRUE(ReadDemo(demo, recorded, error)) << error;
    ASSERT_FALSE(recorded.frames.empty());
    EXPECT_TRUE(recorded.frames.back().input.Held(IK_ESC))
        << "the run ended by itself after " << recorded.frames.size() << " frames";
}

TEST_F(DesktopTest, TapsPauseAndResumeEveryTime) {
    GameProcess game;
    Record(game);
    // P tapped twice, then an instant click resumes a third pause.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(Tap(game, "p"));
        ASSERT_TRUE(WaitForPaused(true));
        ASSERT_TRUE(Tap(game, "p"));
        ASSERT_TRUE(WaitForPaused(false));
    }
    ASSERT_TRUE(Tap(game, "p"));
    ASSERT_TRUE(WaitForPaused(true));
    ASSERT_TRUE(qvtest::Xdo("mousemove --window " + std::to_string(game.window) + " 400 300 click 1",
                            server.display));
    ASSERT_TRUE(WaitForPaused(false));
    // Four presses of Pause: paused, playing, paused, playing.
    for (int press = 1; press <= 4; ++press) {
        ASSERT_TRUE(Tap(game, "Pause"));
        ASSERT_TRUE(WaitForPaused(press % 2 == 1)) << "press " << press;
    }
    ASSERT_TRUE(Played(20));
    ASSERT_TRUE(Tap(game, "Escape"));
    ASSERT_EQ(game.WaitExit(), 0) << game.Stderr();
    Demo recorded;
    std::string error;
    ASSERT_TRUE(ReadDemo(demo, recorded, error)) << error;
    EXPECT_EQ(PauseChanges(recorded.frames), 10);
}

// Xvfb's GL has no swap control: the game sleeps to 85 frames a second
// instead of drawing flat out. A busy machine may draw fewer; never more.
TEST_F(DesktopTest, FramesArePacedWithoutSwapControl) {
    GameProcess game;
    Record(game);
    ASSERT_TRUE(Played(200));
    ASSERT_TRUE(Tap(game, "Escape"));
    ASSERT_EQ(game.WaitExit(), 0) << game.Stderr();
    Demo recorded;
    std::string error;
    ASSERT_TRUE(ReadDemo(demo, recorded, error)) << error;
    // Delta is 85 over the rate the frame counter measured.
    std::vector<float> deltas;
    for (const DemoFrame& f : recorded.frames)
        if (f.delta > 0.0f && !f.input.paused) deltas.push_back(f.delta);
    ASSERT_GT(deltas.size(), 100u);
    std::nth_element(deltas.begin(), deltas.begin() + deltas.size() / 2, deltas.end());
    const float rate = 85.0f / deltas[deltas.size() / 2];
    EXPECT_LE(rate, 100.0f);
}

}  // namespace
