#include "shell/startup.h"

#include <GL/gl.h>
#include <allegro.h>

#include <malloc.h>

#include <cstdlib>
#include <ctime>

#include "effects/emitter.h"
#include "enemies/enemy.h"
#include "pickups/bonus.h"
#include "player/player.h"
#include "shell/assets.h"
#include "shell/opening.h"
#include "shell/problems.h"
#include "shell/screen.h"
#include "shots/shot.h"
#include "world/world.h"

void CloseButtonAction() { Game = false; }

// The GL driver allocates and frees large blocks around every draw; by
// default glibc maps them fresh and hands freed memory back each time, and
// the page faults cost more than the drawing. Set before anything is allocated.
void HoldHeap() {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

bool Init(int width, int height, bool fullscreen) {
    HoldHeap();
    srand(time(nullptr));
    if (!ol::Setup::SetupProgram(7)) {
        Fail("cannot open the screen: " + ProgramProblem());
        return false;
    }
    set_window_title("Quorvane");
    // Raised before the close button is wired, so that a close during start-up
    // is not overwritten: the loop then never runs.
    Game = true;
    set_close_button_callback(CloseButtonAction);
    request_refresh_rate(85);
    if (!OpenScreen(width, height, fullscreen, get_refresh_rate())) {
        Game = false;
        return false;
    }
    glEnable(GL_POLYGON_SMOOTH);
    ol::Canvas::SetPixelWriteMode(0);
    mAngle = 0.0f;
    CreateOpening();
    LoadImages();
    LoadCursorAndBackground();
    LoadFonts();
    if (!ReportMissingAssets()) {
        Exit();
        return false;
    }
    ShareImageTexture();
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
