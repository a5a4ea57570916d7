/*
 * Walks the world's global lists after a frame and words the first broken rule as a sentence,
 * while a separate tally keeps the highest counts seen. One Rules object is passed through the
 * checks in a fixed order, from camera to particles, so when several things are wrong that order
 * decides which is named. The checks only read the world. The soak loop updates the tally before
 * asking for a broken rule, so the failing frame counts towards the peaks too.
 */
#include "demo/checks.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/emitter.h"
#include "enemies/enemy.h"
#include "pickups/bonus.h"
#include "player/player.h"
#include "shots/shot.h"
#include "world/world.h"

namespace {

// Collects the first fault; later checks add nothing once one is found.
class Rules {
public:
    bool Broken() const { return !fault.empty(); }
    void Finite(const std::string& what, float v) {
        if (!Broken() && !std::isfinite(v)) fault = what + " is " + std::to_string(v);
    }
    void Finite(const std::string& what, float x, float y) {
        Finite(what + " x", x);
        Finite(what + " y", y);
    }
    template <class T>
    void NoNull(const std::string& list, const std::vector<T*>& entries) {
        // A null recorded here also stops the callers' loops that test Broken() before they reach
        // their first entry.
        for (size_t i = 0; i < entries.size() && !Broken(); ++i)
            if (entries[i] == nullptr) fault = "null entry left in " + list + " at " + Index(i);
    }
    void Fail(const std::string& what) {
        if (!Broken()) fault = what;
    }
    static std::string Index(size_t i) { return std::to_string(i); }

    std::string fault;
};

void CheckShip(Rules& r) {
    if (P1 == nullptr) return;
    r.Finite("ship", P1->x, P1->y);
    r.Finite("ship velocity", P1->vx, P1->vy);
    r.Finite("ship health", P1->health);
    // This runs before the null check on Enemies, so null entries are skipped here. Living entries
    // count wherever they are, which makes the floor below the loosest case: the drain if they all
    // touched the ship.
    size_t touching = 0;
    for (const CEnemy* e : Enemies) touching += e != nullptr;
    // With 3 enemies, maxHealth 100 and Delta 1 the drain is 3, so health down to about -3.003
    // passes; with Delta 0 the floor is just under 0.
    const float drain = touching * P1->maxHealth * 0.01f * Delta;
    // A little slack for the rounding of the drain's float steps.
    const float floor = -drain * 1.001f - 1e-6f;
    // A NaN would slip through both comparisons, so the Finite call on health has to come first.
    if (P1->health > P1->maxHealth || P1->health < floor)
        r.Fail("ship health " + std::to_string(P1->health) + " outside 0.." +
               std::to_string(P1->maxHealth));
}

void CheckShots(Rules& r, const std::string& name, const std::vector<CShot*>& list) {
    r.NoNull(name, list);
    for (size_t i = 0; i < list.size() && !r.Broken(); ++i) {
        const CShot* s = list[i];
        if (s == nullptr) continue;
        const std::string what = name + " " + Rules::Index(i);
        r.Finite(what, s->x, s->y);
        r.Finite(what + " head", s->headX, s->headY);
        for (const auto& p : s->points) r.Finite(what + " point", p->x, p->y);
    }
}

void CheckParticles(Rules& r) {
    r.NoNull("Emitters", Emitters);
    int held = 0;
    for (size_t i = 0; i < Emitters.size() && !r.Broken(); ++i) {
        const CEmitter* e = Emitters[i];
        if (e == nullptr) continue;
        const std::string what = "emitter " + Rules::Index(i);
        r.Finite(what, e->x, e->y);
        r.NoNull(what + " particles", e->particles);
        held += static_cast<int>(e->particles.size());
        // Unlike the outer loop, this one does not test Broken() and still runs after a null
        // particle was found, so the null test inside it is needed.
        for (const CParticle* p : e->particles)
            if (p != nullptr) r.Finite(what + " particle", p->x, p->y);
    }
    const int live = LiveParticleCount();
    if (live > MAX_LIVE_PARTICLES + 1)
        r.Fail(std::to_string(live) + " live particles, above " +
               std::to_string(MAX_LIVE_PARTICLES + 1));
    // After a fault the loop may have stopped early and left held short, so the totals are
    // compared only when nothing is broken.
    if (!r.Broken() && live != held)
        r.Fail(std::to_string(live) + " live particles, but the emitters hold " +
               std::to_string(held));
}

}  // namespace

std::string BrokenRule() {
    Rules r;
    r.Finite("camera", CamX, CamY);
    r.Finite("Exp", Exp);
    CheckShip(r);
    r.NoNull("Enemies", Enemies);
    for (size_t i = 0; i < Enemies.size() && !r.Broken(); ++i) {
        const CEnemy* e = Enemies[i];
        if (e == nullptr) continue;
        const std::string what = "enemy " + Rules::Index(i);
        r.Finite(what, e->x, e->y);
        r.Finite(what + " target", e->targetX, e->targetY);
        r.Finite(what + " health", e->health);
    }
    CheckShots(r, "Shots", Shots);
    CheckShots(r, "EShots", EShots);
    r.NoNull("Bonus", Bonus);
    for (size_t i = 0; i < Bonus.size() && !r.Broken(); ++i)
        if (Bonus[i] != nullptr) r.Finite("pick-up " + Rules::Index(i), Bonus[i]->x, Bonus[i]->y);
    CheckParticles(r);
    return r.fault;
}

// Each maximum is kept on its own, so the peaks may come from different frames.
void Peaks::Update(long frame) {
    enemies = std::max(enemies, Enemies.size());
    shots = std::max(shots, Shots.size());
    enemyShots = std::max(enemyShots, EShots.size());
    pickups = std::max(pickups, Bonus.size());
    emitters = std::max(emitters, Emitters.size());
    // The strict comparison keeps the earliest frame of a tie: 500 particles at frame 40 and again
    // at frame 90 leaves 40.
    if (LiveParticleCount() > particles) {
        particles = LiveParticleCount();
        particlesFrame = frame;
    }
}

std::string Peaks::Text() const {
    return "peaks: enemies " + std::to_string(enemies) + ", shots " + std::to_string(shots) +
           ", enemy shots " + std::to_string(enemyShots) + ", pick-ups " + std::to_string(pickups) +
           ", emitters " + std::to_string(emitters) + ", particles " + std::to_string(particles) +
           " (frame " + std::to_string(particlesFrame) + ")";
}
