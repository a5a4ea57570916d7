#pragma once
#include "ol/core/Rgba.h"

// The ship's gun: fires into Shots while the left button is held and it is ready.
class CWeapon {
public:
    CWeapon(float fireDelay, float shotLife, float spread);
    virtual void ThinkShoot() = 0;
    virtual void Think() = 0;
    virtual ~CWeapon();

    void Update(float x, float y, float angle);

    float x, y;       // firing point, world pixels
    float angle;      // aim, degrees
    float shotLife;   // life of every projectile fired
    float fireDelay;  // cooldown after a trigger
    float cooldown;   // may fire at 0 or less; falls 0.1 x Delta a frame
    float spread;     // random angle spread, degrees; 0 for none

protected:
    // The angle of one projectile: the aim truncated towards zero, plus the
    // random spread offset when there is one.
    float ShotAngle() const;
    // Fires when ready and the button is held, then advances the cooldown.
    template <class Fire>
    void Trigger(Fire fire);
    // Trigger that fires one shot of kind Shot from the gun's point.
    template <class Shot>
    void FireSingle(float size, float speed, const ol::Rgba& color, float damage);
};

class CProtonGun : public CWeapon {
public:
    CProtonGun(float fireDelay, float shotLife);
    void ThinkShoot() override;
    void Think() override;
};

class CStarGun : public CWeapon {
public:
    CStarGun(float fireDelay, float shotLife);
    void ThinkShoot() override;
    void Think() override;
};

class CLaserGun : public CWeapon {
public:
    CLaserGun(float fireDelay, float shotLife);
    void ThinkShoot() override;
    void Think() override;
};

class CLaserShotGun : public CWeapon {
public:
    CLaserShotGun(float fireDelay, float shotLife);
    void ThinkShoot() override;
    void Think() override;
};

class CParticleCannon : public CWeapon {
public:
    CParticleCannon(float fireDelay, float shotLife);
    void ThinkShoot() override;
    void Think() override;
};

// A fresh, ready gun of a weapon pick-up's type (0 proton, 1 star, 2 laser,
// 3 laser shotgun, 4 particle cannon); null for any other type.
CWeapon* NewWeapon(int type);
