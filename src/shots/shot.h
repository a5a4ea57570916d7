#pragma once
#include <memory>
#include <vector>

#include "ol/ol.h"

// Base of every projectile. The kinds add no members; each gives the shared
// ones its own meaning.
class CShot {
public:
    CShot(int generation, float x, float y, float size, float angle, float startOpacity,
          float speed, ol::Rgba color, float life, float damage);
    virtual void ThinkMove() = 0;
    virtual void ThinkDie() = 0;
    virtual void Think() = 0;
    virtual void Draw() = 0;
    virtual void ThinkCollide(float enemyX, float enemyY, float enemyRadius) = 0;
    virtual ~CShot();

    float x, y;          // position; the fixed tail of a laser or beam
    float size;          // bitmap edge; a beam's line width; 0 for a laser
    float angle;         // direction of travel, degrees
    float spin;          // drawn rotation, radians
    float opacity;       // 0..1
    float startOpacity;  // opacity before the first ThinkDie
    float speed;         // pixels per frame at 85 fps
    float age;     // grows per frame at 85 fps: 0.2 for protons and stars, 0.5 for lasers and beams
    float life;    // removed once age >= life, in age units
    float damage;  // health taken per hit
    ol::Rgba color;
    int generation;      // star multiplication generation
    float headX, headY;  // laser and beam head
    bool stopped;        // laser: the head has reached an enemy
    // A beam's vertices, each allocated on its own and never null; the beam
    // is their one owner. Empty for the other kinds.
    std::vector<std::unique_ptr<ol::Vec2D>> points;
};

void DrawShots();
void KillShot(int index);
void KillEShot(int index);
void KillShots();
