/*
 * Turns the held left button into shots. Each frame the ship calls Update with its position and
 * aim, then Think, which leads through the gun's own ThinkShoot to the shared Fire and Trigger,
 * and the new shots go into Shots. The gun classes differ only in the table row they name: it
 * gives the shots' class, number, size, speed, damage and colour, while delay, life and spread are
 * read from the gun's own members.
 */
#include "player/weapon.h"

#include <cstdlib>

#include "player/player.h"
#include "shots/laser.h"
#include "shots/proton.h"
#include "world/world.h"

namespace {

constexpr float kStartOpacity = 0.8f;
// Shared by both laser rows: the fifteen shots of one LaserShot trigger carry 0.3 together.
constexpr float kLaserDamage = 0.02f;

// The caller owns the new shot. Every Projectile has its case, so null is left for a value outside
// the enumeration.
CShot* NewShot(Projectile kind, float x, float y, float size, float angle, float speed,
               const ol::Rgba& color, float life, float damage) {
    switch (kind) {
        case Projectile::Proton:
            return new CProton(0, x, y, size, angle, kStartOpacity, speed, color, life, damage);
        case Projectile::Star:
            return new CStar(0, x, y, size, angle, kStartOpacity, speed, color, life, damage);
        case Projectile::Laser:
            return new CLaser(0, x, y, size, angle, kStartOpacity, speed, color, life, damage);
        case Projectile::Beam:
            return new CParticleBeam(0, x, y, size, angle, kStartOpacity, speed, color, life,
                                     damage);
    }
    return nullptr;
}

}  // namespace

// Rows stand in WeaponKind's order, since the kind is the index and is not checked here. The table
// is built on the first call and lasts as long as the program, so the reference may be kept.
const Gun& GunOf(WeaponKind kind) {
    static const ol::Rgba orangeGlow = kShipOrange.WithAlpha(0.8f);
    // Delay, shot life, spread; what it fires, how many, drawn speeds; size,
    // speed, damage; the shots' colour, the pick-up's glow; the digest's letter.
    static const Gun guns[kWeaponKinds] = {
        {1.0f, 30.0f, 10.0f, Projectile::Proton, 1, false, 32.0f, 4.0f, 1.0f,
         ol::Rgba(0.5, 0.5, 1.0, 0.8), ol::Rgba(0.5, 0.5, 1.0, 0.8), 'P'},
        {5.0f, 60.0f, 0.0f, Projectile::Star, 1, false, 80.0f, 2.0f, 1.0f,
         ol::Rgba(0.5, 1.0, 1.0, 0.5), ol::Rgba(0.5, 1.0, 1.0, 0.8), 'S'},
        {0.5f, 50.0f, 0.0f, Projectile::Laser, 1, false, 5.0f, 20.0f, kLaserDamage, kLaserColor,
         orangeGlow, 'L'},
        {8.0f, 50.0f, 10.0f, Projectile::Laser, 15, true, 5.0f, 20.0f, kLaserDamage, kLaserColor,
         orangeGlow, 'G'},
        {20.0f, 60.0f, 0.0f, Projectile::Beam, 1, false, 5.0f, 20.0f, 0.1f,
         ol::Rgba(100, 50, 255, 230), ol::Rgba(0.6, 0.2, 1.0, 0.8), 'C'},
    };
    return guns[static_cast<int>(kind)];
}

// Only 0 to 4 pass, which keeps GunOf inside its table; on false, kind is left as it was.
bool KindOfType(int type, WeaponKind& kind) {
    if (type < 0 || type >= kWeaponKinds) return false;
    kind = static_cast<WeaponKind>(type);
    return true;
}

// With the cooldown at 0 a new gun can fire in its first Think; firing point and aim stay 0 until
// Update.
CWeapon::CWeapon(float fireDelay, float shotLife, float spread)
    : x(0), y(0), angle(0), shotLife(shotLife), fireDelay(fireDelay), cooldown(0), spread(spread) {}

CWeapon::~CWeapon() = default;

void CWeapon::Update(float x, float y, float angle) {
    this->x = x;
    this->y = y;
    this->angle = angle;
}

float CWeapon::ShotAngle() const {
    // Truncation towards zero: every projectile flies at a whole degree.
    const int aim = static_cast<int>(angle);
    if (spread > 0) {
        const int s = static_cast<int>(spread);
        // With a spread of 10 and a Rand() of 0 or more, this adds -10 to 9 degrees. A positive
        // spread must be at least 0.5, or the modulus is 0.
        return static_cast<float>(aim + Rand() % static_cast<int>(2 * spread) - s);
    }
    return static_cast<float>(aim);
}

