#include "shell/startup.h"

#include <GL/gl.h>
#include <allegro.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "effects/emitter.h"
#include "enemies/enemy.h"
#include "pickups/bonus.h"
#include "player/player.h"
#include "shell/world.h"
#include "shots/shot.h"

namespace {

// How many numbered images each list needs: the game indexes up to these.
struct NumberedSet {
    const char* directory;
    std::vector<ol::Bitmap*>* list;
    size_t required;
};

const NumberedSet kNumberedSets[] = {
    {"data/projectiles/", &BMPSHOT, 3},
    {"data/weapons/", &BMPWEAPON, 5},
    {"data/bonuses/", &BMPPOWERUP, 1},
    {"data/bombs/", &BMPBOMB, 1},
};

const char kCursorFile[] = "data/cursor.png";
const char kCursorAlphaFile[] = "data/cursor_a.png";
const char kBackgroundFile[] = "data/backgrounds/1.png";
const char kFpsFontFile[] = "data/fonts/fps.ttf";
const char kMainFontFile[] = "data/fonts/main.ttf";

void Fail(const std::string& what) { std::fprintf(stderr, "quorvane: %s\n", what.c_str()); }

std::string DisplayName() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr ? display : "";
}

// Why Allegro could not start: nearly always the X display.
std::string ProgramProblem() {
    if (DisplayName().empty()) return "no X display (DISPLAY is not set)";
    if (allegro_error[0] != '\0') return allegro_error;
    return "the X display '" + DisplayName() + "' cannot be reached";
}

std::string ScreenProblem() {
    if (allegro_error[0] != '\0') return allegro_error;
    return "no suitable OpenGL mode";
}

std::string WindowName(int width, int height) {
    return "a window of " + std::to_string(width) + "x" + std::to_string(height);
}

bool FileExists(const std::string& name) { return access(ol::ResolvePath(name).c_str(), R_OK) == 0; }

// A file that is there but did not load is named as unreadable.
void NoteFile(std::vector<std::string>& missing, const std::string& name) {
    missing.push_back(FileExists(name) ? name + " (unreadable)" : name);
}

void NoteBitmap(std::vector<std::string>& missing, const ol::Bitmap* bitmap, const std::string& file,
                const std::string& alphaFile = "") {
    if (bitmap != nullptr && bitmap->IsValid()) return;
    const bool both = FileExists(file) && (alphaFile.empty() || FileExists(alphaFile));
    if (both) {
        missing.push_back(file + (alphaFile.empty() ? "" : " with " + alphaFile) + " (unreadable)");
        return;
    }
    if (!FileExists(file)) missing.push_back(file);
    if (!alphaFile.empty() && !FileExists(alphaFile)) missing.push_back(alphaFile);
}

// Full screen falls back to a window of the same size (Xvfb, for one, has no
// full-screen GL modes).
bool OpenScreen(int width, int height, bool fullscreen, int rate) {
    if (ol::Setup::SetupScreen(width, height, fullscreen, 32, 8, rate)) return true;
    if (fullscreen) {
        Fail("full screen is not available (" + ScreenProblem() + "); using " +
             WindowName(width, height) + " instead");
        // The title only reaches the window when it is set before the mode.
        set_window_title("Quorvane");
        if (ol::Setup::SetupScreen(width, height, false, 32, 8, rate)) return true;
    }
    Fail("cannot open the screen: " + WindowName(width, height) + " failed: " + ScreenProblem());
    return false;
}

// One line naming every required file that did not load; false if there was any.
bool ReportMissingAssets() {
    const std::vector<std::string> missing = MissingAssets();
    if (missing.empty()) return true;
    std::string names;
    for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
    Fail("cannot start: missing data files beside " + ol::ExecutableDir() + ": " + names);
    return false;
}

