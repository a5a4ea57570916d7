#pragma once
#include "effects/emitter.h"
#include "ol/ol.h"

// A glowing regular polygon. Both kinds share every member. ThinkSpawn,
// ThinkGetHit, ThinkRestoreCol, ThinkCollide and Draw are the same in both
// kinds: each is pure and yet defined here, and each kind names that definition.
class CEnemy {
public:
    CEnemy(int sides, float x, float y, float radius, float alpha, float speed, float turnRate,
           float health, ol::Rgba color);
    virtual void CreateNGon() = 0;
    virtual void ThinkSpawn() = 0;
    virtual void ThinkMove() = 0;
    virtual void ThinkShoot() = 0;
    virtual void ThinkGetHit(int shotIndex, float hitX, float hitY, float particleSpeed,
                             int particleCount) = 0;
    virtual void ThinkRestoreCol() = 0;
    virtual void ThinkCollide() = 0;
    virtual void Think() = 0;
    virtual void Draw() = 0;
    virtual ~CEnemy();

    int sides;               // corners of the body
    float x, y;              // centre, world pixels
    float targetX, targetY;  // point steered towards
    float turnRate;          // degrees per frame
    float radius;            // corner distance, hit and contact radius, pixels
    float heading;           // direction of travel, degrees
    float spin;              // shooter: body rotation per transform, radians
    float alpha;             // opacity of body and health bar
    float glow;              // opacity of the glow sprite
    float speed;             // pixels per frame at 85 fps
    float health;
    float maxHealth;
    short glowDir;             // +1 or -1
    ol::Rgba baseColor;        // own colour: particles and shots
    ol::Rgba color;            // drawn colour: flashed towards white by hits
    ol::Poly* body;            // owned
    ol::Placement* placement;  // owned; moves and turns the body
    float chaseRange;          // chaser: chases within this plus the ship's radius
    float normalSpeed;         // chaser: speed outside a chase
    float spawnTimer;          // spawn-in clock: grows 0.03 a frame, whatever Delta
    float spawnDuration;       // spawn-in length in timer units (2.0: 68 frames)
    float reloadTime;          // shooter: shotTimer after a shot
    float shotTimer;           // shooter: counts down to the next shot
    float spread;              // shooter: aim error bound, degrees
    int shotsPerVolley;        // shooter
    bool spawned;              // the spawn-in has ended

protected:
    // The parts of CreateNGon and ThinkMove both kinds share.
    void BuildNGon(bool shooterHealth);
    bool SteerTowardsTarget(float& stepX, float& stepY);  // false: a new target was drawn
};

// The base's definitions of the shared operations, named by a kind.
#define QV_ENEMY_SHARED_OPERATIONS                                                \
    void ThinkSpawn() override { CEnemy::ThinkSpawn(); }                          \
    void ThinkGetHit(int shotIndex, float hitX, float hitY, float particleSpeed,  \
                     int particleCount) override {                                \
        CEnemy::ThinkGetHit(shotIndex, hitX, hitY, particleSpeed, particleCount); \
    }                                                                             \
    void ThinkRestoreCol() override { CEnemy::ThinkRestoreCol(); }                \
    void ThinkCollide() override { CEnemy::ThinkCollide(); }                      \
    void Draw() override { CEnemy::Draw(); }

class CEnemyShooter : public CEnemy {
public:
    CEnemyShooter(int sides, float x, float y, float radius, float alpha, float speed,
                  float turnRate, float health, ol::Rgba color);
    void CreateNGon() override { BuildNGon(true); }
    void ThinkMove() override;
    void ThinkShoot() override;
    void Think() override;
    QV_ENEMY_SHARED_OPERATIONS
};

class CEnemyChaser : public CEnemy {
public:
    CEnemyChaser(int sides, float x, float y, float radius, float alpha, float speed,
                 float turnRate, float health, ol::Rgba color);
    void CreateNGon() override { BuildNGon(false); }
    void ThinkMove() override;
    void ThinkShoot() override {}
    void Think() override;
    QV_ENEMY_SHARED_OPERATIONS
    void ThinkChase();
};

// The two kinds as the opening and the spawner make them.
struct EnemyRecipe {
    float radius, alpha, speed, turnRate, health;
};
constexpr EnemyRecipe kShooterRecipe{15.0f, 1.0f, 1.0f, 2.0f, 2.0f};
constexpr EnemyRecipe kChaserRecipe{7.5f, 1.0f, 1.0f, 2.0f, 0.5f};
constexpr int kChaserSides = 3;  // and always Colors[0], red

// The enemies' bursts, each in the enemy's colour (contact sparks: the ship's
// at half alpha). Every enemy made bursts inward, and its kind's constructor
// adds a burst of its own: a shooter the same again, a chaser a smaller one.
// The hit spray's speed, heading and count come from the hit.
// clang-format off
//                                        dir         size   spread speed angle spread  max  life  count
constexpr BurstRecipe kEnemySpawnBurst   {PD_INWARD,  12.0f, 4,     1.5f, 0.0f, 360.0f, 100, 5.0f, 50};
constexpr BurstRecipe kChaserSpawnBurst  {PD_INWARD,  6.0f,  2,     1.5f, 0.0f, 360.0f, 50,  5.0f, 25};
constexpr BurstRecipe kEnemyHitSpray     {PD_OUTWARD, 8.0f,  2,     0.0f, 0.0f, 60.0f,  50,  5.0f, 0};
constexpr BurstRecipe kShooterDeathBurst {PD_OUTWARD, 16.0f, 8,     2.0f, 0.0f, 360.0f, 100, 5.0f, 25};
constexpr BurstRecipe kChaserDeathBurst  {PD_OUTWARD, 16.0f, 8,     1.0f, 0.0f, 360.0f, 100, 5.0f, 15};
constexpr BurstRecipe kContactSparks     {PD_OUTWARD, 8.0f,  2,     2.0f, 0.0f, 360.0f, 10,  5.0f, 2};
// clang-format on

// kind 0 (as Rand() % 2 draws it): a shooter of the given corners in
// Colors[colourIndex]; otherwise a chaser, whose corners and colour are fixed.
CEnemy* NewEnemy(int kind, int sides, float x, float y, int colourIndex);

// A whole-pixel point, Rand() % range + 50 on each axis, drawn again until it
// lies more than the ship's radius + 25 from the ship's centre.
void PickSpawnPoint(int rangeX, int rangeY, float& px, float& py);

// spawnClock grows 0.01 a frame at 85 fps; an enemy comes each time it passes 2.0.
void SpawnEnemies(float& spawnClock);
void ThinkEnemies();
void DrawEnemies();
void KillEnemies();
