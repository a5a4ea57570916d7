// The rules' generator gives glibc's rand() sequence on every system: values
// taken from glibc (first draws, and the millionth), so the check holds
// where the C library's rand() is another generator.
#include <gtest/gtest.h>

#include "world/random.h"

namespace {

struct KnownRun {
    unsigned seed;
    int first[3];
    int millionth;
};

const KnownRun kKnown[] = {
    {0u, {1804289383, 846930886, 1681692777}, 429357853},  // 0 seeds as 1
    {1u, {1804289383, 846930886, 1681692777}, 429357853},
    {2147483648u, {1336741213, 1210407648, 1447044896}, 1026566857},
    {4294967295u, {254925627, 1205188300, 366127624}, 949151631},
    {12345u, {383100999, 858300821, 357768173}, 1485618129},
};

TEST(RuleRandom, GivesGlibcsSequenceFromEachSeed) {
    for (const KnownRun& run : kKnown) {
        SCOPED_TRACE(run.seed);
        RandomSequence r(run.seed);
        for (int expected : run.first) EXPECT_EQ(r.Next(), expected);
        int last = 0;
        for (int i = 3; i < 1000000; ++i) last = r.Next();
        EXPECT_EQ(last, run.millionth);
    }
}

TEST(RuleRandom, ReseedingStartsTheSequenceAgain) {
    SeedRand(2147483648u);
    for (int i = 0; i < 1000; ++i) Rand();
    SeedRand(2147483648u);
    EXPECT_EQ(Rand(), 1336741213);
    EXPECT_EQ(Rand(), 1210407648);
}

}  // namespace
