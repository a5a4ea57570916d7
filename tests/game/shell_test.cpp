// The shell's rules that need no window: switches, camera, background tiling,
// the numbered image loader, list removal, mouse flag, opening population, shutdown.
#include <allegro.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "game/fixture.h"
#include "ol/core/Png.h"
#include "shell/assets.h"
#include "shell/background.h"
#include "shell/camera.h"
#include "shell/cursor.h"
#include "shell/input.h"
#include "shell/opening.h"
#include "shell/options.h"
#include "shell/startup.h"
#include "shots/proton.h"
#include "temp_dir.h"

namespace {

// One command line and the Options it must give. The last three flags default to false, so a row
// names them just when its switches turn one on.
struct SwitchCase {
    std::vector<const char*> argv;
    int width, height;
    bool fullscreen;
    bool help = false, version = false, verbose = false;
};

// Switches are matched whole and by case, and what does not match is ignored. The scan starts at
// the very first argument, as the row with a lone -f shows. -max stands for -hi and -f together,
// and the order makes no difference.
TEST(CommandLine, SwitchesCombineAndMatchExactly) {
    const SwitchCase cases[] = {
        {{"quorvane"}, 800, 600, false},
        {{"quorvane", "-hi"}, 1024, 768, false},
        {{"quorvane", "-f"}, 800, 600, true},
        {{"quorvane", "-max"}, 1024, 768, true},
        {{"quorvane", "-hi", "-f"}, 1024, 768, true},
        {{"quorvane", "-f", "-hi"}, 1024, 768, true},
        {{"quorvane", "-max", "-hi"}, 1024, 768, true},
        {{"quorvane", "-HI", "--hi", "hi", "-fx", "-F", "+f", "-max "}, 800, 600, false},
        {{"-f"}, 800, 600, true},
        {{"-hi", "game"}, 1024, 768, false},
        {{"quorvane", "--help"}, 800, 600, false, true},
        {{"quorvane", "-h", "-hi"}, 1024, 768, false, true},
        {{"quorvane", "--version", "-f"}, 800, 600, true, false, true},
        {{"quorvane", "-v", "-max"}, 1024, 768, true, false, false, true},
        {{"quorvane", "-help", "--HELP", "-V", "--verbose", "-version"}, 800, 600, false},
    };
    for (const SwitchCase& c : cases) {
        std::string line;
        for (const char* a : c.argv) line += std::string(" '") + a + "'";
        SCOPED_TRACE(line);
        // The vector holds no closing null, so the parser must go by the count it is given and not
        // look for an end mark.
        const Options o = ParseCommandLine(static_cast<int>(c.argv.size()), c.argv.data());
        EXPECT_EQ(o.width, c.width);
        EXPECT_EQ(o.height, c.height);
        EXPECT_EQ(o.fullscreen, c.fullscreen);
        EXPECT_EQ(o.help, c.help);
        EXPECT_EQ(o.version, c.version);
        EXPECT_EQ(o.verbose, c.verbose);
    }
}

// -f must not be taken for -fast nor the reverse, and a misspelled switch is passed over with the
// error left empty.
TEST(CommandLine, CrispAndFastAreTakenOnlyAsSpelled) {
    struct Case {
        std::vector<const char*> argv;
        bool crisp, fast;
    };
    const Case cases[] = {
        {{"quorvane", "-f"}, false, false},
        {{"quorvane", "-f", "-crisp"}, true, false},
        {{"quorvane", "-fast", "-scale", "2"}, false, true},
        {{"quorvane", "-CRISP", "--fast", "crisp", "-fast2"}, false, false},
    };
    for (const Case& c : cases) {
        const Options o = ParseCommandLine(static_cast<int>(c.argv.size()), c.argv.data());
        EXPECT_EQ(o.crisp, c.crisp) << c.argv.back();
        EXPECT_EQ(o.fast, c.fast) << c.argv.back();
        EXPECT_EQ(o.error, "");
    }
}

TEST(CommandLine, ScaleTakesTwoThreeOrFourAndAnythingElseIsAnError) {
    struct Case {
        std::vector<const char*> argv;
        int scale;
        bool error;
    };
    // The value has to be one single digit from 2 to 4, so 22 and 2.5 fail, and on an error the
    // scale stays 1. -scale takes whatever comes next as its value, which is why -hi there is an
    // error; the unknown --scale takes nothing, and its 3 is ignored as well.
    const Case cases[] = {
        {{"quorvane"}, 1, false},
        {{"quorvane", "-scale", "2"}, 2, false},
        {{"quorvane", "-scale", "4", "-hi"}, 4, false},
        {{"quorvane", "-f", "-scale", "3"}, 3, false},
        {{"quorvane", "-scale", "1"}, 1, true},
        {{"quorvane", "-scale", "5"}, 1, true},
        {{"quorvane", "-scale", "2.5"}, 1, true},
        {{"quorvane", "-scale", "22"}, 1, true},
        {{"quorvane", "-scale", "-hi"}, 1, true},
        {{"quorvane", "-scale"}, 1, true},
        {{"quorvane", "-scale", ""}, 1, true},
        {{"quorvane", "-Scale", "2", "--scale", "3"}, 1, false},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const char* a : c.argv) line += std::string(" '") + a + "'";
        SCOPED_TRACE(line);
        const Options o = ParseCommandLine(static_cast<int>(c.argv.size()), c.argv.data());
        EXPECT_EQ(o.scale, c.scale);
        EXPECT_EQ(!o.error.empty(), c.error) << o.error;
        // One line that names the switch.
        if (c.error) {
            EXPECT_NE(o.error.find("-scale"), std::string::npos) << o.error;
            EXPECT_EQ(o.error.find('\n'), std::string::npos) << o.error;
        }
    }
    const char* large[] = {"quorvane", "-large"};
    EXPECT_TRUE(ParseCommandLine(2, large).large);
    // The same array with a count of 1: the -large behind the end must not be read.
    EXPECT_FALSE(ParseCommandLine(1, large).large);
    // The value is the switch's: it is not read as a switch of its own.
    const char* eaten[] = {"quorvane", "-scale", "-f"};
    EXPECT_FALSE(ParseCommandLine(3, eaten).fullscreen);
}

