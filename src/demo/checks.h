#pragma once
#include <cstddef>
#include <string>

// What must hold after every frame, whatever the player does: no NaN or
// infinite coordinate or health, no more live particles than the limit
// allows (and as many as the emitters hold), no null entry left in a list
// after its pass, and the ship's health within 0..maxHealth. Contact with
// enemies, the last pass that drains the ship, may take it below 0 by at
// most that frame's drain; the next ThinkPlayer then ends the ship.
//
// The first rule the world breaks now, naming it and where; empty when all hold.
std::string BrokenRule();

// The largest counts seen over a soak.
struct Peaks {
    size_t enemies = 0;
    size_t shots = 0;
    size_t enemyShots = 0;
    size_t pickups = 0;
    size_t emitters = 0;
    int particles = 0;
    long particlesFrame = 0;  // the first frame with that many particles

    void Update(long frame);
    std::string Text() const;
};
