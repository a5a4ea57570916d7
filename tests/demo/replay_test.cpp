// Demos replay exactly: the same demo gives the same world, frame for frame;
// the digest sees every entity; the soak's rules catch a broken world.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "demo/bot.h"
#include "demo/checks.h"
#include "demo/digest.h"
#include "demo/feeds.h"
#include "demo/world_run.h"
#include "effects/emitter.h"
#include "enemies/enemy.h"
#include "pickups/bonus.h"
#include "player/player.h"
#include "player/weapon.h"
#include "shots/laser.h"
#include "shots/proton.h"
#include "shots/shot.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.Ok());
        dir = temp.Path();
    }
    void TearDown() override { Exit(); }

    // The bot plays frames frames (or until its run ends) into a demo file;
    // returns the digest it ended with.
    std::string RecordBot(const DemoHeader& header, long frames, const std::string& path) {
        DemoWriter writer;
        std::string error;
        EXPECT_TRUE(writer.Open(path, header, error)) << error;
        Bot bot(header.seed);
        RecordingFeed feed(writer, &bot);
        StartRun(header);
        RunFrames(feed, frames);
        EXPECT_TRUE(writer.Finish(error)) << error;
        return WorldDigest();
    }

    // Replays a demo file to its end; the digest and, through perFrame, the
    // digest after each frame.
    std::string Replay(const std::string& path, std::vector<std::string>* perFrame = nullptr) {
        Demo demo;
        std::string error;
        EXPECT_TRUE(ReadDemo(path, demo, error)) << error;
        ReplayFeed feed(demo.frames);
        StartRun(demo.header);
        RunFrames(feed, static_cast<long>(demo.frames.size()), [&](long) {
            if (perFrame != nullptr) perFrame->push_back(WorldDigest());
        });
        EXPECT_TRUE(feed.Done() || !Game);
        return WorldDigest();
    }

    qvtest::TempDir temp{"qv_replay"};
    fs::path dir;
};

TEST_F(ReplayTest, ADemoReplaysToTheWorldItWasRecordedIn) {
    DemoHeader header;
    header.seed = 424242;
    const std::string path = (dir / "bot.qvd").string();
    const std::string recorded = RecordBot(header, 3000, path);

    std::vector<std::string> first, second;
    EXPECT_EQ(Replay(path, &first), recorded);
    EXPECT_EQ(Replay(path, &second), recorded);
    // Frame for frame, not only at the end; and the world did change.
    EXPECT_EQ(first, second);
    ASSERT_GT(first.size(), 100u);
    EXPECT_NE(first[10], first[100]);
}

TEST_F(ReplayTest, SeedAndScreenSizeInTheHeaderShapeTheRun) {
    DemoHeader a;
    a.seed = 7;
    DemoHeader b = a;
    b.seed = 8;
    DemoHeader c = a;
    c.width = 1024;
    c.height = 768;
    const std::string da = RecordBot(a, 300, (dir / "a.qvd").string());
    const std::string db = RecordBot(b, 300, (dir / "b.qvd").string());
    const std::string dc = RecordBot(c, 300, (dir / "c.qvd").string());
    EXPECT_NE(da, db);
    EXPECT_NE(da, dc);
    EXPECT_EQ(Replay((dir / "c.qvd").string()), dc);
    EXPECT_EQ(ScreenW, 1024);
}

// A run started after another one (as a soak does) replays alike from a
// fresh start: nothing of the earlier run carries over.
TEST_F(ReplayTest, ARestartedRunMatchesAFreshOne) {
    DemoHeader header;
    header.seed = 99;
    Bot warmup(5);
    StartRun(header);
    RunFrames(warmup, 300);
    // Whatever that run came to, it leaves a world far from a start.
    CamX = 123.0f;
    Kills = 17;
    Emitters.push_back(new CEmitter(PD_OUTWARD, 5, 5, 8, 2, 1, 0, 360, 50, 5, ol::Rgba()));
    Emitters.back()->AddParticles(50);

    const std::string path = (dir / "second.qvd").string();
    DemoWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(path, header, error));
    Bot bot(header.seed);
    RecordingFeed feed(writer, &bot);
    RestartRun(header.seed);
    EXPECT_EQ(CamX, 0.0f);
    EXPECT_EQ(Kills, 0);
    RunFrames(feed, 1500);
    ASSERT_TRUE(writer.Finish(error));
    const std::string afterRestart = WorldDigest();
    EXPECT_EQ(Replay(path), afterRestart);
}

