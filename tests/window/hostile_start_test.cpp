// The game started in a hostile place: an X server that is frozen or refuses
// the connection, a small address space, closed standard streams. Each ends in
// one line of the game's own, or runs; none hangs or crashes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "demo/demofile.h"
#include "temp_dir.h"
#include "window/game_process.h"
#include "window/own_x_server.h"
#include "window/recorded_so_far.h"

namespace {

using qvtest::Contains;
using qvtest::GameLines;
using qvtest::GameProcess;
using qvtest::kGame;
using qvtest::Lines;
using qvtest::OwnXServer;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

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
        server = std::make_unique<OwnXServer>("1024x768x24",
                                              std::vector<std::string>{"-auth", good});
        ASSERT_TRUE(server->Ok());
        qvtest::SkipLeakScanInChildren();
    }

    // An authority file holding cookie (32 hex digits) for every display.
    static bool MakeCookie(const std::string& file, const std::string& cookie) {
        // xauth's numeric form: any family, address and display number.
        const std::string entry = "ffff 0000  0000  0012 4d49542d4d414749432d434f4f4b49452d31 0010 " +
                                  cookie;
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
        ExpectOneLineSaying(err, {"'" + server->display + "' refused the connection",
                                  "XAUTHORITY"});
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
    ASSERT_TRUE(recorder.Start({"-c", "exec '" + qvtest::kDemo + "' record '" + demo +
                                          "' -scale 4 2>&-"},
                               "/bin/sh"));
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

// The software rasteriser reserves address space for a thread per core: the
// game fits it to a limit, and says in one line when the limit is too small.
TEST(AddressSpaceLimit, TheGameRunsOrSaysSoInOneLine) {
    if (kSanitized) GTEST_SKIP() << "the sanitizers reserve more address space than any limit";
    for (const int mb : {50, 400, 800, 1200, 2000}) {
        SCOPED_TRACE(std::to_string(mb) + " MB");
        GameProcess game;
        ASSERT_TRUE(game.Start({"-c", "ulimit -v " + std::to_string(mb * 1024) + " && exec " +
                                          kGame.string()},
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
