/*
 * Makes, moves, draws and removes glow particles. Burst appends an emitter to the shared Emitters
 * list and fills it through AddParticles; from then on ThinkEmitters ages and moves its particles,
 * deletes those whose life is up and drops the emitter once it holds none. The particles'
 * constructor and destructor keep one game-wide count, which AddParticles checks beside the
 * emitter's own limit before making another.
 */
#include "effects/emitter.h"

#include <cmath>
#include <cstdlib>

#include "effects/glow.h"
#include "world/world.h"
#include "ol/core/Elementary.h"

namespace {

// Every particle adds itself here, so the game-wide limit is checked without
// walking all emitters for each new particle.
int liveParticles = 0;

}  // namespace

int LiveParticleCount() { return liveParticles; }

CParticle::CParticle(float x, float y, float size, float speed, float angle, float life,
                     ol::Rgba color)
    : x(x),
      y(y),
      size(size),
      speed(speed),
      angle(angle),
      age(0.0f),
      life(life),
      opacity(1.0f - age / life),
      color(color) {
    ++liveParticles;
}

CParticle::~CParticle() { --liveParticles; }

// Opacity is taken from the age before this frame's step, so an outward particle is first drawn at
// full strength and fades out, while an inward one starts at 0 and brightens. With life 5 and
// Delta 1 the age reaches its end after about 50 frames.
void CParticle::Think(EParticleDir dir) {
    opacity = dir == PD_OUTWARD ? 1.0f - age / life : age / life;
    ThinkMove();
    age += 0.1f * Delta;
}

void CParticle::ThinkMove() {
    double s, c;
    ol::SinCos(angle * kPi / 180.0, s, c);
    x += c * speed * Delta;
    y += s * speed * Delta;
}

void CParticle::Draw() { DrawGlow(x, y, 2 * size, 0, color, opacity); }

CEmitter::CEmitter(EParticleDir dir, float x, float y, float size, int sizeSpread, float speed,
                   float angle, float angleSpread, int maxParticles, float life, ol::Rgba color)
    : dir(dir),
      x(x),
      y(y),
      size(size),
      speed(speed),
      angle(angle),
      angleSpread(angleSpread),
      life(life),
      sizeSpread(sizeSpread),
      maxParticles(maxParticles),
      color(color) {}

CEmitter::~CEmitter() { KillParticles(); }

// Refused particles are dropped, not queued: with either limit reached, fewer than n are made.
// Both spreads serve as a modulus, so sizeSpread must be at least 1 and angleSpread at least 0.5.
void CEmitter::AddParticles(int n) {
    for (int round = 0; round < n; ++round) {
        if (static_cast<int>(particles.size()) >= maxParticles) continue;
        if (LiveParticleCount() > MAX_LIVE_PARTICLES) continue;

        float px = x;
        float py = y;
        const int r1 = Rand();
        int heading = static_cast<int>(angle) + r1 % static_cast<int>(2 * angleSpread) -
                      static_cast<int>(angleSpread);
        const int r2 = Rand();
        // For a non-negative draw the offset runs from -sizeSpread to sizeSpread - 1: size 12 with
        // spread 4 gives 8 to 15.
        const int particleSize = static_cast<int>(size) + r2 % (2 * sizeSpread) - sizeSpread;

        if (dir == PD_INWARD) {
            // Start on the ring the particle crosses in exactly its life, heading home.
            const float radius = speed * 10 * life;
            double s, c;
            ol::SinCos(heading * kPi / 180.0, s, c);
            px = x + s * radius;
            py = y + c * radius;
            // The heading is worked out again from the place on the ring, then turned by 180
            // degrees to face the emitter. At speed 1.5 and life 5 the ring is 75 pixels out,
            // which 50 frames of 1.5 pixels cover.
            const double outward = ol::Atan2(double{py - y}, double{px - x});
            heading = static_cast<int>(outward * 180.0 / kPi - 180.0);
        }
        particles.push_back(new CParticle(px, py, static_cast<float>(particleSize), speed,
                                          static_cast<float>(heading), life, color));
    }
}

void CEmitter::Think() {
    // The index advances after a removal too: the particle sliding into the
    // freed slot waits for the next frame.
    for (size_t i = 0; i < particles.size(); ++i) {
        CParticle* particle = particles[i];
        if (particle == nullptr) continue;
        particle->Think(dir);
        if (particle->age >= particle->life) KillParticle(static_cast<int>(i));
    }
}

void CEmitter::Draw() {
    for (CParticle* particle : particles) {
        if (particle != nullptr) particle->Draw();
    }
}

// Erasing moves the later particles down one place, so an index held across this call means
// another particle.
void CEmitter::KillParticle(int index) {
    if (particles[index] == nullptr) return;
    delete particles[index];
    particles[index] = nullptr;
    particles.erase(particles.begin() + index);
}

void CEmitter::KillParticles() {
    for (CParticle*& particle : particles) {
        delete particle;
        particle = nullptr;
    }
    particles.clear();
}

CEmitter* AddEmitter(const BurstRecipe& recipe, float x, float y, const ol::Rgba& color) {
    Emitters.push_back(new CEmitter(recipe.dir, x, y, recipe.size, recipe.sizeSpread, recipe.speed,
                                    recipe.angle, recipe.angleSpread, recipe.maxParticles,
                                    recipe.life, color));
    return Emitters.back();
}

CEmitter* Burst(const BurstRecipe& recipe, float x, float y, const ol::Rgba& color) {
    CEmitter* emitter = AddEmitter(recipe, x, y, color);
    emitter->AddParticles(recipe.count);
    return emitter;
}

// An emitter found empty after its Think goes at once, so one made by AddEmitter must get its
// particles before the next call.
void ThinkEmitters() {
    ForEachLive(Emitters, [](int i, CEmitter* emitter) {
        emitter->Think();
        if (emitter->particles.empty()) KillEmitter(i);
    });
}

void DrawEmitters() {
    ol::Blenders::Set(ol::Blenders::kAdditive);
    for (CEmitter* emitter : Emitters) {
        if (emitter != nullptr) emitter->Draw();
    }
    // DrawGlow uses whatever blender is set, so additive holds for the whole pass and alpha
    // blending is put back for what is drawn next.
    ol::Blenders::Set(ol::Blenders::kAlpha);
}

void KillEmitter(int index) { RemoveAt(Emitters, index); }

void KillEmitters() { RemoveAll(Emitters); }