// In a game-mode session no switch means full screen; a switch that says how
// the window is shown still wins.
TEST(CommandLine, AGameModeSessionPlaysFullScreenUnlessASwitchSaysOtherwise) {
    struct Case {
        std::vector<const char*> argv;
        const char *desktop, *steamDeck;
        bool fullscreen;
    };
    // The desktop name is a colon-separated list in which gamescope must be a whole entry, in
    // upper or lower case, so KDE:gamescope counts and gamescope-session does not. SteamDeck
    // counts when it is 1. -hi and -v say nothing about how the window is shown, so full screen
    // still applies; -scale and -large do, and they keep the window.
    const Case cases[] = {
        {{"quorvane"}, "gamescope", nullptr, true},
        {{"quorvane"}, nullptr, "1", true},
        {{"quorvane"}, "KDE:gamescope", nullptr, true},
        {{"quorvane"}, "Gamescope", nullptr, true},
        {{"quorvane", "-hi"}, "gamescope", nullptr, true},
        {{"quorvane", "-v"}, nullptr, "1", true},
        {{"quorvane"}, "GNOME", nullptr, false},
        {{"quorvane"}, "gamescope-session", nullptr, false},
        {{"quorvane"}, nullptr, "0", false},
        {{"quorvane"}, "", "", false},
        {{"quorvane"}, nullptr, nullptr, false},
        {{"quorvane", "-scale", "2"}, "gamescope", "1", false},
        {{"quorvane", "-large"}, "gamescope", nullptr, false},
        {{"quorvane", "-f"}, "GNOME", nullptr, true},
        {{"quorvane", "-max"}, "gamescope", nullptr, true},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const char* a : c.argv) line += std::string(" ") + a;
        // A null stands for an unset variable and must not be joined to a std::string, hence the
        // fallback text.
        SCOPED_TRACE(line + " in " + (c.desktop ? c.desktop : "(unset)") + ", SteamDeck " +
                     (c.steamDeck ? c.steamDeck : "(unset)"));
        Options o = ParseCommandLine(static_cast<int>(c.argv.size()), c.argv.data());
        // Called after parsing, because it changes the finished Options according to which
        // switches were given.
        FollowSession(o, c.desktop, c.steamDeck);
        EXPECT_EQ(o.fullscreen, c.fullscreen);
    }
}