// Each kind of change to the world changes the digest.
TEST_F(ReplayTest, DigestSeesEveryEntity) {
    DemoHeader header;
    header.seed = 31337;
    InputSnapshot firing;
    firing.buttons = 1;
    SteadyFeed feed(1.0f, firing);
    StartRun(header);
    RunFrames(feed, 60);
    ASSERT_NE(P1, nullptr);
    ASSERT_FALSE(Enemies.empty());
    ASSERT_FALSE(Emitters.empty());
    ASSERT_FALSE(Emitters.back()->particles.empty());
    // Whatever the bot left, one shot and one pick-up at least.
    Shots.push_back(new CLaser(0, 10, 20, 5, 30, 0.8f, 20, ol::Rgba(), 50, 0.02f));
    Bonus.push_back(new CPowerup(0, 300, 200, 45, 10, 0.8f, ol::Rgba()));

    const std::function<void()> changes[] = {
        [] { Kills += 1; },
        [] { Exp = std::nextafter(Exp, 1e9f); },
        [] { P1->x = std::nextafter(P1->x, 1e9f); },
        [] { P1->health -= 0.5f; },
        [] {
            delete P1->weapon;
            P1->weapon = new CStarGun(5.0f, 60.0f);
        },
        [] { Enemies[0]->health += 1.0f; },
        [] { Enemies.back()->y += 1.0f; },
        [] { Shots.back()->headX += 1.0f; },
        [] { EShots.push_back(new CProton(0, 1, 2, 24, 0, 1, 1, ol::Rgba(), 60, 0.1f)); },
        [] { Bonus.back()->type = 1; },
        [] { Emitters.back()->particles.back()->y += 0.5f; },
        [] {
            delete P1;
            P1 = nullptr;
        },
    };
    std::string before = WorldDigest();
    for (size_t i = 0; i < std::size(changes); ++i) {
        changes[i]();
        const std::string after = WorldDigest();
        EXPECT_NE(after, before) << "change " << i;
        before = after;
    }
}

// A gun counts by a letter of our own, not by its type's name, which is the
// compiler's: the same world digests alike from any build.
TEST_F(ReplayTest, DigestTellsGunsApartByTagsOfItsOwn) {
    StartRun(DemoHeader());
    KillEnemies();
    KillShots();
    KillBonuses();
    KillEmitters();
    ASSERT_NE(P1, nullptr);
    Kills = 3;
    Exp = 250.0f;
    P1->x = 400.0f;
    P1->y = 300.0f;
    P1->health = 5.0f;
    const char* const want[] = {"bb3917b998689dd6", "723f6d1e44412515", "4f851871a68ef4ca",
                                "bebe18fbb12bb601", "e2a4c36901c99905"};
    for (int type = 0; type < 5; ++type) {
        delete P1->weapon;
        P1->weapon = NewWeapon(type);
        EXPECT_EQ(WorldDigest(), want[type]) << "gun " << type;
    }
}

struct RuleCase {
    const char* name;
    std::function<void()> spoil;
    const char* rule;  // part of the message
};

TEST_F(ReplayTest, BrokenRulesAreNamed) {
    std::unique_ptr<CParticle> stray;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const RuleCase cases[] = {
        {"ship NaN", [&] { P1->x = nan; }, "ship x is nan"},
        {"ship health NaN", [&] { P1->health = nan; }, "ship health is nan"},
        {"camera", [&] { CamY = -inf; }, "camera y is -inf"},
        {"enemy", [&] { Enemies[2]->y = inf; }, "enemy 2 y is inf"},
        {"enemy health", [&] { Enemies[0]->health = nan; }, "enemy 0 health"},
        {"particle", [&] { Emitters[0]->particles[0]->x = nan; }, "emitter 0 particle x"},
        {"null enemy", [] { Enemies.push_back(nullptr); }, "null entry left in Enemies"},
        {"null shot", [] { EShots.push_back(nullptr); }, "null entry left in EShots"},
        {"null emitter", [] { Emitters.insert(Emitters.begin(), nullptr); }, "in Emitters at 0"},
        {"null particle", [] { Emitters[1]->particles.push_back(nullptr); },
         "emitter 1 particles at"},
        {"too healthy", [] { P1->health = 5.01f; }, "ship health 5.01"},
        {"far below 0", [] { P1->health = -3.0f; }, "ship health -3"},
        {"particle limit",
         [] {
             // Made by hand: AddParticles itself never passes the limit.
             while (LiveParticleCount() <= MAX_LIVE_PARTICLES + 1)
                 Emitters[0]->particles.push_back(new CParticle(0, 0, 1, 1, 0, 5, ol::Rgba()));
         },
         "1502 live particles, above 1501"},
        {"stray particle", [&] { stray.reset(new CParticle(0, 0, 1, 1, 0, 5, ol::Rgba())); },
         "but the emitters hold"},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        DemoHeader header;
        header.seed = 5;
        StartRun(header);
        Delta = 1.0f;
        ASSERT_EQ(BrokenRule(), "");
        c.spoil();
        EXPECT_NE(BrokenRule().find(c.rule), std::string::npos) << BrokenRule();
        stray.reset();
    }
}

// Contact is the one drain that may leave a living ship below 0 after a
// frame; the next ThinkPlayer ends it.
TEST_F(ReplayTest, ContactMayTakeTheShipBelowZeroByOneFramesDrain) {
    DemoHeader header;
    header.seed = 5;
    StartRun(header);
    Delta = 2.0f;
    const float drain = Enemies.size() * P1->maxHealth * 0.01f * Delta;
    P1->health = -drain;
    EXPECT_EQ(BrokenRule(), "");
    P1->health = -drain - 0.01f;
    EXPECT_NE(BrokenRule(), "");
}

}  // namespace
