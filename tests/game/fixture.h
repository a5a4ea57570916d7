#pragma once
// A clean world for each game-rule test: an 800x600 screen, Delta 1, empty
// lists, no ship, no input, a fixed seed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "effects/emitter.h"
#include "enemies/enemy.h"
#include "pickups/bonus.h"
#include "player/player.h"
#include "shots/shot.h"
#include "world/world.h"

// The screen the world is measured from; no window is opened.
inline void SetScreenSize(int w, int h) {
    ScreenW = w;
    ScreenH = h;
}

inline void ClearWorld() {
    if (P1 != nullptr) {
        delete P1;
        P1 = nullptr;
    }
    KillEnemies();
    KillShots();
    KillBonuses();
    KillEmitters();
    KillShots();  // stars deleted above may have left children and bursts
    KillEmitters();
}

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetScreenSize(800, 600);
        ClearWorld();
        Delta = 1.0f;
        CamX = CamY = 0.0f;
        LB_Down = false;
        Kills = 0;
        Exp = 0.0f;
        Input = InputSnapshot();
        SeedRand(12345);
    }
    void TearDown() override { ClearWorld(); }
};
