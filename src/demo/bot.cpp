#include "demo/bot.h"

#include <algorithm>

#include "enemies/enemy.h"
#include "player/player.h"
#include "world/world.h"

namespace {

// splitmix64: a full-period 64-bit generator whose outputs pass the usual
// statistical tests; plenty for steering a bot.
std::uint64_t Mix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Keys for moving one way along an axis: the arrow or the letter.
struct AxisKeys {
    InputKey arrow, letter;
};
constexpr AxisKeys kLeft{IK_LEFT, IK_A}, kRight{IK_RIGHT, IK_D}, kUp{IK_UP, IK_W},
    kDown{IK_DOWN, IK_S};

// Enemies closer than this to the ship's centre, in pixels, are fled from.
constexpr float kDanger = 160.0f;

}  // namespace

std::uint32_t SoakRunSeed(std::uint32_t seed, long run) {
    std::uint64_t state =
        (static_cast<std::uint64_t>(seed) << 32) ^ static_cast<std::uint64_t>(run);
    return static_cast<std::uint32_t>(Mix(state) >> 32);
}

Bot::Bot(std::uint32_t seed) : state(seed) {
    stillFrames = Range(1, 60);
    pace = 0.3 + 2.7 * Uniform();
}

std::uint64_t Bot::Next() { return Mix(state); }

double Bot::Uniform() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }

int Bot::Range(int lo, int hi) {
    return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1));
}

// Like a real machine's, the pace holds for a while with a little jitter:
// slow stretches (many frames a second, small Delta) keep particles alive
// for many frames, fast ones leap.
float Bot::NextDelta(float) {
    if (frame < stillFrames) return 0.0f;
    return static_cast<float>(std::clamp(pace * (0.95 + 0.1 * Uniform()), 0.3, 3.0));
}

void Bot::NewManoeuvre() {
    manoeuvreLeft = Range(10, 150);
    if (Uniform() < 0.3) pace = 0.3 + 2.7 * Uniform();
    moveKeys = 0;
    // Each axis: one way, the other, or not at all; arrows or letters alike.
    const AxisKeys* horizontal[] = {nullptr, &kLeft, &kRight};
    const AxisKeys* vertical[] = {nullptr, &kUp, &kDown};
    for (const AxisKeys* k : {horizontal[Range(0, 2)], vertical[Range(0, 2)]}) {
        if (k == nullptr) continue;
        const int which = Range(0, 2);  // arrow, letter, or both
        if (which != 1) moveKeys |= k->arrow;
        if (which != 0) moveKeys |= k->letter;
    }
    firing = Uniform() < 0.85;
    evading = Uniform() < 0.75;
    chasing = Uniform() < 0.7;
    otherButtons = Uniform() < 0.1 ? Range(1, 3) << 1 : 0;
    pointerX = Range(0, ScreenW - 1);
    pointerY = Range(0, ScreenH - 1);
}

const CEnemy* Bot::NearestEnemy(float& distanceSquared) const {
    const CEnemy* nearest = nullptr;
    if (P1 == nullptr) return nearest;
    for (const CEnemy* e : Enemies) {
        if (e == nullptr) continue;
        const float d = (e->x - P1->x) * (e->x - P1->x) + (e->y - P1->y) * (e->y - P1->y);
        if (nearest == nullptr || d < distanceSquared) {
            nearest = e;
            distanceSquared = d;
        }
    }
    return nearest;
}

// The keys that carry the ship straight away from enemy.
unsigned Bot::Evade(const CEnemy& enemy) {
    unsigned keys = 0;
    const AxisKeys& h = P1->x < enemy.x ? kLeft : kRight;
    const AxisKeys& v = P1->y < enemy.y ? kUp : kDown;
    keys |= Range(0, 1) == 0 ? h.arrow : h.letter;
    keys |= Range(0, 1) == 0 ? v.arrow : v.letter;
    return keys;
}

// The nearest enemy's place on screen, clamped into the window as a real
// pointer would be.
void Bot::Aim(InputSnapshot& input) {
    input.mouseX = pointerX;
    input.mouseY = pointerY;
    float d = 0.0f;
    const CEnemy* nearest = chasing ? NearestEnemy(d) : nullptr;
    if (nearest == nullptr) return;
    input.mouseX = std::clamp(static_cast<int>(nearest->x - CamX), 0, ScreenW - 1);
    input.mouseY = std::clamp(static_cast<int>(nearest->y - CamY), 0, ScreenH - 1);
}

InputSnapshot Bot::NextInput() {
    if (--manoeuvreLeft <= 0) NewManoeuvre();
    if (zLeft == 0 && Uniform() < 0.002) zLeft = Range(1, 5);
    InputSnapshot input;
    input.keys = moveKeys;
    float d = 0.0f;
    const CEnemy* nearest = evading ? NearestEnemy(d) : nullptr;
    if (nearest != nullptr && d < kDanger * kDanger) input.keys = Evade(*nearest);
    if (zLeft > 0) {
        input.keys |= IK_Z;
        --zLeft;
    }
    input.buttons = (firing ? 1 : 0) | otherButtons;
    Aim(input);
    ++frame;
    return input;
}
