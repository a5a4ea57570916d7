#include "demo/bot.h"

#include <algorithm>
#include <cmath>

#include "enemies/enemy.h"
#include "pickups/bonus.h"
#include "player/player.h"
#include "player/weapon.h"
#include "shots/shot.h"
#include "world/world.h"
#include "ol/core/Elementary.h"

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

// The heavy style storms once the ship's health falls below this share of
// its maximum: a ship with most of its health feeds the most contact sparks.
constexpr float kStormHealth = 0.85f;

// Enemies closer than this to the ship's centre, in pixels, are fled from.
constexpr float kDanger = 160.0f;

}  // namespace

std::uint32_t SoakRunSeed(std::uint32_t seed, long run) {
    std::uint64_t state =
        (static_cast<std::uint64_t>(seed) << 32) ^ static_cast<std::uint64_t>(run);
    return static_cast<std::uint32_t>(Mix(state) >> 32);
}

Bot::Bot(std::uint32_t seed, BotStyle style) : style(style), state(seed) {
    stillFrames = Range(1, 60);
    if (style == BotStyle::Soak) {
        pace = 0.3 + 2.7 * Uniform();
        return;
    }
    // A fast pace while the crowd gathers, a slow one in the fight, so that
    // its sparks live many frames.
    pace = 2.0 + 1.0 * Uniform();
    stormPace = 0.1 + 0.1 * Uniform();
    crowd = static_cast<size_t>(Range(14, 24));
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
    const double slowest = style == BotStyle::Heavy ? 0.1 : 0.3;
    return static_cast<float>(std::clamp(pace * (0.95 + 0.1 * Uniform()), slowest, 3.0));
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

namespace {

// Adds to (pushX, pushY) a push away from (fromX, fromY) that grows from 0 at
// reach pixels to 1 at the ship's centre.
void PushAway(float fromX, float fromY, float reach, float& pushX, float& pushY) {
    const float dx = P1->x - fromX, dy = P1->y - fromY;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d >= reach) return;
    const float strength = (reach - d) / reach;
    if (d < 0.001f) {
        pushX += strength;
        return;
    }
    pushX += dx / d * strength;
    pushY += dy / d * strength;
}

// Adds a step out of the path of an enemy shot coming at the ship.
void Sidestep(const CShot& shot, float& pushX, float& pushY) {
    constexpr float kReach = 170.0f;
    double s, c;
    ol::SinCos(shot.angle * 3.14159265f / 180.0f, s, c);
    const float ux = static_cast<float>(c), uy = static_cast<float>(s);
    const float rx = P1->x - shot.x, ry = P1->y - shot.y;
    const float d = std::sqrt(rx * rx + ry * ry);
    const float along = rx * ux + ry * uy;
    if (d >= kReach || along < -P1->radius) return;
    float px = rx - along * ux, py = ry - along * uy;
    const float off = std::sqrt(px * px + py * py);
    if (off < 0.001f) {
        px = -uy;
        py = ux;
    } else {
        px /= off;
        py /= off;
    }
    const float strength = 1.5f * (kReach - d) / kReach;
    pushX += px * strength;
    pushY += py * strength;
}

// Power-ups heal; every gun but the particle cannon keeps many shots in the
// air at a slow pace.
bool Wanted(const CBonus& b) {
    if (dynamic_cast<const CPowerup*>(&b) != nullptr) return P1->health < P1->maxHealth;
    return dynamic_cast<const CWeaponBonus*>(&b) != nullptr &&
           b.type != static_cast<short>(WeaponKind::ParticleCannon);
}

// The keys for a wanted direction: an axis whose share is small gets none.
unsigned KeysFor(float wantX, float wantY) {
    const float length = std::sqrt(wantX * wantX + wantY * wantY);
    if (length < 1e-4f) return 0;
    unsigned keys = 0;
    if (wantX < -0.38f * length) keys |= IK_LEFT;
    if (wantX > 0.38f * length) keys |= IK_RIGHT;
    if (wantY < -0.38f * length) keys |= IK_UP;
    if (wantY > 0.38f * length) keys |= IK_DOWN;
    return keys;
}

}  // namespace

// Gathering: flee enemies, their shots, bombs (which would thin the crowd)
// and the world's edges; with nothing close, fetch a wanted pick-up.
// Storming: fly at the nearest enemy, firing at it.
InputSnapshot Bot::HeavyInput() {
    InputSnapshot input;
    input.mouseX = ScreenW / 2;
    input.mouseY = ScreenH / 2;
    ++frame;
    if (P1 == nullptr) return input;
    if (!storming && (Enemies.size() >= crowd || P1->health < kStormHealth * P1->maxHealth))
        storming = true;
    if (storming) pace = stormPace;
    float d = 0.0f;
    const CEnemy* nearest = NearestEnemy(d);
    float wantX = 0.0f, wantY = 0.0f;
    if (storming) {
        input.buttons = 1;
        if (nearest != nullptr) {
            wantX = nearest->x - P1->x;
            wantY = nearest->y - P1->y;
            input.mouseX = std::clamp(static_cast<int>(nearest->x - CamX), 0, ScreenW - 1);
            input.mouseY = std::clamp(static_cast<int>(nearest->y - CamY), 0, ScreenH - 1);
        }
        input.keys = KeysFor(wantX, wantY);
        return input;
    }
    for (const CEnemy* e : Enemies)
        if (e != nullptr) PushAway(e->x, e->y, 190.0f + e->radius, wantX, wantY);
    // A chaser about to catch the ship is shot down.
    if (nearest != nullptr && dynamic_cast<const CEnemyChaser*>(nearest) != nullptr &&
        d < kDanger * kDanger) {
        input.buttons = 1;
        input.mouseX = std::clamp(static_cast<int>(nearest->x - CamX), 0, ScreenW - 1);
        input.mouseY = std::clamp(static_cast<int>(nearest->y - CamY), 0, ScreenH - 1);
    }
    for (const CShot* s : EShots)
        if (s != nullptr) Sidestep(*s, wantX, wantY);
    for (const CBonus* b : Bonus)
        if (dynamic_cast<const CBomb*>(b) != nullptr) PushAway(b->x, b->y, 110.0f, wantX, wantY);
    const float worldW = 1.5f * ScreenW, worldH = 1.5f * ScreenH, edge = 200.0f;
    if (P1->x < edge) wantX += 2.0f * (edge - P1->x) / edge;
    if (P1->x > worldW - edge) wantX -= 2.0f * (P1->x - (worldW - edge)) / edge;
    if (P1->y < edge) wantY += 2.0f * (edge - P1->y) / edge;
    if (P1->y > worldH - edge) wantY -= 2.0f * (P1->y - (worldH - edge)) / edge;
    if (wantX * wantX + wantY * wantY < 0.04f) {
        const CBonus* goal = nullptr;
        float best = 0.0f;
        for (const CBonus* b : Bonus) {
            if (b == nullptr || !Wanted(*b)) continue;
            const float bd = (b->x - P1->x) * (b->x - P1->x) + (b->y - P1->y) * (b->y - P1->y);
            if (goal == nullptr || bd < best) {
                goal = b;
                best = bd;
            }
        }
        if (goal != nullptr) {
            wantX = goal->x - P1->x;
            wantY = goal->y - P1->y;
        }
    }
    input.keys = KeysFor(wantX, wantY);
    return input;
}

InputSnapshot Bot::NextInput() {
    if (style == BotStyle::Heavy) return HeavyInput();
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
