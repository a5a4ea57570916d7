// The game started in a hostile place: an X server that is frozen or refuses
// the connection, a small address space, closed standard streams. Each ends in
// one line of the game's own, or runs; none hangs or crashes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "demo/demofile.h"
#include "sanitized_build.h"
#include "temp_dir.h"
#include "window/game_process.h"
#include "window/demo_writer.h"
#include "window/own_x_server.h"
#include "window/recorded_so_far.h"

namespace {

using qvtest::Contains;
using qvtest::GameLines;
using qvtest::GameProcess;
using qvtest::kGame;
using qvtest::Lines;
using qvtest::OwnXServer;

using qvtest::kSanitized;

// Every line on standard error is the game's one line, which says all of parts.
void ExpectOneLineSaying(const std::string& err, const std::vector<std::string>& parts) {
    ASSERT_EQ(Lines(err).size(), 1u) << err;
    ASSERT_EQ(GameLines(err).size(), 1u) << err;
    for (const std::string& part : parts) EXPECT_TRUE(Contains(err, part)) << err;
    qvtest::ExpectNoSanitizerReport(err);
}

class FrozenServer : public ::testing::TestWithParam<int> {};

// A stopped server takes the connection into its queue and never answers:
// Xlib alone would wait for ever, with the stop signals held back.
TEST_P(FrozenServer, AStopSignalEndsTheWaitWithOneLine) {
    qvtest::SkipLeakScanInChildren();
    OwnXServer server;
    ASSERT_TRUE(server.Ok());
    server.Freeze(true);
    GameProcess game;
    game.display = server.display;
    ASSERT_TRUE(game.Start({}));
    ASSERT_TRUE(qvtest::WaitFor(qvtest::kStartSeconds, [&] { return game.Catches(GetParam()); }));
    ASSERT_TRUE(game.Signal(GetParam()));
    EXPECT_EQ(game.WaitExit(10.0), 1);
    server.Freeze(false);
    ExpectOneLineSaying(game.Stderr(), {"'" + server.display + "' does not answer"});
}

INSTANTIATE_TEST_SUITE_P(TermAndCtrlC, FrozenServer, ::testing::Values(SIGTERM, SIGINT));

TEST(FrozenServerAlone, TheWaitIsBounded) {
    qvtest::SkipLeakScanInChildren();
    OwnXServer server;
    ASSERT_TRUE(server.Ok());
    server.Freeze(true);
    GameProcess game;
    game.display = server.display;
    ASSERT_TRUE(game.Start({}));
    EXPECT_EQ(game.WaitExit(30.0), 1);
    server.Freeze(false);
    ExpectOneLineSaying(game.Stderr(), {"'" + server.display + "' does not answer"});
}

// A server started with -auth lets in only the holders of its cookie.
class RefusingServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.Ok());
        ASSERT_TRUE(MakeCookie(good, "0123456789abcdef0123456789abcdef"));
        ASSERT_TRUE(MakeCookie(wrong, "fedcba9876543210fedcba9876543210"));
        // The test's own connections (the server's start) hold the cookie.
        setenv("XAUTHORITY", good.c_str(), 1);
        server =
            std::make_unique<OwnXServer>("1024x768x24", std::vector<std::string>{"-auth", good});
        ASSERT_TRUE(server->Ok());
        qvtest::SkipLeakScanInChildren();
    }

    // An authority file holding cookie (32 hex digits) for every display.
    static bool MakeCookie(const std::string& file, const std::string& cookie) {
        // xauth's numeric form: any family, address and display number.
        const std::string entry =
            "ffff 0000  0000  0012 4d49542d4d414749432d434f4f4b49452d31 0010 " + cookie;
        int status = -1;
        qvtest::Shell("echo '" + entry + "' | xauth -q -f " + file + " nmerge - 2>&1", &status);
        return status == 0;
    }

    qvtest::TempDir temp{"qv_cookie"};
    const std::string good = (temp.Path() / "good").string();
    const std::string wrong = (temp.Path() / "wrong").string();
    std::unique_ptr<OwnXServer> server;
};