using ShellTest = WorldTest;

TEST_F(ShellTest, CameraIsClampedIntoTheWorld) {
    struct Case {
        int screenW, screenH;
        float x, y, wantX, wantY;
    };
    // The world is 1.5 times the screen, so the camera can move by half a screen: up to 400 by 300
    // at 800x600, and 512 by 384 at 1024x768. Values inside that range keep their fractions.
    const Case cases[] = {
        {800, 600, -3.0f, -3.0f, 0.0f, 0.0f},        {800, 600, 402.0f, 302.0f, 400.0f, 300.0f},
        {800, 600, 400.0f, 300.0f, 400.0f, 300.0f},  {800, 600, 123.5f, 250.25f, 123.5f, 250.25f},
        {800, 600, -0.5f, 301.0f, 0.0f, 300.0f},     {800, 600, 1e6f, -1e6f, 400.0f, 0.0f},
        {1024, 768, 514.0f, 386.0f, 512.0f, 384.0f}, {1024, 768, 511.0f, 383.0f, 511.0f, 383.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.screenW << "x" << c.screenH << " cam " << c.x << "," << c.y);
        SetScreenSize(c.screenW, c.screenH);
        CamX = c.x;
        CamY = c.y;
        ClampCamera();
        EXPECT_FLOAT_EQ(CamX, c.wantX);
        EXPECT_FLOAT_EQ(CamY, c.wantY);
    }
}

TEST_F(ShellTest, UpdateCamClampsBeforeShifting) {
    CamX = -50.0f;
    CamY = 1000.0f;
    {
        // The returned scope holds the shift for as long as it lives. The y of 1000 is first cut
        // to 300, so the shift is -300; shifting first would give -1000.
        ol::Transforms::PlacementScope shift = UpdateCam();
        EXPECT_EQ(ol::Transforms::Depth(), 1);
        EXPECT_FLOAT_EQ(ol::Transforms::GetPosition().y, -300.0f);
    }
    EXPECT_EQ(ol::Transforms::Depth(), 0);
    EXPECT_FLOAT_EQ(CamX, 0.0f);
    EXPECT_FLOAT_EQ(CamY, 300.0f);
}

// The loop pops the shift once the world is drawn; a frame that draws
// nothing drops it when the scope ends. Either way it is popped once.
TEST_F(ShellTest, TheWorldShiftIsPoppedOnceOnEveryPath) {
    {
        ol::Transforms::PlacementScope shift = UpdateCam();
        // After this Pop the scope is spent. The second Pop, with outer now on the stack, must
        // leave outer's entry alone, so the depth stays 1.
        shift.Pop();
        EXPECT_EQ(ol::Transforms::Depth(), 0);
        ol::Transforms::PlacementScope outer;
        shift.Pop();
        EXPECT_EQ(ol::Transforms::Depth(), 1);
    }
    EXPECT_EQ(ol::Transforms::Depth(), 0);
    {
        ol::Transforms::PlacementScope shift = UpdateCam();
        // Moving hands the pop over to the new scope. If the old one popped as well, the stack
        // would lose an entry that is not its own.
        ol::Transforms::PlacementScope moved = std::move(shift);
        EXPECT_EQ(ol::Transforms::Depth(), 1);
    }
    EXPECT_EQ(ol::Transforms::Depth(), 0);
}