void SpawnOpeningEnemy() {
    const float reach = P1->radius + 15.0f + 10.0f;
    int x, y;
    do {
        x = rand() % (SCREEN_W - 100) + 50;
        y = rand() % (SCREEN_H - 100) + 50;
    } while ((x - P1->x) * (x - P1->x) + (y - P1->y) * (y - P1->y) <= reach * reach);
    const int colourIndex = rand() % 7;
    const int kind = rand() % 2;
    if (kind == 0)
        Enemies.push_back(
            new CEnemyShooter(3, x, y, 15.0f, 1.0f, 1.0f, 2.0f, 2.0f, Colors[colourIndex]));
    else
        Enemies.push_back(new CEnemyChaser(3, x, y, 7.5f, 1.0f, 1.0f, 2.0f, 0.5f, Colors[0]));
}

void ReleaseBitmap(ol::Bitmap*& bitmap) {
    if (bitmap == nullptr) return;
    bitmap->Destroy(false);
    delete bitmap;
    bitmap = nullptr;
}

}  // namespace

void CloseButtonAction() { Game = false; }

bool Init(int width, int height, bool fullscreen) {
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
    BmpCursor = new ol::Bitmap(kCursorFile, kCursorAlphaFile, 0);
    BmpBG = new ol::Bitmap(kBackgroundFile, 0);
    LoadFonts();
    if (!ReportMissingAssets()) {
        Exit();
        return false;
    }
    Kills = 0;
    Exp = 0.0f;
    return true;
}

void CreateOpening() {
    P1 = new CPlayer(SCREEN_W / 2, SCREEN_H / 2, 25.0f, 2.0f, 5.0f, ol::Rgba(1.0, 0.7, 0.0, 1.0));
    for (int i = 0; i < 10; ++i) SpawnOpeningEnemy();
    Bonus.push_back(new CBomb(0, SCREEN_W / 2 - 100, SCREEN_H / 2, 45.0f, 10.0f, 0.8f,
                              ol::Rgba(1.0, 0.7, 0.0, 0.8)));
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
    ReleaseBitmap(BmpCursor);
    ReleaseBitmap(BmpBG);
    // Star and pick-up destructors above left bursts that will never be drawn.
    KillEmitters();
}

void LoadImages() {
    for (const NumberedSet& set : kNumberedSets) LoadBMPs(set.directory, set.list);
}

void LoadBMPs(std::string directory, std::vector<ol::Bitmap*>* list) {
    for (int n = 1;; ++n) {
        const std::string number = std::to_string(n);
        // The first absent number is the normal end of the set, not a fault to log.
        if (access(ol::ResolvePath(directory + number + ".png").c_str(), F_OK) != 0) return;
        auto* bitmap = new ol::Bitmap(directory + number + ".png", directory + number + "_a.png", 0);
        if (!bitmap->IsValid()) {
            delete bitmap;
            return;
        }
        list->push_back(bitmap);
    }
}

void LoadFonts() {
    const ol::Rgba white(1.0, 1.0, 1.0, 1.0);
    FPSFONT.Load(kFpsFontFile, 15, 15, white, 0, true);
    MFont.Load(kMainFontFile, 20, 15, white, 0, true);
}

void KillImages() {
    for (const NumberedSet& set : kNumberedSets) {
        for (ol::Bitmap* bitmap : *set.list) {
            bitmap->Destroy(false);
            delete bitmap;
        }
        set.list->clear();
    }
}

void KillFonts() { FPSFONT.Destroy(false); }

std::vector<std::string> MissingAssets() {
    std::vector<std::string> missing;
    for (const NumberedSet& set : kNumberedSets) {
        const std::string directory = set.directory;
        // The first pair not loaded ended the sequence; later ones were never tried.
        for (size_t n = set.list->size() + 1; n <= set.required; ++n) {
            const std::string number = std::to_string(n);
            const std::string file = directory + number + ".png";
            const std::string alphaFile = directory + number + "_a.png";
            if (n == set.list->size() + 1) {
                NoteBitmap(missing, nullptr, file, alphaFile);
                continue;
            }
            if (!FileExists(file)) missing.push_back(file);
            if (!FileExists(alphaFile)) missing.push_back(alphaFile);
        }
    }
    NoteBitmap(missing, BmpCursor, kCursorFile, kCursorAlphaFile);
    NoteBitmap(missing, BmpBG, kBackgroundFile);
    if (!FPSFONT.IsValid()) NoteFile(missing, kFpsFontFile);
    if (!MFont.IsValid()) NoteFile(missing, kMainFontFile);
    return missing;
}
