#pragma once
// The rules' random numbers: the same sequence as glibc's srand()/rand() on
// every system, so that a demo recorded on one replays alike on another.
// It is glibc's additive feedback generator of degree 31 (TYPE_3), seeded as
// glibc seeds it. Like glibc's rand() its values are 31-bit (0..2147483647).
#include <cstdint>

class RandomSequence {
public:
    explicit RandomSequence(unsigned seed = 1) { Seed(seed); }

    // As glibc's srandom_r: seed 0 counts as 1; the table is filled by
    // 16807 * previous mod (2^31 - 1) (Schrage's method, no overflow), then
    // 310 draws are thrown away.
    void Seed(unsigned seed) {
        if (seed == 0) seed = 1;
        int32_t word = static_cast<int32_t>(seed);
        table_[0] = static_cast<uint32_t>(word);
        for (int i = 1; i < kDegree; ++i) {
            const int64_t hi = word / 127773;
            const int64_t lo = word % 127773;
            word = static_cast<int32_t>(16807 * lo - 2836 * hi);
            if (word < 0) word += 2147483647;
            table_[i] = static_cast<uint32_t>(word);
        }
        front_ = kSeparation;
        rear_ = 0;
        for (int i = 0; i < 10 * kDegree; ++i) Next();
    }

    // The next value, 0..2147483647: the sum of the values 3 and 31 draws
    // back (modulo 2^32) without its lowest bit.
    int Next() {
        const uint32_t value = table_[front_] += table_[rear_];
        if (++front_ == kDegree) front_ = 0;
        if (++rear_ == kDegree) rear_ = 0;
        return static_cast<int>(value >> 1);
    }

private:
    static constexpr int kDegree = 31;
    static constexpr int kSeparation = 3;
    uint32_t table_[kDegree];
    int front_;
    int rear_;
};

// The one sequence the rules draw from (game thread only).
extern RandomSequence RuleRandom;

// The rules' rand() and srand().
inline int Rand() { return RuleRandom.Next(); }
inline void SeedRand(unsigned seed) { RuleRandom.Seed(seed); }