TEST_F(ShellTest, BackgroundTilesCoverTheWorld) {
    struct Case {
        int screenW, screenH, w, h, tiles;
    };
    // The count is columns times rows, each rounded up: 1200 / 512 gives 3 and 900 / 512 gives 2,
    // so 6 tiles. A zero width or height gives no tiles, as there is nothing to divide by.
    const Case cases[] = {
        {800, 600, 1200, 900, 1},   // exactly the world
        {800, 600, 2000, 2000, 1},  // bigger than the world
        {800, 600, 1199, 900, 2},   // one pixel short across
        {800, 600, 1200, 899, 2},   // one pixel short down
        {800, 600, 1199, 899, 4},   // short both ways
        {800, 600, 600, 450, 4},    // an exact quarter
        {800, 600, 512, 512, 6},    // 3 columns, 2 rows
        {1024, 768, 512, 512, 9},   // 1536x1152: 3 by 3
        {1024, 768, 1536, 1152, 1}, {800, 600, 1, 900, 1200}, {800, 600, 0, 900, 0},
        {800, 600, 1200, 0, 0},     {800, 600, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.screenW << "x" << c.screenH << " image " << c.w << "x" << c.h);
        SetScreenSize(c.screenW, c.screenH);
        EXPECT_EQ(BackgroundTiles(c.w, c.h), c.tiles);
    }
}

// Without a screen the kit draws nothing; what matters is that these return.
TEST_F(ShellTest, DrawBGReturnsWithoutAUsableImage) {
    BmpBG = nullptr;
    DrawBG();
    // A bitmap object with no image in it is the second unusable case, after the null pointer.
    // BmpBG is global, so it is set back to null after the delete to leave no dangling pointer for
    // later tests.
    BmpBG = new ol::Bitmap();
    DrawBG();
    delete BmpBG;
    BmpBG = nullptr;
}

TEST_F(ShellTest, LeftButtonFlagFollowsTheButtonEveryFrame) {
    const struct {
        int buttons;
        bool down;
    } frames[] = {{0, false}, {1, true},  {1, true}, {3, true},
                  {2, false}, {0, false}, {5, true}, {4, false}};
    // Bit 0 of mouse_b is the left button, so 1, 3 and 5 count as down and 2 and 4 do not. The
    // flag stays set while the button is held, as the repeated 1 shows.
    for (const auto& f : frames) {
        mouse_b = f.buttons;
        UpdateMouse();
        EXPECT_EQ(LB_Down, f.down) << "mouse_b " << f.buttons;
        EXPECT_EQ(Input.buttons, f.buttons);
    }
    mouse_b = 0;
}

// Each key the game reads lands on its own bit, and keys it does not read on none.
TEST_F(ShellTest, PlatformInputBecomesOneSnapshot) {
    const struct {
        int scancode;
        unsigned bit;
    } keys[] = {
        {KEY_LEFT, IK_LEFT}, {KEY_RIGHT, IK_RIGHT}, {KEY_UP, IK_UP}, {KEY_DOWN, IK_DOWN},
        {KEY_A, IK_A},       {KEY_D, IK_D},         {KEY_W, IK_W},   {KEY_S, IK_S},
        {KEY_ESC, IK_ESC},   {KEY_Z, IK_Z},         {KEY_Q, 0},      {KEY_SPACE, 0},
        {KEY_P, IK_PAUSE},   {KEY_PAUSE, IK_PAUSE},
    };
    mouse_x = 123;
    mouse_y = 456;
    for (const auto& k : keys) {
        SCOPED_TRACE(k.scancode);
        // Allegro's key table is set by hand. Each key is released before the next one, so a
        // single bit at a time is expected; Q and Space give no bit, and P and Pause share one.
        key[k.scancode] = 1;
        UpdateMouse();
        EXPECT_EQ(Input.keys, k.bit);
        EXPECT_EQ(Input.mouseX, 123);
        EXPECT_EQ(Input.mouseY, 456);
        key[k.scancode] = 0;
    }
    for (const auto& k : keys) key[k.scancode] = 1;
    // ReadPlatformInput is called directly here, without the live step. With the unread keys held
    // too, the result must be exactly the known bits.
    EXPECT_EQ(ReadPlatformInput().keys, kAllInputKeys);
    for (const auto& k : keys) key[k.scancode] = 0;
    mouse_x = mouse_y = 0;
    // The pause keys pressed above went through UpdateMouse and toggled the live pause, so it is
    // reset for the tests that follow.
    ResetLiveInput();
}

