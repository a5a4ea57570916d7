#include "shell/startup.h"

#include <allegro.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <ctime>

#include "effects/emitter.h"
#include "enemies/enemy.h"
#include "ol/core/System.h"
#include "pickups/bonus.h"
#include "platform/identity.h"
#include "platform/keyplaces.h"
#include "platform/pacing.h"
#include "platform/process.h"
#include "platform/refresh.h"
#include "platform/screensaver.h"
#include "platform/taps.h"
#include "player/player.h"
#include "shell/assets.h"
#include "shell/displaycheck.h"
#include "shell/ending.h"
#include "shell/input.h"
#include "shell/opening.h"
#include "shell/problems.h"
#include "shell/screen.h"
#include "shots/shot.h"
#include "world/world.h"

namespace {

// The world values a run starts from; a fresh process has them already, a
// restarted run must get them back so that its replay matches.
void ResetWorld() {
    Delta = 0.0f;
    FPS = 0.0f;
    CamX = CamY = 0.0f;
    mAngle = 0.0f;
    LB_Down = false;
    Input = InputSnapshot();
    ResetLiveInput();
    Kills = 0;
    Exp = 0.0f;
}

// The class ties the window to the installed menu entry; the demo program's
// windows show the same game, so they share it and differ by name.
void NameWindow() { platform::NameWindowClass(ol::ProgramName().c_str(), "Quorvane"); }

void TellDesktop() {
    std::vector<std::string> icons;
    for (const char* size : {"16", "32", "48", "64", "128"})
        icons.push_back(ol::ResolvePath(std::string("data/icons/") + size + ".png"));
    platform::SetWindowIdentity("Quorvane", icons);
}

// Every image and font; false, after the missing ones are named and the
// run is closed, when any is missing.
bool LoadAssets() {
    LoadImages();
    LoadCursorAndBackground();
    LoadFonts();
    if (!ReportMissingAssets()) {
        Exit();
        return false;
    }
    ShareImageTexture();
    return true;
}

void StartScore() {
    Kills = 0;
    Exp = 0.0f;
}

void DeleteShip() {
    if (P1 == nullptr) return;
    delete P1;
    P1 = nullptr;
}

void KillLists() {
    KillEmitters();
    KillEnemies();
    KillShots();
    KillBonuses();
}

// Every object of the run, the ship first so that its burst is deleted too.
void KillWorld() {
    DeleteShip();
    KillLists();
    // Star and pick-up destructors above left bursts that will never be drawn.
    KillEmitters();
}

// The opening population and every asset, once a place to draw in is open.
bool StartDrawnRun() {
    ol::Canvas::SmoothPolygons();
    ol::Canvas::SetPixelWriteMode(ol::Canvas::kWriteColorAndAlpha);
    mAngle = 0.0f;
    CreateOpening();
    if (!LoadAssets()) return false;
    StartScore();
    return true;
}

// What every run with assets needs before anything else: seeded, the data
// folder there, and ready to end cleanly when it is ended from outside.
bool PrepareProcess(std::optional<unsigned> seed) {
    HoldHeap();
    SeedRand(seed ? *seed : static_cast<unsigned>(time(nullptr)));
    // Named once here rather than once for every file it holds.
    if (!CheckDataFolder()) return false;
    PrepareForOutsideEnds();
    return true;
}

// The driver crashes where it runs out of address space, so a limit too
// small for it is said before it starts.
bool FitsTheAddressSpace() {
    const std::string shortfall = platform::AddressSpaceShortfall(platform::kWindowAddressSpaceMb);
    if (shortfall.empty()) return true;
    Fail(shortfall);
    return false;
}

// Allegro's keyboard takes the user's locale (setlocale(LC_ALL, "")) for its
// key names, as it starts and as the window opens; the numbers the programs
// print, which scripts read, keep the point whatever the language.
void KeepNumbersWithAPoint() { std::setlocale(LC_NUMERIC, "C"); }

// Keyboard, mouse and timer. Allegro installs stop handlers of its own, so
// ours are put back afterwards, whether it started or not.
bool StartAllegro() {
    const bool started = ol::Setup::SetupProgram(ol::Setup::kAllDevices);
    TakeOverStopSignals();
    KeepNumbersWithAPoint();
    if (!started) {
        Fail("cannot open the screen: " + ProgramProblem());
        return false;
    }
    return true;
}

// Allegro without a display, for the frame's yield and keyboard calls.
void StartAllegroWithoutDisplay() {
    install_allegro(SYSTEM_NONE, &errno, atexit);
    TakeOverStopSignals();
    KeepNumbersWithAPoint();
    Game = !StopRequested();
}

// Raised before the close button is wired, so that a close during start-up
// is not overwritten: the loop then never runs. A stop signal that came
// before this left its mark in StopRequested.
void RaiseRunFlag() {
    Game = true;
    if (StopRequested()) Game = false;
    set_close_button_callback(CloseButtonAction);
}

bool OpenWindow(int width, int height, ol::Presentation presentation) {
    if (OpenScreen(width, height, presentation)) return true;
    Game = false;
    return false;
}

// The desktop's rate where Allegro does not know the screen's: the game never
// switches the mode, so Allegro may not have set one.
void StartPacingToScreen() {
    const int rate = ScreenRefreshRate();
    platform::StartPacing(ol::Setup::SwapsSynced(),
                          rate > 0 ? rate : platform::DisplayRefreshRate());
}

void KeepScreenSize(int width, int height) {
    ScreenW = width;
    ScreenH = height;
}

}  // namespace

