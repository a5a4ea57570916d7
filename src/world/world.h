#pragma once
// Everything more than one part of the game shares. Only the game thread
// touches these, except Game (see there).
#include <atomic>
#include <vector>

#include "ol/ol.h"
#include "world/random.h"
#include "world/rate.h"

class CPlayer;
class CEnemy;
class CShot;
class CBonus;
class CEmitter;

// The main loop runs while true; the close button and stop signals clear it
// from outside the game thread.
extern std::atomic<bool> Game;
// Frame-time factor: kRuleFrameRate / measured fps (1.0 at 85 fps); 0 before the first
// measurement.
extern float Delta;
extern float FPS;         // measured frames per second, rounded
extern float CamX, CamY;  // world position of the screen's top-left corner, pixels
extern float mAngle;      // spin of the cursor and its glow, radians
extern bool LB_Down;      // the left mouse button is held this frame
extern long Kills;        // enemies destroyed
extern float Exp;         // experience score

// The keys the game reads, as bits of InputSnapshot::keys.
enum InputKey : unsigned {
    IK_LEFT = 1u << 0,
    IK_RIGHT = 1u << 1,
    IK_UP = 1u << 2,
    IK_DOWN = 1u << 3,
    IK_A = 1u << 4,
    IK_D = 1u << 5,
    IK_W = 1u << 6,
    IK_S = 1u << 7,
    IK_ESC = 1u << 8,
    IK_Z = 1u << 9,
    IK_PAUSE = 1u << 10,  // P, the Pause key or a pad's Start
};
constexpr unsigned kAllInputKeys = (1u << 11) - 1;

// The player's input for one frame, taken once at the frame's input step;
// everything later in the frame reads this, never the platform.
struct InputSnapshot {
    unsigned keys = 0;  // InputKey bits held
    int mouseX = 0;     // pointer, screen pixels from the left
    int mouseY = 0;     // pointer, screen pixels from the top
    int buttons = 0;    // mouse buttons held: bit 0 left, 1 right, 2 middle
    // The frame is paused: nothing thinks, spawns or ages, and time stands still.
    bool paused = false;

    bool Held(InputKey k) const { return (keys & k) != 0; }
    bool operator==(const InputSnapshot& o) const {
        return keys == o.keys && mouseX == o.mouseX && mouseY == o.mouseY && buttons == o.buttons &&
               paused == o.paused;
    }
};
extern InputSnapshot Input;  // this frame's input

extern int ScreenW, ScreenH;  // the screen mode's size, pixels; set by Init (tests set it)

extern CPlayer* P1;                          // the ship, owned; null once destroyed
extern ol::TextRenderer FPSFONT;             // font of the right-hand HUD lines
extern ol::TextRenderer MFont;               // font of the left-hand HUD lines
extern ol::Bitmap* BmpBG;                    // background image
extern ol::Bitmap* BmpCursor;                // mouse cursor image
extern std::vector<ol::Bitmap*> BMPSHOT;     // 0 glow sprite, 1 proton, 2 star (256x256)
extern std::vector<ol::Bitmap*> BMPWEAPON;   // weapon pick-up icons by weapon type (64x64)
extern std::vector<ol::Bitmap*> BMPPOWERUP;  // power-up icons (64x64)
extern std::vector<ol::Bitmap*> BMPBOMB;     // bomb icons (64x64)

// Entity lists; each owns the objects it points to.
extern std::vector<CEnemy*> Enemies;
extern std::vector<CShot*> Shots;   // the player's shots
extern std::vector<CShot*> EShots;  // the enemies' shots
extern std::vector<CBonus*> Bonus;  // pick-ups
extern std::vector<CEmitter*> Emitters;

using ol::kPi;

extern const ol::Rgba
    Colors[7];  // enemy palette: red, orange, yellow, blue, cyan, purple, green (alpha 180)

// World size in pixels: 1.5 times the screen mode's size (ScreenW, ScreenH).
float WorldW();
float WorldH();

// Calls step(index, entry) for each entry that is not null, by index with the
// size re-read before each step: entries are removed and appended during a
// walk. After a removal the index still advances, so the entry that slides
// into the freed place waits for the next frame.
template <class T, class Step>
void ForEachLive(std::vector<T*>& list, Step step) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] != nullptr) step(static_cast<int>(i), list[i]);
}

// Deletes entry index (if not null), nulls it and erases it. The entry is
// looked up again after the delete, since destructors may append to the list.
template <class T>
void RemoveAt(std::vector<T*>& list, int index) {
    if (list[index] != nullptr) delete list[index];
    list[index] = nullptr;
    list.erase(list.begin() + index);
}

// Deletes every entry, re-reading the size before each step (destructors may
// append, and what they append is deleted by the same walk), then clears.
template <class T>
void RemoveAll(std::vector<T*>& list) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] != nullptr) delete list[i];
        list[i] = nullptr;
    }
    list.clear();
}
