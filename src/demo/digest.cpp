/*
 * Boils the world's global state down to one number by feeding it, field by field, through a
 * running hash. WorldDigest takes the player, then enemies, both shot lists, bonuses and emitters,
 * with letters standing for concrete types. The hash depends on order, so adding, dropping or
 * moving a field changes the digest of an unchanged world.
 */
#include "demo/digest.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "effects/emitter.h"
#include "enemies/enemy.h"
#include "pickups/bonus.h"
#include "player/player.h"
#include "player/weapon.h"
#include "shots/laser.h"
#include "shots/proton.h"
#include "shots/shot.h"
#include "world/world.h"

namespace {

class Fnv {
public:
    void Bytes(const void* data, size_t n) {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            // The xor comes before the multiply; swapped, they give another hash. The unsigned
            // product wraps at 64 bits by definition.
            hash ^= p[i];
            hash *= 0x100000001B3ull;
        }
    }
    // Widened to eight bytes whatever the caller's type: 'L' feeds the same bytes as the number
    // 76.
    void Int(std::int64_t v) { Bytes(&v, sizeof v); }
    // By bit pattern: equal only when the float is exactly the same.
    void Float(float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        Bytes(&bits, sizeof bits);
    }
    void Point(float x, float y) {
        Float(x);
        Float(y);
    }
    std::uint64_t hash = 0xCBF29CE484222325ull;
};

char ShotKind(const CShot* s) {
    if (dynamic_cast<const CLaser*>(s) != nullptr) return 'L';
    if (dynamic_cast<const CParticleBeam*>(s) != nullptr) return 'B';
    if (dynamic_cast<const CStar*>(s) != nullptr) return 'S';
    return 'P';
}

char BonusKind(const CBonus* b) {
    if (dynamic_cast<const CWeaponBonus*>(b) != nullptr) return 'W';
    if (dynamic_cast<const CPowerup*>(b) != nullptr) return 'U';
    return 'B';
}

char WeaponLetter(const CWeapon* w) { return w == nullptr ? '-' : GunOf(KindOf(*w)).letter; }

void HashShots(Fnv& h, const std::vector<CShot*>& list) {
    // The size counts null slots, which the loop skips: one shot and a null feed 2, then the shot;
    // the shot alone feeds 1.
    h.Int(static_cast<std::int64_t>(list.size()));
    for (const CShot* s : list) {
        if (s == nullptr) continue;
        h.Int(ShotKind(s));
        h.Point(s->x, s->y);
        h.Point(s->headX, s->headY);
        h.Float(s->age);
        for (const auto& p : s->points) h.Point(p->x, p->y);
    }
}

}  // namespace

std::string WorldDigest() {
    Fnv h;
    h.Int(Kills);
    h.Float(Exp);
    // Fed as 1 or 0, so a missing player still leaves its mark.
    h.Int(P1 != nullptr);
    if (P1 != nullptr) {
        h.Point(P1->x, P1->y);
        h.Float(P1->health);
        h.Int(WeaponLetter(P1->weapon));
    }
    h.Int(static_cast<std::int64_t>(Enemies.size()));
    for (const CEnemy* e : Enemies) {
        if (e == nullptr) continue;
        h.Int(dynamic_cast<const CEnemyChaser*>(e) != nullptr ? 'C' : 'S');
        h.Int(e->sides);
        h.Point(e->x, e->y);
        h.Float(e->health);
    }
    HashShots(h, Shots);
    HashShots(h, EShots);
    h.Int(static_cast<std::int64_t>(Bonus.size()));
    for (const CBonus* b : Bonus) {
        if (b == nullptr) continue;
        h.Int(BonusKind(b));
        h.Int(b->type);
        h.Point(b->x, b->y);
        h.Float(b->age);
    }
    h.Int(static_cast<std::int64_t>(Emitters.size()));
    for (const CEmitter* e : Emitters) {
        if (e == nullptr) continue;
        h.Point(e->x, e->y);
        h.Int(static_cast<std::int64_t>(e->particles.size()));
        for (const CParticle* p : e->particles)
            if (p != nullptr) h.Point(p->x, p->y);
    }
    // Sixteen digits and the terminator; short values are padded, 0x1f giving fourteen zeros, then
    // 1f.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h.hash));
    return text;
}