// The live input step keeps the pause from frame to frame: P or Pause
// pressed toggles it, held it does not flicker, and a new run starts unpaused.
TEST_F(ShellTest, LiveInputPausesOnThePauseKeys) {
    ResetLiveInput();
    // The rows are consecutive frames, and a toggle needs the key to go from up to down. P in rows
    // 2 and 3 is one press, so the pause changes once; row 5 ends it with the other key. The last
    // row leaves it on, so the reset below has something to clear.
    const struct {
        int scancode;  // held this frame, 0 for none
        bool paused;
    } frames[] = {
        {0, false},         {KEY_P, true}, {KEY_P, true},     {0, true},
        {KEY_PAUSE, false}, {0, false},    {KEY_PAUSE, true}, {0, true},
    };
    for (const auto& f : frames) {
        if (f.scancode != 0) key[f.scancode] = 1;
        UpdateMouse();
        EXPECT_EQ(Input.paused, f.paused) << "key " << f.scancode;
        if (f.scancode != 0) key[f.scancode] = 0;
    }
    ResetLiveInput();
    UpdateMouse();
    EXPECT_FALSE(Input.paused);
}

TEST_F(ShellTest, CursorSpinsWithDeltaAndNeedsNoImages) {
    ASSERT_TRUE(BMPSHOT.empty());
    ASSERT_EQ(BmpCursor, nullptr);
    mAngle = 1.0f;
    Delta = 0.0f;
    DrawMouse();
    EXPECT_FLOAT_EQ(mAngle, 1.0f);
    // A draw turns the cursor by 0.02 times Delta, so two draws at Delta 2 add 0.08 to the 1.0.
    // Delta 0 leaves it still.
    Delta = 2.0f;
    DrawMouse();
    DrawMouse();
    EXPECT_FLOAT_EQ(mAngle, 1.08f);
}

TEST(Palette, SevenColoursWithAlpha180) {
    const int rgb[7][3] = {{255, 0, 0},   {255, 150, 0}, {255, 255, 0}, {0, 0, 255},
                           {0, 255, 255}, {138, 0, 173}, {0, 255, 0}};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(Colors[i].r, rgb[i][0] / 255.0f);
        EXPECT_FLOAT_EQ(Colors[i].g, rgb[i][1] / 255.0f);
        EXPECT_FLOAT_EQ(Colors[i].b, rgb[i][2] / 255.0f);
        EXPECT_FLOAT_EQ(Colors[i].a, 180 / 255.0f);
    }
}

// A temporary folder of numbered image pairs.
class NumberedImages : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(temp.Ok());
        dir = temp.Path().string() + "/";
    }
    void TearDown() override {
        // LoadBMPs appends bitmaps that the list's holder must free, so they are deleted here,
        // before the base class takes its world down.
        for (ol::Bitmap* b : list) delete b;
        list.clear();
        ShellTest::TearDown();
    }
    // Image n is n pixels wide, so the list shows which files it holds.
    void WriteColour(int n) {
        ol::Image image;
        image.width = n;
        image.height = 2;
        image.rgba.assign(n * 2 * 4, 200);
        const std::string file = dir + std::to_string(n) + ".png";
        ASSERT_TRUE(ol::WritePng(file, image));
    }
    void WriteAlpha(int n) {
        const std::string file = dir + std::to_string(n) + "_a.png";
        ASSERT_TRUE(ol::WritePngGrey(file, n, 2, std::vector<unsigned char>(n * 2, 128)));
    }
    void WritePair(int n) {
        WriteColour(n);
        WriteAlpha(n);
    }
    std::vector<int> Widths() const {
        std::vector<int> widths;
        for (const ol::Bitmap* b : list) widths.push_back(b->Width());
        return widths;
    }

    qvtest::TempDir temp{"qv_loader"};
    std::string dir;
    std::vector<ol::Bitmap*> list;
};

