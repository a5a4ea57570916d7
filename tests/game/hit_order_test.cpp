// The hit tests skip pairs that cannot meet; every hit, its order and its
// arguments must stay those of the plain all-pairs tests, on seeded crowds.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <tuple>
#include <vector>

#include "game/fixture.h"
#include "ol/core/Geometry.h"
#include "shots/laser.h"
#include "shots/proton.h"
#include "shots/shotpass.h"

namespace {

struct Hit {
    int enemy, shot;
    float x, y, speed;
    int count;
    bool operator==(const Hit& o) const {
        return std::tie(enemy, shot, x, y, speed, count) ==
               std::tie(o.enemy, o.shot, o.x, o.y, o.speed, o.count);
    }
};

std::vector<Hit> hits;

// A still enemy that notes each hit it is told of, and whose collision is the
// game's own.
class Logger : public CEnemy {
public:
    Logger(int id, float x, float y, float radius)
        : CEnemy(3, x, y, radius, 1.0f, 0.0f, 0.0f, 10.0f, ol::Rgba(1.0, 0.0, 0.0, 1.0)), id(id) {}
    void CreateNGon() override {}
    void ThinkSpawn() override {}
    void ThinkMove() override {}
    void ThinkShoot() override {}
    void ThinkGetHit(int shotIndex, float hitX, float hitY, float particleSpeed,
                     int particleCount) override {
        hits.push_back({id, shotIndex, hitX, hitY, particleSpeed, particleCount});
    }
    void ThinkRestoreCol() override {}
    void ThinkCollide() override { CEnemy::ThinkCollide(); }
    void Think() override {}
    void Draw() override {}
    int id;
};

// The all-pairs tests as written before any skipping: each enemy against each
// shot, and each beam segment against each edge of each enemy's square.
void PlainCollide(const CEnemy& e) {
    for (size_t i = 0; i < Shots.size(); ++i) {
        CShot* shot = Shots[i];
        if (shot == nullptr) continue;
        const bool laser = dynamic_cast<CLaser*>(shot) != nullptr;
        const float hitX = laser ? shot->headX : shot->x, hitY = laser ? shot->headY : shot->y;
        const float dx = hitX - e.x;
        const float dy = hitY - e.y;
        if (dx * dx + dy * dy <= e.radius * e.radius) {
            hits.push_back({static_cast<const Logger&>(e).id, static_cast<int>(i), hitX, hitY,
                            laser ? shot->speed / 20.0f : shot->speed, laser ? 0 : 5});
            if (!laser) KillShot(static_cast<int>(i));
        }
    }
}

void PlainBeam(const CShot& beam, int index) {
    for (CEnemy* e : Enemies) {
        const float l = e->x - e->radius, r = e->x + e->radius;
        const float t = e->y - e->radius, b = e->y + e->radius;
        const ol::Vec2D edges[4][2] = {
            {{l, t}, {r, t}}, {{r, t}, {r, b}}, {{r, b}, {l, b}}, {{l, b}, {l, t}}};
        for (size_t k = 0; k + 1 < beam.points.size(); ++k)
            for (const auto& edge : edges)
                if (ol::SegmentsTouch(*beam.points[k], *beam.points[k + 1], edge[0], edge[1]))
                    hits.push_back({static_cast<Logger*>(e)->id, index, beam.x, beam.y, 0, 0});
    }
}

float Between(float lo, float hi) { return lo + (hi - lo) * (Rand() % 100000) / 100000.0f; }

// A crowd of enemies (some sharing a centre, some touching), point shots,
// lasers and beams, with coordinates on whole, half and odd values so that
// touching corners and edges come up.
void FillScene(unsigned seed) {
    SeedRand(seed);
    for (int i = 0; i < 40; ++i) {
        float x = Between(0, 400), y = Between(0, 300);
        if (i % 5 == 0) {
            x = std::round(x);
            y = std::round(y);
        }
        Enemies.push_back(new Logger(i, x, y, i % 3 == 0 ? 10.0f : Between(5, 25)));
    }
    for (int i = 0; i < 120; ++i) {
        const float x = i % 4 == 0 ? std::round(Between(0, 400)) : Between(0, 400);
        const float y = i % 4 == 0 ? std::round(Between(0, 300)) : Between(0, 300);
        switch (i % 3) {
            case 0:
                Shots.push_back(new CProton(0, x, y, 24, Between(0, 360), 1, 4, {}, 60, 1));
                break;
            case 1:
                Shots.push_back(new CStar(1, x, y, 40, Between(0, 360), 1, 2, {}, 60, 1));
                break;
            default: {
                CShot* laser = new CLaser(0, x, y, 5, Between(0, 360), 1, 20, {}, 60, 0.02f);
                laser->headX = Between(0, 400);
                laser->headY = Between(0, 300);
                Shots.push_back(laser);
            }
        }
    }
    for (int i = 0; i < 4; ++i) {
        Shots.push_back(new CParticleBeam(0, Between(0, 400), Between(0, 300), 5, Between(0, 360),
                                          1, 20, {}, 60, 0.1f));
        // Whole coordinates put some segments exactly on enemies' edges.
        if (i == 0)
            for (const auto& p : Shots.back()->points) *p = {std::round(p->x), std::round(p->y)};
    }
    // A beam from corner to corner, each reached exactly and left outwards, so
    // that boxes meeting only at a side or a corner come up on every side.
    auto& path = Shots.back()->points;
    path.clear();
    for (size_t k = 0; k < 10; ++k) {
        const CEnemy* e = Enemies[k];
        const float l = e->x - e->radius, r = e->x + e->radius;
        const float t = e->y - e->radius, b = e->y + e->radius;
        const ol::Vec2D corners[4][2] = {
            {{l, t}, {-4, -3}}, {{r, t}, {3, -4}}, {{r, b}, {4, 3}}, {{l, b}, {-3, 4}}};
        for (const auto& c : corners) {
            path.push_back(std::make_unique<ol::Vec2D>(c[0]));
            path.push_back(std::make_unique<ol::Vec2D>(c[0] + c[1]));
        }
    }
}

std::vector<Hit> BeamHits(bool plain) {
    hits.clear();
    for (size_t i = 0; i < Shots.size(); ++i)
        if (auto* beam = dynamic_cast<CParticleBeam*>(Shots[i])) {
            if (plain)
                PlainBeam(*beam, static_cast<int>(i));
            else
                BeamHitTest(beam, static_cast<int>(i));
        }
    return hits;
}

std::vector<Hit> PointHits(bool plain) {
    hits.clear();
    for (CEnemy* e : Enemies) {
        if (plain)
            PlainCollide(*e);
        else
            e->ThinkCollide();
    }
    return hits;
}

class HitOrderTest : public WorldTest {};

TEST_F(HitOrderTest, BeamHitsMatchTheAllPairsTest) {
    size_t total = 0;
    for (unsigned seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        ClearWorld();
        FillScene(seed);
        const std::vector<Hit> plain = BeamHits(true);
        EXPECT_EQ(BeamHits(false), plain);
        total += plain.size();
    }
    EXPECT_GT(total, 100u) << "the scenes must produce hits to compare";
}

TEST_F(HitOrderTest, ShotHitsAndRemovalsMatchTheAllPairsTest) {
    size_t total = 0;
    for (unsigned seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        ClearWorld();
        FillScene(seed);
        const std::vector<Hit> plain = PointHits(true);
        const size_t left = Shots.size();
        ClearWorld();
        FillScene(seed);
        EXPECT_EQ(PointHits(false), plain);
        EXPECT_EQ(Shots.size(), left) << "the same shots are used up";
        total += plain.size();
    }
    EXPECT_GT(total, 100u) << "the scenes must produce hits to compare";
}

}  // namespace
