/*
 * Two projectile kinds driven through CShot's virtual calls: the shot pass calls Think on each
 * live entry and deletes it once age reaches life.
 */
#pragma once
#include "shots/shot.h"

class CProton : public CShot {
public:
    using CShot::CShot;
    void ThinkMove() override;
    void ThinkDie() override;
    void Think() override;
    void Draw() override;
    void ThinkCollide(float enemyX, float enemyY, float enemyRadius) override;
    ~CProton() override;
};

class CStar : public CShot {
public:
    using CShot::CShot;
    void ThinkMove() override;
    void ThinkDie() override;
    void Think() override;
    void Draw() override;
    void ThinkCollide(float enemyX, float enemyY, float enemyRadius) override;
    // Children join Shots during the delete, so references into that list may dangle afterwards.
    ~CStar() override;  // a generation-0 star multiplies
    void Multiply(int maxGeneration, int count);
};