TEST_F(NumberedImages, StopsAtTheFirstMissingNumber) {
    // Image 4 is missing, so loading ends after 3, and 5 is not reached although its pair is
    // complete.
    for (int n : {1, 2, 3, 5}) WritePair(n);
    LoadBMPs(dir, &list);
    EXPECT_EQ(Widths(), (std::vector<int>{1, 2, 3}));
}

TEST_F(NumberedImages, PairWithoutItsAlphaEndsTheSequence) {
    WritePair(1);
    WritePair(2);
    // Number 3 has colour but no alpha. It adds nothing to the list and also ends the run, so the
    // complete pair 4 stays out.
    WriteColour(3);
    WritePair(4);
    LoadBMPs(dir, &list);
    EXPECT_EQ(Widths(), (std::vector<int>{1, 2}));
}

TEST_F(NumberedImages, AppendsToWhatTheListHolds) {
    WritePair(1);
    list.push_back(new ol::Bitmap());
    LoadBMPs(dir, &list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]->Width(), 1);
}

TEST_F(NumberedImages, EmptyDirectoryLoadsNothing) {
    LoadBMPs(dir, &list);
    EXPECT_TRUE(list.empty());
}

// A list entry that counts its deaths and, when asked, leaves a child behind
// in its own list as it dies (as stars and bursts do).
struct Tracked {
    // A destructor with children left writes through home, so home must point at the list under
    // test before such an entry dies.
    static std::vector<Tracked*>* home;
    static std::vector<int> deleted;
    Tracked(int id, int children) : id(id), children(children) {}
    ~Tracked() {
        deleted.push_back(id);
        // The child gets ten times the id and one child fewer: id 1 with 2 children leaves 10,
        // which in turn leaves 100. The ids in a result thus show who came from whom.
        if (children > 0) home->push_back(new Tracked(id * 10, children - 1));
    }
    int id, children;
};
std::vector<Tracked*>* Tracked::home = nullptr;
std::vector<int> Tracked::deleted;

std::vector<int> Ids(const std::vector<Tracked*>& list) {
    std::vector<int> ids;
    for (const Tracked* t : list) ids.push_back(t == nullptr ? -1 : t->id);
    return ids;
}

TEST(Removal, RemoveAtLeavesTheOthersInOrder) {
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        std::vector<Tracked*> list;
        for (int id = 0; id < 5; ++id) list.push_back(new Tracked(id, 0));
        // deleted is static and still holds ids from earlier rounds and tests, so it is cleared
        // right before the call under test.
        Tracked::deleted.clear();
        RemoveAt(list, i);
        std::vector<int> want;
        for (int id = 0; id < 5; ++id)
            if (id != i) want.push_back(id);
        EXPECT_EQ(Ids(list), want);
        EXPECT_EQ(Tracked::deleted, std::vector<int>{i});
        for (Tracked* t : list) delete t;
    }
}

TEST(Removal, RemoveAtErasesANullEntry) {
    std::vector<Tracked*> list{new Tracked(1, 0), nullptr, new Tracked(3, 0)};
    Tracked::deleted.clear();
    RemoveAt(list, 1);
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 3}));
    EXPECT_TRUE(Tracked::deleted.empty());
    for (Tracked* t : list) delete t;
}

TEST(Removal, RemoveAtKeepsWhatTheDestructorAppends) {
    std::vector<Tracked*> list{new Tracked(1, 0), new Tracked(2, 1), new Tracked(3, 0)};
    Tracked::home = &list;
    // Entry 2 appends 20 to the very list that RemoveAt is working on. That growth may move the
    // storage, so an iterator taken before the delete cannot be relied on, and the newcomer has to
    // end up at the back.
    RemoveAt(list, 1);
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 3, 20}));
    Tracked::home = nullptr;
    for (Tracked* t : list) delete t;
}

