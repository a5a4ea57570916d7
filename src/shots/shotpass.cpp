// The frame's shot step, after the ship and the enemies have thought and
// before the particles: every shot moves and ages here, and the hit tests that
// depend on a shot's kind (a laser stopping at an enemy, a beam's segments
// crossing enemies, an enemy shot reaching the ship) run inside the same walk,
// each right after its shot's Think and before the shot may expire. Moved to
// the enemy pass they would see shots a step older or already removed, and
// the runs would differ; the point shots' hits stay in each enemy's own test.
#include "shots/shotpass.h"

#include <algorithm>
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
    // Built once per beam per frame, into storage kept between frames, with
    // each segment's bounding box: a segment can touch a square's edge only
    // where the boxes meet, which plain comparisons of the same floats decide.
    struct Segment {
        ol::Line line;
        float left, right, top, bottom;
    };
    static std::vector<Segment> segments;
    segments.clear();
    float left = 0, right = 0, top = 0, bottom = 0;
    for (size_t k = 0; k + 1 < beam->points.size(); ++k) {
        const ol::Vec2D a = *beam->points[k], b = *beam->points[k + 1];
        segments.push_back({ol::Line(a, b, beam->size), std::min(a.x, b.x), std::max(a.x, b.x),
                            std::min(a.y, b.y), std::max(a.y, b.y)});
        const Segment& s = segments.back();
        left = k == 0 ? s.left : std::min(left, s.left);
        right = k == 0 ? s.right : std::max(right, s.right);
        top = k == 0 ? s.top : std::min(top, s.top);
        bottom = k == 0 ? s.bottom : std::max(bottom, s.bottom);
    }
    // Separated boxes: written as "not overlapping" so that a NaN never skips a test.
    auto apart = [](float l0, float r0, float t0, float b0, float l1, float r1, float t1,
                    float b1) { return r0 < l1 || r1 < l0 || b0 < t1 || b1 < t0; };

    for (size_t e = 0; e < Enemies.size(); ++e) {
        CEnemy* enemy = Enemies[e];
        if (enemy == nullptr) continue;
        const float l = enemy->x - enemy->radius;
        const float r = enemy->x + enemy->radius;
        const float t = enemy->y - enemy->radius;
        const float b = enemy->y + enemy->radius;
        if (segments.empty() || apart(left, right, top, bottom, l, r, t, b)) continue;
        const ol::Line edges[4] = {
            ol::Line(ol::Vec2D(l, t), ol::Vec2D(r, t), 1.0f),
            ol::Line(ol::Vec2D(r, t), ol::Vec2D(r, b), 1.0f),
            ol::Line(ol::Vec2D(r, b), ol::Vec2D(l, b), 1.0f),
            ol::Line(ol::Vec2D(l, b), ol::Vec2D(l, t), 1.0f),
        };
        // Every crossed edge is a hit, placed at the firing point with no spray.
        for (const Segment& segment : segments) {
            if (apart(segment.left, segment.right, segment.top, segment.bottom, l, r, t, b))
                continue;
            for (const ol::Line& edge : edges) {
                if (segment.line.Collides(edge))
                    enemy->ThinkGetHit(shotIndex, beam->x, beam->y, 0, 0);
            }
        }
    }
}

void ShipTest(int eshotIndex) {
    if (P1 != nullptr) P1->ThinkGetHit(eshotIndex);
}
