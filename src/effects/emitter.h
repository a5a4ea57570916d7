#pragma once
#include <vector>

#include "ol/ol.h"

enum EParticleDir { PD_OUTWARD = 0, PD_INWARD = 1 };

// Most particles alive in the whole game is MAX_LIVE_PARTICLES + 1: a new one
// is refused only while the count exceeds this.
constexpr int MAX_LIVE_PARTICLES = 1500;

class CParticle {
public:
    CParticle(float x, float y, float size, float speed, float angle, float life, ol::Rgba color);
    virtual ~CParticle();
    // Each particle counts itself in LiveParticleCount(); a copy would not.
    CParticle(const CParticle&) = delete;
    CParticle& operator=(const CParticle&) = delete;
    void Think(EParticleDir dir);
    void ThinkMove();
    void Draw();

    float x, y;      // world pixels
    float size;      // half the drawn edge, pixels
    float speed;     // pixels per frame at 85 fps
    float angle;     // heading, degrees
    float age;       // grows 0.1 per frame at 85 fps
    float life;      // removed once age >= life
    float opacity;   // 0..1
    ol::Rgba color;  // tint
};

class CEmitter {
public:
    CEmitter(EParticleDir dir, float x, float y, float size, int sizeSpread, float speed,
             float angle, float angleSpread, int maxParticles, float life, ol::Rgba color);
    virtual ~CEmitter();

    void AddParticles(int n);
    void Think();
    void Draw();
    void KillParticle(int index);
    void KillParticles();

    EParticleDir dir;
    float x, y;         // emitter point, world pixels
    float size;         // base particle size, pixels
    float speed;        // particle speed, pixels per frame at 85 fps
    float angle;        // base heading, degrees
    float angleSpread;  // heading spread, degrees
    float life;         // particle life, age units
    int sizeSpread;     // size spread, pixels
    int maxParticles;   // most particles held at once
    ol::Rgba color;
    std::vector<CParticle*> particles;  // owned
};

// Particles alive in the whole game, kept up to date as they are made and deleted.
int LiveParticleCount();

// A burst of particles: everything about it but where it is and its colour,
// the emitter's arguments in their order, then how many particles it is given
// at once. The With* copies change one field where a call site decides it.
struct BurstRecipe {
    EParticleDir dir;
    float size;         // base particle size, pixels
    int sizeSpread;     // size spread, pixels
    float speed;        // particle speed, pixels per frame at 85 fps
    float angle;        // base heading, degrees
    float angleSpread;  // heading spread, degrees
    int maxParticles;   // most particles the emitter holds
    float life;         // particle life, age units
    int count;          // particles added at once

    constexpr BurstRecipe WithSpeed(float s) const {
        BurstRecipe r = *this;
        r.speed = s;
        return r;
    }
    constexpr BurstRecipe WithAngle(float a) const {
        BurstRecipe r = *this;
        r.angle = a;
        return r;
    }
    constexpr BurstRecipe WithMaxParticles(int n) const {
        BurstRecipe r = *this;
        r.maxParticles = n;
        return r;
    }
    constexpr BurstRecipe WithCount(int n) const {
        BurstRecipe r = *this;
        r.count = n;
        return r;
    }
};

// A new emitter of the recipe's shape at (x, y) appended to Emitters, empty:
// the caller feeds it particles (the recipe's count is not used).
CEmitter* AddEmitter(const BurstRecipe& recipe, float x, float y, const ol::Rgba& color);
// The way every burst is made: a new emitter appended to Emitters, then the
// recipe's count of particles added to it.
CEmitter* Burst(const BurstRecipe& recipe, float x, float y, const ol::Rgba& color);

void ThinkEmitters();
void DrawEmitters();
void KillEmitter(int index);
void KillEmitters();
