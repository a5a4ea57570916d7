/*
 * Defines the state the game's parts share, with its values before set-up: null pointers, empty
 * lists, an 800x600 screen.
 */
#include "world/world.h"

std::atomic<bool> Game{false};
float Delta = 0.0f;
float FPS = 0.0f;
float CamX = 0.0f, CamY = 0.0f;
float mAngle = 0.0f;
bool LB_Down = false;
long Kills = 0;
float Exp = 0.0f;
InputSnapshot Input;
int ScreenW = 800, ScreenH = 600;

CPlayer* P1 = nullptr;
ol::TextRenderer FPSFONT;
ol::TextRenderer MFont;
ol::Bitmap* BmpBG = nullptr;
ol::Bitmap* BmpCursor = nullptr;
std::vector<ol::Bitmap*> BMPSHOT;
std::vector<ol::Bitmap*> BMPWEAPON;
std::vector<ol::Bitmap*> BMPPOWERUP;
std::vector<ol::Bitmap*> BMPBOMB;

// The vectors hold raw owning pointers, so clearing one frees nothing by itself; RemoveAt and
// RemoveAll delete first.
std::vector<CEnemy*> Enemies;
std::vector<CShot*> Shots;
std::vector<CShot*> EShots;
std::vector<CBonus*> Bonus;
std::vector<CEmitter*> Emitters;

const ol::Rgba Colors[7] = {
    ol::Rgba(255, 0, 0, 180), ol::Rgba(255, 150, 0, 180), ol::Rgba(255, 255, 0, 180),
    ol::Rgba(0, 0, 255, 180), ol::Rgba(0, 255, 255, 180), ol::Rgba(138, 0, 173, 180),
    ol::Rgba(0, 255, 0, 180),
};

// Computed on every call, so it follows a change of ScreenW; 800 gives 1200.
float WorldW() { return 1.5f * ScreenW; }
float WorldH() { return 1.5f * ScreenH; }
