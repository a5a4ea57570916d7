#include "player/player.h"

#include <cmath>

#include "effects/emitter.h"
#include "effects/glow.h"
#include "pickups/bonus.h"
#include "player/weapon.h"
#include "shots/shot.h"
#include "world/world.h"
#include "ol/core/Elementary.h"

namespace {

// The ship's bursts, in its colour (the death burst at half alpha). The hit
// sparks fly away from the ship's centre through the point hit.
// clang-format off
//                                     dir         size   spread speed angle spread  max  life   count
constexpr BurstRecipe kShipDeathBurst {PD_OUTWARD, 16.0f, 4,     5.0f, 0.0f, 360.0f, 200, 60.0f, 200};
constexpr BurstRecipe kShipHitSparks  {PD_OUTWARD, 8.0f,  2,     5.0f, 0.0f, 60.0f,  5,   10.0f, 5};
// clang-format on

bool Held(InputKey arrow, InputKey letter) { return Input.Held(arrow) || Input.Held(letter); }

// Keeps a velocity component within -limit..limit.
void CapSpeed(float& v, float limit) {
    if (-limit > v)
        v = -limit;
    else if (v > limit)
        v = limit;
}

// Scrolls one camera axis with the ship while it is in the outer third of the
// screen on the side it is heading to.
void Follow(float& cam, float pos, float v, int screenSize) {
    const int third = screenSize / 3;
    const float onScreen = pos - cam;
    if ((onScreen < third && v < 0) || (onScreen > 2 * third && v > 0)) cam += v * Delta;
}

// Brakes one velocity component; one too small to brake stops dead so the ship
// never drifts on a rounding residue.
void Brake(float& v, float f) {
    if (v <= -f)
        v += f * Delta;
    else if (v >= f)
        v -= f * Delta;
    else
        v = 0;
}

}  // namespace

CPlayer::CPlayer(float x, float y, float radius, float maxSpeed, float maxHealth, ol::Rgba color)
    : x(x),
      y(y),
      vx(0),
      vy(0),
      radius(radius),
      aimAngle(0),
      glow(0.5f),
      maxSpeed(maxSpeed),
      health(maxHealth),
      maxHealth(maxHealth),
      glowDir(1),
      color(color),
      weapon(new CParticleCannon(GunOf(WeaponKind::ParticleCannon).fireDelay,
                                 GunOf(WeaponKind::ParticleCannon).shotLife)) {}

CPlayer* NewShip(float x, float y) { return new CPlayer(x, y, 25.0f, 2.0f, 5.0f, kShipOrange); }

CPlayer::~CPlayer() {
    Burst(kShipDeathBurst, x, y, color.WithAlpha(0.5f));
    delete weapon;
    weapon = nullptr;
}

void CPlayer::Think() {
    ThinkMove();
    ThinkShoot();
}

void CPlayer::ThinkMove() {
    // Aim: the result spans -270..90 degrees, which the weapons' truncation relies on.
    const float sx = x - CamX;
    const float sy = y - CamY;
    aimAngle = ol::Atan2f(sx - Input.mouseX, sy - Input.mouseY) * (-180.0 / kPi) - 90.0;

    // Thrust, withheld towards an edge the ship is already close to.
    const float a = maxSpeed / 10 * Delta;
    if (Held(IK_LEFT, IK_A) && x > radius + 5) vx -= a;
    if (Held(IK_RIGHT, IK_D) && x < WorldW() - radius - 5) vx += a;
    if (Held(IK_UP, IK_W) && y > radius + 5) vy -= a;
    if (Held(IK_DOWN, IK_S) && y < WorldH() - radius - 5) vy += a;

    CapSpeed(vx, maxSpeed);
    CapSpeed(vy, maxSpeed);

    x += vx * Delta;
    y += vy * Delta;

    Follow(CamX, x, vx, ScreenW);
    Follow(CamY, y, vy, ScreenH);

    const float f = maxSpeed / 25;
    Brake(vx, f);
    Brake(vy, f);
}

void CPlayer::ThinkShoot() {
    if (weapon == nullptr) return;
    weapon->Update(x, y, aimAngle);
    weapon->Think();
}

void CPlayer::ThinkGetHit(int index) {
    CShot* shot = EShots[index];
    if (shot == nullptr) return;
    const float dx = shot->x - x;
    const float dy = shot->y - y;
    if (radius * radius < dx * dx + dy * dy) return;

    health -= shot->damage;
    if (health < 0) health = 0;

    const float hitAngle = ol::Atan2f(dy, dx) * 180.0 / kPi;
    Burst(kShipHitSparks.WithAngle(hitAngle), shot->x, shot->y, color);

    KillEShot(index);
}

void CPlayer::Draw() {
    PulseGlow(glow, glowDir, 0.008);

    const float healthRadius = health / maxHealth * radius;

    DrawHalo(x, y, radius * 5, color, glow);

    const float accuracy = ol::Settings::GetCircleAccuracy();
    ol::Circle(ol::Vec2D(x, y), radius, 2.0f, accuracy).DrawOutline(color.WithAlpha(0.8f));
    ol::Circle(ol::Vec2D(x, y), healthRadius, 2.0f, accuracy).Draw(color.WithAlpha(0.4f));
}

void CPlayer::PickupBonus(CBonus* bonus) {
    if (bonus == nullptr) return;
    if (dynamic_cast<CWeaponBonus*>(bonus) != nullptr) {
        TakeWeapon(NewWeapon(bonus->type));
    } else if (dynamic_cast<CPowerup*>(bonus) != nullptr) {
        if (bonus->type == 0) Heal(maxHealth / 10);
    } else if (dynamic_cast<CBomb*>(bonus) != nullptr) {
        if (bonus->type == 0) BombExplode(bonus);
    }
}

void CPlayer::TakeWeapon(CWeapon* fresh) {
    if (fresh == nullptr) return;
    delete weapon;
    weapon = fresh;
}

void CPlayer::Heal(float amount) {
    health += amount;
    if (health > maxHealth) health = maxHealth;
}

void ThinkPlayer() {
    if (P1 == nullptr) return;
    P1->Think();
    if (P1->health <= 0) {
        delete P1;
        P1 = nullptr;
    }
}

void DrawPlayer() {
    if (P1 != nullptr) P1->Draw();
}
