#include "player/weapon.h"

#include <cstdlib>

#include "shots/laser.h"
#include "shots/proton.h"
#include "world/world.h"

namespace {

constexpr float kStartOpacity = 0.8f;

const ol::Rgba& ProtonColor() {
    static const ol::Rgba c(0.5, 0.5, 1.0, 0.8);
    return c;
}
const ol::Rgba& StarColor() {
    static const ol::Rgba c(0.5, 1.0, 1.0, 0.5);
    return c;
}
const ol::Rgba& BeamColor() {
    static const ol::Rgba c(100, 50, 255, 230);
    return c;
}

}  // namespace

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
        return static_cast<float>(aim + Rand() % static_cast<int>(2 * spread) - s);
    }
    return static_cast<float>(aim);
}

template <class Fire>
void CWeapon::Trigger(Fire fire) {
    if (cooldown <= 0 && LB_Down) {
        fire();
        cooldown = fireDelay;
    }
    // Runs down with the button up too, so a released gun is ready again.
    cooldown -= 0.1 * Delta;
}

CProtonGun::CProtonGun(float fireDelay, float shotLife) : CWeapon(fireDelay, shotLife, 10.0f) {}

template <class Shot>
void CWeapon::FireSingle(float size, float speed, const ol::Rgba& color, float damage) {
    Trigger([&] {
        Shots.push_back(
            new Shot(0, x, y, size, ShotAngle(), kStartOpacity, speed, color, shotLife, damage));
    });
}

void CProtonGun::ThinkShoot() { FireSingle<CProton>(32.0f, 4.0f, ProtonColor(), 1.0f); }

void CProtonGun::Think() { ThinkShoot(); }

CStarGun::CStarGun(float fireDelay, float shotLife) : CWeapon(fireDelay, shotLife, 0.0f) {}

void CStarGun::ThinkShoot() { FireSingle<CStar>(80.0f, 2.0f, StarColor(), 1.0f); }

void CStarGun::Think() { ThinkShoot(); }

CLaserGun::CLaserGun(float fireDelay, float shotLife) : CWeapon(fireDelay, shotLife, 0.0f) {}

void CLaserGun::ThinkShoot() { FireSingle<CLaser>(5.0f, 20.0f, kLaserColor, 0.02f); }

void CLaserGun::Think() { ThinkShoot(); }

CLaserShotGun::CLaserShotGun(float fireDelay, float shotLife)
    : CWeapon(fireDelay, shotLife, 10.0f) {}

void CLaserShotGun::ThinkShoot() {
    Trigger([this] {
        for (int i = 0; i < 15; ++i) {
            // The angle is drawn before the speed, laser by laser.
            const float a = ShotAngle();
            const float speed = (Rand() % 100 - 50) * 0.2 + 20.0;
            Shots.push_back(
                new CLaser(0, x, y, 5.0f, a, kStartOpacity, speed, kLaserColor, shotLife, 0.02f));
        }
    });
}

void CLaserShotGun::Think() { ThinkShoot(); }

CParticleCannon::CParticleCannon(float fireDelay, float shotLife)
    : CWeapon(fireDelay, shotLife, 0.0f) {}

void CParticleCannon::ThinkShoot() { FireSingle<CParticleBeam>(5.0f, 20.0f, BeamColor(), 0.1f); }

void CParticleCannon::Think() { ThinkShoot(); }

CWeapon* NewWeapon(int type) {
    switch (type) {
        case 0:
            return new CProtonGun(1.0f, 30.0f);
        case 1:
            return new CStarGun(5.0f, 60.0f);
        case 2:
            return new CLaserGun(0.5f, 50.0f);
        case 3:
            return new CLaserShotGun(8.0f, 50.0f);
        case 4:
            return new CParticleCannon(20.0f, 60.0f);
        default:
            return nullptr;
    }
}
