#include "shots/shotpass.h"

#include <vector>

#include "enemies/enemy.h"
#include "player/player.h"
#include "shots/laser.h"
#include "shots/shot.h"
#include "world/world.h"

namespace {

// Lasers and beams are tested against the enemies by the pass; the other
// kinds are found by each enemy's own test.
void EnemyTests(CShot* shot, int index) {
    if (CLaser* laser = dynamic_cast<CLaser*>(shot)) {
        LaserStopTest(laser);
    } else if (CParticleBeam* beam = dynamic_cast<CParticleBeam*>(shot)) {
        BeamHitTest(beam, index);
    }
}

bool Expired(const CShot* shot) { return shot->age >= shot->life; }

void ThinkPlayerShots() {
    // After a removal the index still advances, so the shot that slides into
    // the freed place waits a frame; a star's children, appended behind, are
    // updated in this same pass.
    for (size_t i = 0; i < Shots.size(); ++i) {
        CShot* shot = Shots[i];
        if (shot == nullptr) continue;
        shot->Think();
        EnemyTests(shot, static_cast<int>(i));
        if (Expired(shot)) KillShot(static_cast<int>(i));
    }
}

void ThinkEnemyShots() {
    for (size_t r = 0; r < EShots.size(); ++r) {
        CShot* shot = EShots[r];
        if (shot != nullptr) {
            shot->Think();
            if (Expired(shot)) {
                KillEShot(static_cast<int>(r));
                continue;
            }
        }
        ShipTest(static_cast<int>(r));
    }
}

}  // namespace

void ThinkShots() {
    ThinkPlayerShots();
    ThinkEnemyShots();
}

void LaserStopTest(CLaser* laser) {
    for (size_t e = 0; e < Enemies.size(); ++e) {
        const CEnemy* enemy = Enemies[e];
        if (enemy != nullptr) laser->ThinkCollide(enemy->x, enemy->y, enemy->radius);
    }
}

void BeamHitTest(CParticleBeam* beam, int shotIndex) {
    // Built once per beam per frame, into storage kept between frames.
    static std::vector<ol::Line> segments;
    segments.clear();
    for (size_t k = 0; k + 1 < beam->points.size(); ++k) {
        segments.emplace_back(*beam->points[k], *beam->points[k + 1], beam->size);
    }

    for (size_t e = 0; e < Enemies.size(); ++e) {
        CEnemy* enemy = Enemies[e];
        if (enemy == nullptr) continue;
        const float left = enemy->x - enemy->radius;
        const float right = enemy->x + enemy->radius;
        const float top = enemy->y - enemy->radius;
        const float bottom = enemy->y + enemy->radius;
        const ol::Line edges[4] = {
            ol::Line(ol::Vec2D(left, top), ol::Vec2D(right, top), 1.0f),
            ol::Line(ol::Vec2D(right, top), ol::Vec2D(right, bottom), 1.0f),
            ol::Line(ol::Vec2D(right, bottom), ol::Vec2D(left, bottom), 1.0f),
            ol::Line(ol::Vec2D(left, bottom), ol::Vec2D(left, top), 1.0f),
        };
        // Every crossed edge is a hit, placed at the firing point with no spray.
        for (const ol::Line& segment : segments) {
            for (const ol::Line& edge : edges) {
                if (segment.Collides(edge)) enemy->ThinkGetHit(shotIndex, beam->x, beam->y, 0, 0);
            }
        }
    }
}

void ShipTest(int eshotIndex) {
    if (P1 != nullptr) P1->ThinkGetHit(eshotIndex);
}