void CloseButtonAction() { Game = false; }

bool Init(int width, int height, ol::Presentation presentation, std::optional<unsigned> seed) {
    if (!PrepareProcess(seed)) return false;
    if (!FitsTheAddressSpace()) return false;
    if (!DisplayAnswers()) return false;
    // Xlib waits on a server that stops answering from here on for good.
    const StartWatch watch(Unanswered());
    NameWindow();
    // Reading the keys' places is this process's own first word with the X
    // server (the probe's was a child's).
    ol::Setup::CatchLostDisplay();
    platform::ReadKeysByPlace();
    if (!StartAllegro()) return false;
    // From here on no tap is lost: the window shows before the assets are
    // loaded, and a player may press Escape or P at once.
    platform::StartTaps();
    set_window_title("Quorvane");
    RaiseRunFlag();
    // A run already ended has no use for a window or its assets.
    if (!Game) return true;
    if (!OpenWindow(width, height, presentation)) return false;
    KeepNumbersWithAPoint();
    TellDesktop();
    StartPacingToScreen();
    KeepScreenSize(width, height);
    if (!Game) return true;
    if (!StartDrawnRun()) return false;
    StartLiveInput();
    return true;
}

bool InitOffscreen(int width, int height, unsigned seed) {
    if (!PrepareProcess(seed)) return false;
    StartAllegroWithoutDisplay();
    KeepScreenSize(width, height);
    ResetWorld();
    if (!Game) return true;
    return StartDrawnRun();
}

void InitHeadless(int width, int height, unsigned seed) {
    SeedRand(seed);
    PrepareForOutsideEnds();
    StartAllegroWithoutDisplay();
    KeepScreenSize(width, height);
    ResetWorld();
    CreateOpening();
}

void RestartRun(unsigned seed) {
    KillWorld();
    SeedRand(seed);
    Game = !StopRequested();
    ResetWorld();
    CreateOpening();
}

void Exit() {
    // The pad's motors stop before anything that may wait, such as the bus.
    StopLiveInput();
    platform::EndScreenSaverHold();
    mAngle = 0.0f;
    Game = false;
    DeleteShip();
    KillFonts();
    KillImages();
    KillLists();
    KillCursorAndBackground();
    // Star and pick-up destructors above left bursts that will never be drawn.
    KillEmitters();
}
