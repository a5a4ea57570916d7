// The rules' generator against the C library's own, a million draws from
// each of many seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

#include "world/random.h"

namespace {

constexpr int kDraws = 1000000;

// The first draw at which the two part, or -1.
template <typename Draw>
int FirstDifference(unsigned seed, Draw&& glibc) {
    RandomSequence ours(seed);
    for (int i = 0; i < kDraws; ++i) {
        if (ours.Next() != glibc()) return i;
    }
    return -1;
}

TEST(RuleRandomOnGlibc, IsRandFromTheEdgeSeeds) {
    for (unsigned seed : {0u, 1u, 2147483648u, 4294967295u}) {
        srand(seed);
        EXPECT_EQ(FirstDifference(seed, [] { return rand(); }), -1) << "seed " << seed;
    }
}

// rand() is random_r on one table behind a lock; random_r on a table of each
// thread's own is the same sequence, without the lock, so a thousand seeds
// take a second or two.
TEST(RuleRandomOnGlibc, IsRandFromAThousandOtherSeeds) {
    constexpr int kSeeds = 1000;
    std::vector<unsigned> seeds(kSeeds);
    for (int i = 0; i < kSeeds; ++i) seeds[i] = (static_cast<unsigned>(i) + 2u) * 2654435761u;
    std::vector<int> parted(kSeeds, -2);
    const int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            for (int i = t; i < kSeeds; i += threads) {
                char table[128];
                random_data data{};
                initstate_r(seeds[i], table, sizeof table, &data);
                parted[i] = FirstDifference(seeds[i], [&data] {
                    int32_t v;
                    random_r(&data, &v);
                    return static_cast<int>(v);
                });
            }
        });
    }
    for (std::thread& th : pool) th.join();
    for (int i = 0; i < kSeeds; ++i) EXPECT_EQ(parted[i], -1) << "seed " << seeds[i];
}

}  // namespace