TEST_F(RefusingServer, ARefusalIsOneLineNamingItAndXauthority) {
    // A wrong cookie; no cookie at all.
    for (const std::string& authority : {wrong, std::string("/dev/null")}) {
        SCOPED_TRACE(authority);
        GameProcess game;
        game.display = server->display;
        setenv("XAUTHORITY", authority.c_str(), 1);
        ASSERT_TRUE(game.Start({}));
        setenv("XAUTHORITY", good.c_str(), 1);
        EXPECT_EQ(game.WaitExit(), 1);
        const std::string err = game.Stderr();
        ExpectOneLineSaying(err,
                            {"'" + server->display + "' refused the connection", "XAUTHORITY"});
        EXPECT_FALSE(Contains(err, "cannot be reached")) << err;
    }
}

// With standard error closed, the demo file would take descriptor 2 and the
// line saying the window does not fit would be its first bytes.
TEST(ClosedStandardError, IsNotTakenByTheDemoBeingRecorded) {
    qvtest::SkipLeakScanInChildren();
    OwnXServer server("640x480x24");
    ASSERT_TRUE(server.Ok());
    qvtest::TempDir temp{"qv_closed"};
    ASSERT_TRUE(temp.Ok());
    const std::string demo = (temp.Path() / "e.qvd").string();
    GameProcess recorder;
    recorder.display = server.display;
    ASSERT_TRUE(recorder.Start(
        {"-c", "exec '" + qvtest::kDemo + "' record '" + demo + "' -scale 4 2>&-"}, "/bin/sh"));
    ASSERT_NE(recorder.FindWindow(), 0u);
    // On the old order the line is the .part's first bytes, and no frames follow.
    ASSERT_TRUE(qvtest::WaitFor(qvtest::kStartSeconds, [&] {
        return qvtest::RecordedSoFar(demo + ".part").size() >= 5 || !recorder.Running();
    }));
    ASSERT_TRUE(recorder.Signal(SIGTERM));
    EXPECT_EQ(recorder.WaitExit(), 0);
    Demo recorded;
    std::string error;
    EXPECT_TRUE(ReadDemo(demo, recorded, error)) << error;
}

// SIGSTOP cannot be caught: the SIGCONT after it takes the stopped time out
// of the frame timing, as Ctrl+Z does. Judged by the recorded Deltas: before,
// the first measurement after the stop spanned it (at least 6 s over at most
// 51 frames, a Delta of 10 or more).
TEST(StoppedAndContinued, TheStoppedTimeIsNoFrameTime) {
    qvtest::SkipLeakScanInChildren();
    qvtest::TempDir temp{"qv_stopped"};
    ASSERT_TRUE(temp.Ok());
    const std::string demo = (temp.Path() / "s.qvd").string();
    GameProcess recorder;
    ASSERT_TRUE(recorder.Start({"record", demo}, qvtest::kDemo));
    ASSERT_NE(recorder.FindWindow(), 0u) << recorder.Stderr();
    const qvtest::RecordingWatch watch(demo);
    ASSERT_TRUE(watch.Played(120));
    ASSERT_TRUE(recorder.Signal(SIGSTOP));
    qvtest::Sleep(6.0);
    ASSERT_TRUE(recorder.Signal(SIGCONT));
    ASSERT_TRUE(watch.Played(150));
    ASSERT_TRUE(recorder.Signal(SIGTERM));
    ASSERT_EQ(recorder.WaitExit(), 0) << recorder.Stderr();
    Demo recorded;
    std::string error;
    ASSERT_TRUE(ReadDemo(demo, recorded, error)) << error;
    float largest = 0.0f;
    for (const DemoFrame& f : recorded.frames) largest = std::max(largest, f.delta);
    EXPECT_GT(largest, 0.0f);
    EXPECT_LT(largest, 5.0f);
}

