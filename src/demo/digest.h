#pragma once
#include <string>

// A 64-bit FNV-1a hash, in 16 hex digits, of the world: Kills, Exp and every
// entity's kind, position and health (particles and beam points included).
// Two replays of one demo that play alike give the same digest.
std::string WorldDigest();
