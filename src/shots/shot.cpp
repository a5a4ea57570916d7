#include "shots/shot.h"

#include "world/world.h"

CShot::CShot(int generation, float x, float y, float size, float angle, float startOpacity,
             float speed, ol::Rgba color, float life, float damage)
    : x(x),
      y(y),
      size(size),
      angle(angle),
      spin(0.0f),
      opacity(startOpacity),
      startOpacity(startOpacity),
      speed(speed),
      age(0.0f),
      life(life),
      damage(damage),
      color(color),
      generation(generation),
      headX(x),
      headY(y),
      stopped(false) {}

// The points themselves belong to the beam, which deletes them.
CShot::~CShot() = default;

void DrawShots() {
    ol::Blenders::Set(ol::Blenders::kAdditive);
    for (size_t i = 0; i < Shots.size(); ++i) {
        if (Shots[i] != nullptr) Shots[i]->Draw();
    }
    for (size_t i = 0; i < EShots.size(); ++i) {
        if (EShots[i] != nullptr) EShots[i]->Draw();
    }
    ol::Blenders::Set(ol::Blenders::kAlpha);
}

void KillShot(int index) { RemoveAt(Shots, index); }

void KillEShot(int index) { RemoveAt(EShots, index); }

// A dying generation-0 star appends children to Shots; RemoveAll re-reads the
// size, so they are deleted by the same walk.
void KillShots() {
    RemoveAll(Shots);
    RemoveAll(EShots);
}