TEST(Removal, RemoveAllDeletesWhatDestructorsAppend) {
    std::vector<Tracked*> list{new Tracked(1, 2), nullptr, new Tracked(2, 0), new Tracked(3, 1)};
    Tracked::home = &list;
    Tracked::deleted.clear();
    // Children arrive while the list is being emptied, so the removal goes on until nothing is
    // left. The originals die in order, then 10 and 30 left by 1 and 3, then 100 left by 10.
    RemoveAll(list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(Tracked::deleted, (std::vector<int>{1, 2, 3, 10, 30, 100}));
    Tracked::home = nullptr;
}

TEST_F(ShellTest, OpeningPopulationKeepsClearOfTheShip) {
    for (unsigned seed : {1u, 2u, 3u, 77u, 4096u}) {
        SCOPED_TRACE(seed);
        SeedRand(seed);
        CreateOpening();
        ASSERT_NE(P1, nullptr);
        EXPECT_FLOAT_EQ(P1->x, 400.0f);
        EXPECT_FLOAT_EQ(P1->y, 300.0f);
        EXPECT_FLOAT_EQ(P1->radius, 25.0f);
        EXPECT_FLOAT_EQ(P1->maxHealth, 5.0f);
        ASSERT_EQ(Enemies.size(), 10u);
        for (const CEnemy* e : Enemies) {
            EXPECT_EQ(e->sides, 3);
            // Positions are whole numbers that stay 50 pixels inside the 800x600 screen, up to 749
            // and 549, and the ship's centre at (400, 300) has more than 50 pixels free around it.
            EXPECT_GE(e->x, 50.0f);
            EXPECT_LE(e->x, 749.0f);
            EXPECT_GE(e->y, 50.0f);
            EXPECT_LE(e->y, 549.0f);
            EXPECT_EQ(e->x, std::trunc(e->x));
            EXPECT_EQ(e->y, std::trunc(e->y));
            EXPECT_GT(std::hypot(e->x - 400.0f, e->y - 300.0f), 50.0f);
            // Building the body adds one pixel to a three-cornered enemy's radius.
            if (dynamic_cast<const CEnemyChaser*>(e) != nullptr) {
                // 7.5 + 1 = 8.5 here and 15 + 1 = 16 for a shooter. A chaser has the first palette
                // colour, while a shooter may have any of the seven.
                EXPECT_FLOAT_EQ(e->radius, 8.5f);
                EXPECT_FLOAT_EQ(e->baseColor.r, Colors[0].r);
                EXPECT_FLOAT_EQ(e->baseColor.g, Colors[0].g);
                EXPECT_FLOAT_EQ(e->baseColor.b, Colors[0].b);
            } else {
                ASSERT_NE(dynamic_cast<const CEnemyShooter*>(e), nullptr);
                EXPECT_FLOAT_EQ(e->radius, 16.0f);
                bool inPalette = false;
                for (const ol::Rgba& c : Colors)
                    inPalette |=
                        c.r == e->baseColor.r && c.g == e->baseColor.g && c.b == e->baseColor.b;
                EXPECT_TRUE(inPalette);
            }
        }
        ASSERT_EQ(Bonus.size(), 1u);
        ASSERT_NE(dynamic_cast<CBomb*>(Bonus[0]), nullptr);
        EXPECT_FLOAT_EQ(Bonus[0]->x, 300.0f);
        EXPECT_FLOAT_EQ(Bonus[0]->y, 300.0f);
        EXPECT_EQ(Bonus[0]->type, 0);
        // CreateOpening fills the global lists, so the world is emptied before the next seed; the
        // count of 10 holds for a single opening.
        ClearWorld();
    }
}

// Over many runs both kinds and several shooter colours turn up.
TEST_F(ShellTest, OpeningEnemiesVaryBetweenRuns) {
    int shooters = 0, chasers = 0;
    std::vector<bool> colourSeen(7, false);
    // Twenty openings of ten enemies give 200 in all, enough to meet both kinds and all seven
    // colours. The fixed seeds make the outcome the same each time the test runs.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SeedRand(seed);
        CreateOpening();
        for (const CEnemy* e : Enemies) {
            if (dynamic_cast<const CEnemyChaser*>(e) != nullptr) {
                ++chasers;
                // Chasers have one fixed colour and would mark it as seen without a shooter, so
                // they are left out of the colour tally.
                continue;
            }
            ++shooters;
            for (int i = 0; i < 7; ++i)
                if (Colors[i].r == e->baseColor.r && Colors[i].g == e->baseColor.g &&
                    Colors[i].b == e->baseColor.b)
                    colourSeen[i] = true;
        }
        ClearWorld();
    }
    EXPECT_GT(shooters, 0);
    EXPECT_GT(chasers, 0);
    int colours = 0;
    for (bool seen : colourSeen) colours += seen;
    EXPECT_EQ(colours, 7);
}

