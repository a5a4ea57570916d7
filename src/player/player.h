#pragma once
#include "ol/ol.h"

class CWeapon;
class CBonus;

class CPlayer {
public:
    CPlayer(float x, float y, float radius, float maxSpeed, float maxHealth, ol::Rgba color);
    virtual ~CPlayer();  // death burst, then the weapon is deleted

    void Think();
    void ThinkMove();
    void ThinkShoot();
    void ThinkGetHit(int index);
    // What a collected pick-up does to the ship: a new gun, health, or a bomb blast.
    void PickupBonus(CBonus* bonus);
    // Replaces the gun by fresh (kept when null), even by a gun of the same kind.
    void TakeWeapon(CWeapon* fresh);
    // Adds health, up to maxHealth.
    void Heal(float amount);
    void Draw();

    float x, y;      // centre, world pixels
    float vx, vy;    // velocity, pixels per frame at 85 fps
    float radius;    // body, hit and reach radius, pixels
    float aimAngle;  // degrees, from the ship towards the pointer (-270..90)
    float glow;      // halo opacity, pulses 0.5..0.8
    float maxSpeed;  // speed limit per axis, pixels per frame
    float health;
    float maxHealth;
    short glowDir;  // +1 or -1
    ol::Rgba color;
    CWeapon* weapon;  // owned; never null while the ship lives
};

// The ship's orange; the bombs and the laser guns' pick-ups glow in it.
inline const ol::Rgba kShipOrange(1.0, 0.7, 0.0, 1.0);

// The ship every run starts with, at (x, y): radius 25, top speed 2, health 5, orange.
CPlayer* NewShip(float x, float y);

void ThinkPlayer();
void DrawPlayer();
