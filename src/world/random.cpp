/*
 * Defines the one generator that Rand() and SeedRand() share.
 */
#include "world/random.h"

// Starts from seed 1, as an unseeded rand() does.
RandomSequence RuleRandom;