TEST_F(ShellTest, ExitLeavesNothingBehind) {
    CreateOpening();
    // A first-generation star leaves children and a burst as it is deleted.
    Shots.push_back(new CStar(0, 100.0f, 100.0f, 20.0f, 0.0f, 1.0f, 2.0f,
                              ol::Rgba(1.0, 1.0, 1.0, 1.0), 5.0f, 1.0f));
    EShots.push_back(new CProton(0, 50.0f, 50.0f, 10.0f, 0.0f, 1.0f, 1.0f,
                                 ol::Rgba(1.0, 0.0, 0.0, 1.0), 5.0f, 1.0f));
    // Game and mAngle get values other than their cleared ones first, so the checks show that Exit
    // resets them.
    Game = true;
    mAngle = 3.0f;
    // Exit has to cope with what appears during the clean-up: the star adds shots and a burst, and
    // the opening bomb leaves a burst too. Emitters cleared before Shots and Bonus would fill up
    // again and fail the checks below.
    Exit();
    EXPECT_FALSE(Game);
    EXPECT_EQ(mAngle, 0.0f);
    EXPECT_EQ(P1, nullptr);
    EXPECT_TRUE(Enemies.empty());
    EXPECT_TRUE(Shots.empty());
    EXPECT_TRUE(EShots.empty());
    EXPECT_TRUE(Bonus.empty());
    EXPECT_TRUE(Emitters.empty());
    EXPECT_EQ(BmpCursor, nullptr);
    EXPECT_EQ(BmpBG, nullptr);
    EXPECT_EQ(LiveParticleCount(), 0);
}

// Run from the test binary's directory, where no data/ lies: every required
// file is named, and nothing reads past the empty lists.
TEST_F(ShellTest, MissingAssetsNamesEveryRequiredFile) {
    ASSERT_TRUE(BMPSHOT.empty());
    const std::vector<std::string> missing = MissingAssets();
    const char* expected[] = {
        "data/projectiles/1.png",   "data/projectiles/1_a.png", "data/projectiles/3.png",
        "data/projectiles/3_a.png", "data/weapons/5.png",       "data/weapons/5_a.png",
        "data/bonuses/1.png",       "data/bombs/1_a.png",       "data/cursor.png",
        "data/cursor_a.png",        "data/backgrounds/1.png",   "data/fonts/fps.ttf",
        "data/fonts/main.ttf",
    };
    for (const char* name : expected) {
        bool found = false;
        for (const std::string& m : missing) found |= m == name;
        EXPECT_TRUE(found) << name;
    }
    // Two files, colour and alpha, for each of 3 projectiles, 5 weapons, 1 bonus and 1 bomb, plus
    // 2 for the cursor, 1 background without alpha and 2 fonts: 25 in all. The count also catches
    // a name that is listed twice or does not belong.
    EXPECT_EQ(missing.size(), 2u * (3 + 5 + 1 + 1) + 2 + 1 + 2);
}

}  // namespace
