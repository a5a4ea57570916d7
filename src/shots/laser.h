/*
 * Line-shaped shots running from x, y to a head at headX, headY. CLaser moves its head each Think
 * until a hit stops it; CParticleBeam lays its whole path in the constructor and afterwards only
 * ages.
 */
#pragma once
#include "shots/shot.h"

// The laser gun's, the shotgun's and the bomb's lasers.
inline const ol::Rgba kLaserColor(255, 50, 0, 230);

class CLaser : public CShot {
public:
    CLaser(int generation, float x, float y, float size, float angle, float startOpacity,
           float speed, ol::Rgba color, float life, float damage);
    void ThinkMove() override;
    void ThinkDie() override;
    void Think() override;
    void Draw() override;
    // With size held at 0, an enemy radius of 20 gives a reach of 10; a stopped laser still ages.
    void ThinkCollide(float enemyX, float enemyY, float enemyRadius) override;
    ~CLaser() override;
};

class CParticleBeam : public CShot {
public:
    CParticleBeam(int generation, float x, float y, float size, float angle, float startOpacity,
                  float speed, ol::Rgba color, float life, float damage);
    void ThinkMove() override;
    void ThinkDie() override;
    void Think() override;
    void Draw() override;
    void ThinkCollide(float enemyX, float enemyY, float enemyRadius) override;
    ~CParticleBeam() override;
    // Appends heap-allocated points that the destructor frees; a second call would continue from
    // the current head.
    void CreateBeam(int particleCap);
};
