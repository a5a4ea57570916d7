#pragma once
#include <cstddef>
#include <cstdint>

#include "shell/frame.h"

// A seeded player for soak runs: flies in random directions, mostly veering
// away from enemies that come close, aims at the nearest enemy or at random
// points, fires most of the time and sometimes holds Z; it never presses
// Escape. Delta is 0 for its first frames, as before the frame counter's
// first measurement, then drawn from 0.3 to 3.0: a pace drawn now and then,
// with a little jitter every frame.
//
// The heavy style plays for a crowded benchmark scene instead. While a crowd
// gathers it keeps a fast pace (Delta 2 to 3), dodges enemies, their shots
// and bombs, shoots only chasers about to catch it, and fetches power-ups and
// any gun but the particle cannon. Once enough enemies have come or its
// health falls below 85%, it slows to Delta 0.1 to 0.2, so that sparks live
// many frames, and flies into the nearest enemy, firing at it.
//
// It has its own generator: drawing from the rules' Rand() would change the game's
// sequence, and a replay, which has no bot, would then play differently.
enum class BotStyle { Soak, Heavy };

class Bot : public FrameFeed {
public:
    explicit Bot(std::uint32_t seed, BotStyle style = BotStyle::Soak);
    float NextDelta(float measured) override;
    InputSnapshot NextInput() override;

private:
    std::uint64_t Next();
    double Uniform();           // 0 <= u < 1
    int Range(int lo, int hi);  // lo..hi inclusive
    void NewManoeuvre();
    const class CEnemy* NearestEnemy(float& distanceSquared) const;
    unsigned Evade(const class CEnemy& enemy);
    void Aim(InputSnapshot& input);
    InputSnapshot HeavyInput();

    BotStyle style;
    std::uint64_t state;
    long frame = 0;
    int stillFrames;        // frames of Delta 0 at the start
    double pace;            // the Delta frames keep to for a while
    int manoeuvreLeft = 0;  // frames until the next change of course
    unsigned moveKeys = 0;  // InputKey bits held for this manoeuvre
    bool firing = false;
    bool evading = false;  // veers away from enemies within kDanger
    bool chasing = false;  // aiming at the nearest enemy, or at a fixed point
    int otherButtons = 0;  // right or middle button, which the game ignores
    int pointerX = 0, pointerY = 0;
    int zLeft = 0;           // frames Z stays held
    size_t crowd = 0;        // heavy: enemies to wait for before firing
    bool storming = false;   // heavy: firing into the crowd
    double stormPace = 0.0;  // heavy: the Delta frames keep to while storming
};

// The seed of run number run (0, 1, ...) of a soak seeded with seed.
std::uint32_t SoakRunSeed(std::uint32_t seed, long run);
