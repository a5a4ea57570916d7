#include "shell/startup.h"

#include <GL/gl.h>
#include <allegro.h>

#include <cstdlib>
#include <ctime>

#include "effects/emitter.h"
#include "enemies/enemy.h"
#include "pickups/bonus.h"
#include "player/player.h"
#include "shell/assets.h"
#include "shell/ending.h"
#include "shell/opening.h"
#include "shell/problems.h"
#include "shell/screen.h"
#include "shots/shot.h"
#include "world/world.h"

void CloseButtonAction() { Game = false; }

bool Init(int width, int height, bool fullscreen) {
    srand(time(nullptr));
    PrepareForOutsideEnds();
    const bool started = ol::Setup::SetupProgram(ol::Setup::kAllDevices);
    TakeOverStopSignals();
    if (!started) {
        Fail("cannot open the screen: " + ProgramProblem());
        return false;
    }
    set_window_title("Quorvane");
    // Raised before the close button is wired, so that a close during start-up
    // is not overwritten: the loop then never runs. A stop signal that came
    // before this line left its mark in StopRequested.
    Game = true;
    if (StopRequested()) Game = false;
    set_close_button_callback(CloseButtonAction);
    // A run already ended has no use for a window or its assets.
    if (!Game) return true;
    request_refresh_rate(85);
    if (!OpenScreen(width, height, fullscreen, get_refresh_rate())) {
        Game = false;
        return false;
    }
    if (!Game) return true;
    glEnable(GL_POLYGON_SMOOTH);
    ol::Canvas::SetPixelWriteMode(ol::Canvas::kWriteColorAndAlpha);
    mAngle = 0.0f;
    CreateOpening();
    LoadImages();
    LoadCursorAndBackground();
    LoadFonts();
    if (!ReportMissingAssets()) {
        Exit();
        return false;
    }
    Kills = 0;
    Exp = 0.0f;
    return true;
}

void Exit() {
    mAngle = 0.0f;
    Game = false;
    if (P1 != nullptr) {
        delete P1;
        P1 = nullptr;
    }
    KillFonts();
    KillImages();
    KillEmitters();
    KillEnemies();
    KillShots();
    KillBonuses();
    KillCursorAndBackground();
    // Star and pick-up destructors above left bursts that will never be drawn.
    KillEmitters();
}
