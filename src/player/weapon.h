#pragma once
#include "ol/core/Rgba.h"

// The five guns, numbered by the weapon pick-up type that selects them, which
// is also the index of the pick-up's image in BMPWEAPON.
enum class WeaponKind : short { Proton, Star, Laser, LaserShot, ParticleCannon };
constexpr int kWeaponKinds = 5;

// The projectile class a gun fires.
enum class Projectile { Proton, Star, Laser, Beam };

// One gun's numbers. Every shot a gun fires has generation 0 and opacity 0.8.
// The first three are what the game makes the gun with; a gun then uses its
// own members of those names.
struct Gun {
    float fireDelay;     // cooldown after a trigger
    float shotLife;      // life of every shot fired
    float spread;        // random angle spread, degrees; 0 for none
    Projectile fires;    // the shot's class
    int perTrigger;      // shots per trigger
    bool drawnSpeed;     // each shot's speed is speed + (rand() % 100 - 50) x 0.2
    float size;          // shot size; a laser makes its own 0
    float speed;         // shot speed
    float damage;        // health a shot takes per hit
    ol::Rgba shotColor;  // the shots' tint
    ol::Rgba pickUp;     // the glow of the weapon pick-up that gives this gun
    char letter;         // the gun in a run's digest: a class's name is the compiler's
};

// The table's row for a kind.
const Gun& GunOf(WeaponKind kind);
// The kind a weapon pick-up's type names; false for a type no gun has.
bool KindOfType(int type, WeaponKind& kind);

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
    template <class Action>
    void Trigger(Action fire);
    // The trigger every gun pulls: the shots its row names, of the gun's own
    // shotLife.
    void Fire(const Gun& gun);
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

// A fresh, ready gun of a weapon pick-up's type (a WeaponKind's number); null
// for any other type.
CWeapon* NewWeapon(int type);
// The kind of a gun (a run-time type test).
WeaponKind KindOf(const CWeapon& weapon);