// Whether the window shows anything but black: the first frame was drawn.
bool ShowsAFrame(Window window) {
    qvtest::XConnection x;
    XWindowAttributes a{};
    if (!x.Ok() || !XGetWindowAttributes(x.Raw(), window, &a)) return false;
    XImage* image = XGetImage(x.Raw(), window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    bool lit = false;
    for (int y = 0; y < a.height && !lit; y += 4)
        for (int x = 0; x < a.width && !lit; x += 4) lit = (XGetPixel(image, x, y) & 0xffffff) != 0;
    XDestroyImage(image);
    return lit;
}

// A replay stopped (SIGSTOP) goes on at its pace after SIGCONT instead of
// rushing through the frames due while it was stopped. After a first short
// frame, frames of a second each: four stopped seconds would be four frames
// at once.
TEST(StoppedAndContinued, AReplayGoesOnAtItsPace) {
    qvtest::SkipLeakScanInChildren();
    qvtest::TempDir temp{"qv_stopped_play"};
    ASSERT_TRUE(temp.Ok());
    Demo demo;
    DemoFrame frame;
    frame.delta = 1.0f;
    demo.frames.push_back(frame);
    frame.delta = 85.0f;
    demo.frames.insert(demo.frames.end(), 20, frame);
    const std::string slow = qvtest::WriteBytes(temp.Path() / "slow.qvd", EncodeDemo(demo));
    GameProcess player;
    ASSERT_TRUE(player.Start({"play", slow}, qvtest::kDemo));
    const Window window = player.FindWindow();
    ASSERT_NE(window, 0u) << player.Stderr();
    ASSERT_TRUE(qvtest::WaitFor(qvtest::kStartSeconds, [&] { return ShowsAFrame(window); }));
    ASSERT_TRUE(player.Signal(SIGSTOP));
    qvtest::Sleep(4.0);
    ASSERT_TRUE(player.Signal(SIGCONT));
    qvtest::Sleep(0.5);
    ASSERT_TRUE(player.Signal(SIGTERM));
    ASSERT_EQ(player.WaitExit(), 0) << player.Stderr();
    const std::string out = player.Stdout();
    unsigned played = 99;
    ASSERT_EQ(std::sscanf(out.c_str(), "frames %u of 21", &played), 1) << out;
    EXPECT_LE(played, 2u) << out;
}

// A file-size limit (ulimit -f) fails a screenshot's write with EFBIG, which
// is said as any failed save is, once; the game plays on and ends cleanly.
TEST(FileSizeLimit, AScreenshotThatCannotBeWrittenIsSaidAndTheGamePlaysOn) {
    qvtest::SkipLeakScanInChildren();
    qvtest::TempDir temp{"qv_fsize"};
    ASSERT_TRUE(temp.Ok());
    namespace fs = std::filesystem;
    // A copy of the game beside its data, so that its screenshots go there.
    fs::copy_file(kGame, temp.Path() / "quorvane");
    fs::copy(kGame.parent_path() / "data", temp.Path() / "data", fs::copy_options::recursive);
    fs::create_directory(temp.Path() / "home");
    GameProcess game;
    ASSERT_TRUE(game.Start({"-c", "ulimit -f 2 && HOME='" + (temp.Path() / "home").string() +
                                      "' exec '" + (temp.Path() / "quorvane").string() + "'"},
                           "/bin/sh"));
    ASSERT_NE(game.FindWindow(), 0u) << game.Stderr();
    ASSERT_TRUE(game.Point(700, 520));
    ASSERT_TRUE(game.KeyDown("z"));
    ASSERT_TRUE(qvtest::WaitFor(qvtest::kStartSeconds, [&] {
        return Contains(game.Stderr(), "cannot save a screenshot") || !game.Running();
    })) << game.Stderr();
    ASSERT_TRUE(game.KeyUp("z"));
    ASSERT_TRUE(game.KeyDown("Escape"));
    EXPECT_EQ(game.WaitExit(), 0) << game.Stderr();
    game.KeyUp("Escape");
    ExpectOneLineSaying(game.Stderr(), {"cannot save a screenshot", "File too large"});
    EXPECT_FALSE(fs::exists(temp.Path() / "sshot.png.part"));
    EXPECT_FALSE(fs::exists(temp.Path() / "sshot.png"));
}

// Without MIT-SHM the server cannot scale frames; asking Xlib about it by its
// own call printed a line of Xlib's at every start.
TEST(NoSharedMemory, LeavesNoLineOfXlibs) {
    qvtest::SkipLeakScanInChildren();
    OwnXServer server("1024x768x24", {"-extension", "MIT-SHM"});
    ASSERT_TRUE(server.Ok());
    GameProcess game;
    game.display = server.display;
    ASSERT_TRUE(game.Start({"-f", "-v"}));
    ASSERT_NE(game.FindWindow(), 0u) << game.Stderr();
    ASSERT_TRUE(qvtest::WaitFor(qvtest::kStartSeconds, [&] {
        return Contains(game.Stderr(), "cannot scale frames") || !game.Running();
    })) << game.Stderr();
    ASSERT_TRUE(game.Signal(SIGTERM));
    EXPECT_EQ(game.WaitExit(), 0) << game.Stderr();
    EXPECT_FALSE(Contains(game.Stderr(), "Xlib")) << game.Stderr();
}

// Allegro's keyboard takes the user's locale; what the programs print keeps
// the point (bench scripts read these numbers), here under German.
TEST(UsersLocale, NumbersAreAlwaysPrintedWithAPoint) {
    qvtest::SkipLeakScanInChildren();
    qvtest::TempDir temp{"qv_locale"};
    ASSERT_TRUE(temp.Ok());
    int made = -1;
    qvtest::Shell("localedef -i de_DE -f UTF-8 '" + (temp.Path() / "de_DE.UTF-8").string() +
                      "' >/dev/null 2>&1",
                  &made);
    if (made != 0 && made != 1) GTEST_SKIP() << "no locale sources to make de_DE from";
    const std::string demo = std::string(QV_TEST_DEMOS) + "/played.qvd";
    int status = -1;
    const std::string out =
        qvtest::Shell("LOCPATH='" + temp.Path().string() + "' LC_ALL=de_DE.UTF-8 '" +
                          qvtest::kDemo + "' time '" + demo + "' 2>/dev/null",
                      &status);
    ASSERT_EQ(status, 0) << out;
    double seconds = 0.0;
    char after = 0;
    const size_t at = out.find("seconds ");
    ASSERT_NE(at, std::string::npos) << out;
    ASSERT_EQ(std::sscanf(out.c_str() + at, "seconds %lf%c", &seconds, &after), 2) << out;
    EXPECT_EQ(after, '\n') << out;
    EXPECT_GT(seconds, 0.0);
    EXPECT_FALSE(std::regex_search(out, std::regex("[0-9],[0-9]"))) << out;
}

// A program the game starts (here a session bus by unixexec:) starts as one
// run from a shell: no signal blocked whichever thread started it, and the
// game's SIGPIPE ignored is not its.
TEST(StartedPrograms, BeginWithTheSignalsAsAShellGivesThem) {
    qvtest::SkipLeakScanInChildren();
    qvtest::TempDir temp{"qv_unixexec"};
    ASSERT_TRUE(temp.Ok());
    const std::string folder = temp.Path().string();
    const std::string script = folder + "/bus.sh";
    // The shell reads its own status with its builtins: a shell blocks every
    // signal while it starts a command, so a command reading the shell's
    // status could catch that moment's mask rather than the one it was given.
    std::ofstream(script) << "#!/bin/sh\nwhile read -r key value; do case $key in "
                          << "SigBlk:|SigIgn:) echo \"$key $value\";; esac; done </proc/$$/status >"
                          << folder << "/signals.part\necho $$ >" << folder << "/pid\nmv " << folder
                          << "/signals.part " << folder << "/signals\nexec sleep 60\n";
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unixexec:path=" + script).c_str(), 1);
    GameProcess game;
    ASSERT_TRUE(game.Start({}));
    const bool started = qvtest::WaitFor(qvtest::kStartSeconds,
                                         [&] { return std::ifstream(folder + "/signals").good(); });
    game.Signal(SIGTERM);
    game.WaitExit();
    std::ifstream pidFile(folder + "/pid");
    long pid = 0;
    if (pidFile >> pid && pid > 0) kill(static_cast<pid_t>(pid), SIGKILL);
    ASSERT_TRUE(started) << game.Stderr();
    std::ifstream in(folder + "/signals");
    std::string line;
    bool sawBlocked = false, sawIgnored = false;
    while (std::getline(in, line)) {
        SCOPED_TRACE(line);
        const unsigned long long mask = std::stoull(line.substr(line.find(':') + 1), nullptr, 16);
        if (line.rfind("SigBlk:", 0) == 0) {
            sawBlocked = true;
            EXPECT_EQ(mask, 0u);
        }
        if (line.rfind("SigIgn:", 0) == 0) {
            sawIgnored = true;
            EXPECT_EQ((mask >> (SIGPIPE - 1)) & 1u, 0u);
            EXPECT_EQ((mask >> (SIGXFSZ - 1)) & 1u, 0u);
        }
    }
    EXPECT_TRUE(sawBlocked && sawIgnored) << "the program's status lacks its signal masks";
}

// Short of descriptors (ulimit -n), every call fails in its own way; the line
// names the shortage, not a display out of reach or a damaged file.
TEST(DescriptorLimit, TheLineSaysTooManyOpenFiles) {
    qvtest::SkipLeakScanInChildren();
    for (const int limit : {4, 5, 6}) {
        SCOPED_TRACE("ulimit -n " + std::to_string(limit));
        GameProcess game;
        // Only the three standard streams open, as from a terminal.
        ASSERT_TRUE(
            game.Start({"-c", "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- && ulimit -n " +
                                  std::to_string(limit) + " && exec '" + kGame.string() + "'"},
                       "/bin/sh"));
        EXPECT_EQ(game.WaitExit(), 1) << game.Stderr();
        ExpectOneLineSaying(game.Stderr(), {"too many open files"});
        EXPECT_FALSE(Contains(game.Stderr(), "cannot be reached")) << game.Stderr();
        EXPECT_FALSE(Contains(game.Stderr(), "damaged")) << game.Stderr();
    }
}

// The software rasteriser reserves address space for a thread per core: the
// game fits it to a limit, and says in one line when the limit is too small.
TEST(AddressSpaceLimit, TheGameRunsOrSaysSoInOneLine) {
    if (kSanitized) GTEST_SKIP() << "the sanitizers reserve more address space than any limit";
    for (const int mb : {50, 400, 800, 1200, 2000}) {
        SCOPED_TRACE(std::to_string(mb) + " MB");
        GameProcess game;
        ASSERT_TRUE(game.Start(
            {"-c", "ulimit -v " + std::to_string(mb * 1024) + " && exec " + kGame.string()},
            "/bin/sh", {"LP_NUM_THREADS"}));
        if (game.FindWindow() != 0) {
            ASSERT_TRUE(game.Signal(SIGTERM));
            EXPECT_EQ(game.WaitExit(), 0) << game.Stderr();
            EXPECT_GE(mb, 400);
            qvtest::ExpectNoSanitizerReport(game.Stderr());
        } else {
            EXPECT_EQ(game.WaitExit(), 1);
            ExpectOneLineSaying(game.Stderr(), {"address-space limit (ulimit -v) of " +
                                                std::to_string(mb) + " MB is too small"});
            EXPECT_LT(mb, 400);
        }
    }
}

}  // namespace