template <class Action>
void CWeapon::Trigger(Action fire) {
    if (cooldown <= 0 && LB_Down) {
        fire();
        // Set, not added to, so a long wait below 0 earns no extra shots. The firing frame counts
        // down too: at Delta 1 a delay of 5 lasts about 50 frames.
        cooldown = fireDelay;
    }
    // Runs down with the button up too, so a released gun is ready again.
    cooldown -= 0.1 * Delta;
}

void CWeapon::Fire(const Gun& gun) {
    Trigger([&] {
        for (int i = 0; i < gun.perTrigger; ++i) {
            // The angle is drawn before the speed, shot by shot.
            const float a = ShotAngle();
            // The draw adds -10 to 9.8, so a row speed of 20 gives 10 to 29.8.
            const float speed = gun.drawnSpeed ? (Rand() % 100 - 50) * 0.2 + gun.speed : gun.speed;
            Shots.push_back(
                NewShot(gun.fires, x, y, gun.size, a, speed, gun.shotColor, shotLife, gun.damage));
        }
    });
}

CProtonGun::CProtonGun(float fireDelay, float shotLife)
    : CWeapon(fireDelay, shotLife, GunOf(WeaponKind::Proton).spread) {}

void CProtonGun::ThinkShoot() { Fire(GunOf(WeaponKind::Proton)); }

void CProtonGun::Think() { ThinkShoot(); }

CStarGun::CStarGun(float fireDelay, float shotLife)
    : CWeapon(fireDelay, shotLife, GunOf(WeaponKind::Star).spread) {}

void CStarGun::ThinkShoot() { Fire(GunOf(WeaponKind::Star)); }

void CStarGun::Think() { ThinkShoot(); }

CLaserGun::CLaserGun(float fireDelay, float shotLife)
    : CWeapon(fireDelay, shotLife, GunOf(WeaponKind::Laser).spread) {}

void CLaserGun::ThinkShoot() { Fire(GunOf(WeaponKind::Laser)); }

void CLaserGun::Think() { ThinkShoot(); }

CLaserShotGun::CLaserShotGun(float fireDelay, float shotLife)
    : CWeapon(fireDelay, shotLife, GunOf(WeaponKind::LaserShot).spread) {}

void CLaserShotGun::ThinkShoot() { Fire(GunOf(WeaponKind::LaserShot)); }

void CLaserShotGun::Think() { ThinkShoot(); }

CParticleCannon::CParticleCannon(float fireDelay, float shotLife)
    : CWeapon(fireDelay, shotLife, GunOf(WeaponKind::ParticleCannon).spread) {}

void CParticleCannon::ThinkShoot() { Fire(GunOf(WeaponKind::ParticleCannon)); }

void CParticleCannon::Think() { ThinkShoot(); }

CWeapon* NewWeapon(int type) {
    WeaponKind kind;
    // Has to come before GunOf: a failed lookup leaves kind unset.
    if (!KindOfType(type, kind)) return nullptr;
    const Gun& gun = GunOf(kind);
    switch (kind) {
        case WeaponKind::Proton:
            return new CProtonGun(gun.fireDelay, gun.shotLife);
        case WeaponKind::Star:
            return new CStarGun(gun.fireDelay, gun.shotLife);
        case WeaponKind::Laser:
            return new CLaserGun(gun.fireDelay, gun.shotLife);
        case WeaponKind::LaserShot:
            return new CLaserShotGun(gun.fireDelay, gun.shotLife);
        case WeaponKind::ParticleCannon:
            return new CParticleCannon(gun.fireDelay, gun.shotLife);
    }
    return nullptr;
}

WeaponKind KindOf(const CWeapon& weapon) {
    if (dynamic_cast<const CProtonGun*>(&weapon) != nullptr) return WeaponKind::Proton;
    if (dynamic_cast<const CStarGun*>(&weapon) != nullptr) return WeaponKind::Star;
    if (dynamic_cast<const CLaserGun*>(&weapon) != nullptr) return WeaponKind::Laser;
    if (dynamic_cast<const CLaserShotGun*>(&weapon) != nullptr) return WeaponKind::LaserShot;
    // Any class not tested above ends up here, so a new gun needs its own test.
    return WeaponKind::ParticleCannon;
}
