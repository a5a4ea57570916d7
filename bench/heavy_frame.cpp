// The game's heaviest frame, kept full, against an SDL2 renderer replaying the
// same draw list. Needs an X display (e.g. Xvfb). Without arguments it runs
// each configuration in a fresh child process, interleaved, and prints the
// medians; the modes below are those children.
//   heavy_frame [--rounds N] [--frames N] [--no-peer] [--against OTHER_HEAVY_FRAME]...
//   heavy_frame --game [--frames N] [--record FILE] [--shot FILE.png]
//   heavy_frame --sdl FILE [--frames N]
//   heavy_frame --diff A.png B.png
// --trim-heap leaves glibc's default heap trimming on in the peer (the game's
// start-up holds it off for the game itself); --against adds another build of
// this program, run as a game child in the same rounds.
#include <GL/gl.h>
#include <GL/glx.h>
#include <SDL.h>
#include <allegro.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "measuring.h"
#include "effects/emitter.h"
#include "enemies/enemy.h"
#include "ol/core/Png.h"
#include "ol/gl/Backend.h"
#include "pickups/bonus.h"
#include "player/player.h"
#include "shell/background.h"
#include "shell/camera.h"
#include "shell/cursor.h"
#include "shell/frame.h"
#include "shell/hud.h"
#include "shell/startup.h"
#include "shots/laser.h"
#include "shots/proton.h"
#include "shots/shot.h"
#include "shots/shotpass.h"
#include "world/world.h"

// Heap allocations through new, counted so that a frame's can be told.
namespace {
// It only grows; RunOneFrame reads it before and after a phase and keeps the difference.
long newCalls = 0;
}
void* operator new(size_t size) {
    ++newCalls;
    // malloc(0) may return null, which would be taken for exhaustion here, so an empty request
    // asks for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// The memory comes from malloc above, so delete has to be replaced along with new and hand it back
// to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

using bench::Median;
using bench::Now;
using bench::ParseResult;
using bench::ProcessCpu;
using bench::RunChild;
using bench::Self;
using bench::SwapIntervalZero;
using bench::ThreadCpu;

constexpr int kW = 800, kH = 600;
// Run and thrown away before measuring, by the game and the peer alike.
constexpr int kWarmFrames = 150;
// The limits TopUp fills up to. kStars differs: it is a threshold below which one star is added
// per frame, not a number reached at once.
constexpr size_t kEnemies = 60, kEnemyShots = 40, kEmitters = 80;
constexpr int kProtons = 85, kStars = 40, kLasers = 85, kBeams = 5;
constexpr float kCamX = 200.0f, kCamY = 150.0f;  // whole pixels

// Steps through ten thousandths of the range and stays below hi: for nonnegative draws Rand(20,
// 40) gives 20 to 39.998. The inner call needs its :: because this overload hides the global one
// inside the namespace.
float Rand(float lo, float hi) { return lo + (hi - lo) * (::Rand() % 10000) / 10000.0f; }

// ---------------------------------------------------------------- the game

ol::Vec2D OnScreen(float margin) {
    // World coordinates inside the pinned view: a margin of 40 gives x from 240 to 960 and y from
    // 190 to 710. Braces evaluate left to right, so x takes its random draw before y and a seeded
    // run repeats.
    return {Rand(kCamX + margin, kCamX + kW - margin), Rand(kCamY + margin, kCamY + kH - margin)};
}

// Counts by dynamic_cast, so an object of a class derived from T counts as a T too.
template <class T>
int CountOf(const std::vector<CShot*>& list) {
    int n = 0;
    for (CShot* s : list)
        if (dynamic_cast<T*>(s) != nullptr) ++n;
    return n;
}

// Brings the world back to its limits after the think passes: every kind of
// shot, the enemies (alive, on screen), the enemy shots and the particles.
void TopUp() {
    // Refilled after each think pass, so damage does not add up over a long run.
    if (P1 != nullptr) P1->health = P1->maxHealth;
    // Only adds: enemies beyond the limit are left alone. The list is therefore not empty further
    // down, where a random enemy is picked by a remainder of its size.
    while (Enemies.size() < kEnemies) {
        const ol::Vec2D p = OnScreen(40.0f);
        const ol::Rgba& c = Colors[::Rand() % 7];
        if (::Rand() % 2 == 0)
            Enemies.push_back(
                new CEnemyShooter(3 + ::Rand() % 5, p.x, p.y, 15.0f, 1.0f, 1.0f, 2.0f, 2.0f, c));
        else
            Enemies.push_back(
                new CEnemyChaser(3, p.x, p.y, 7.5f, 1.0f, 1.0f, 2.0f, 0.5f, Colors[0]));
    }
    // Old and new enemies alike get full health and are held 20 units inside the view, x in 220 to
    // 980 and y in 170 to 730, so none drifts out of the drawn picture.
    for (CEnemy* e : Enemies) {
        e->health = e->maxHealth;
        e->x = std::min(std::max(e->x, kCamX + 20.0f), kCamX + kW - 20.0f);
        e->y = std::min(std::max(e->y, kCamY + 20.0f), kCamY + kH - 20.0f);
    }
    // The ship's own shots start from it, and enemy shots aim at it; without a ship the middle of
    // the view, (600, 450), stands in.
    const float sx = P1 != nullptr ? P1->x : kCamX + kW / 2,
                sy = P1 != nullptr ? P1->y : kCamY + kH / 2;
    // The list is counted once and n then follows the additions, which avoids a walk over all
    // shots per new one. Shots above the limit stay.
    for (int n = CountOf<CProton>(Shots); n < kProtons; ++n)
        Shots.push_back(new CProton(0, sx, sy, 32.0f, Rand(0, 360), 0.8f, 4.0f,
                                    ol::Rgba(0.5, 0.5, 1.0, 0.8), Rand(20, 40), 1.0f));
    // A star that ends splits into ten, so new ones come only while few are left.
    if (CountOf<CStar>(Shots) < kStars)
        Shots.push_back(new CStar(0, sx, sy, 80.0f, Rand(0, 360), 0.8f, 2.0f,
                                  ol::Rgba(0.5, 1.0, 1.0, 0.5), Rand(4, 8), 1.0f));
    for (int n = CountOf<CLaser>(Shots); n < kLasers; ++n)
        Shots.push_back(new CLaser(0, sx, sy, 5.0f, Rand(0, 360), 0.8f, 20.0f,
                                   ol::Rgba(255, 50, 0, 230), Rand(20, 40), 0.02f));
    for (int n = CountOf<CParticleBeam>(Shots); n < kBeams; ++n)
        Shots.push_back(new CParticleBeam(0, sx, sy, 5.0f, Rand(0, 360), 0.8f, 20.0f,
                                          ol::Rgba(100, 50, 255, 230), Rand(20, 60), 0.1f));
    while (EShots.size() > kEnemyShots) KillEShot(0);
    // Each new enemy shot leaves from a random enemy, so the origins are spread over the view.
    while (EShots.size() < kEnemyShots) {
        const CEnemy* e = Enemies[::Rand() % Enemies.size()];
        // The direction to the ship in degrees, then scattered by up to 10 either way. A ship 100
        // right of and 100 below the enemy gives atan2(100, 100), 45 degrees, and an aim between
        // 35 and 55.
        const float aim =
            static_cast<float>(std::atan2(double{sy - e->y}, double{sx - e->x}) * 180.0 / kPi);
        EShots.push_back(new CProton(0, e->x, e->y, 24.0f, aim + Rand(-10, 10), 1.0f, 1.0f,
                                     e->baseColor.WithAlpha(0.5f), 60.0f, 0.1f));
    }
    // Goes on until the count has passed MAX_LIVE_PARTICLES, first by making emitters up to
    // kEmitters, then by feeding random existing ones.
    while (LiveParticleCount() <= MAX_LIVE_PARTICLES) {
        if (Emitters.size() < kEmitters) {
            const ol::Vec2D p = OnScreen(0.0f);
            Emitters.push_back(new CEmitter(PD_OUTWARD, p.x, p.y, 10.0f, 4, 1.0f, 0.0f, 360.0f, 40,
                                            Rand(3, 10), Colors[::Rand() % 7]));
            Emitters.back()->AddParticles(20);
        } else {
            CEmitter* e = Emitters[::Rand() % Emitters.size()];
            const size_t before = e->particles.size();
            e->AddParticles(5);
            // An emitter that took none of the five would leave the count unchanged, and the loop
            // could then run forever.
            if (e->particles.size() == before) break;
        }
    }
}

// Called after the think passes and just before UpdateCam, so every measured frame is drawn from
// the same spot.
void PinCamera() {
    CamX = kCamX;
    CamY = kCamY;
}

// Times are in seconds. think, draw and present are CPU time of the calling thread; wall is
// elapsed time and also holds the TopUp between the phases, so it is not their sum.
struct FrameCost {
    double think = 0, draw = 0, present = 0, wall = 0;
    double drawDriver = 0;  // of draw, the CPU spent inside the driver's calls
    long thinkNews = 0, drawNews = 0;
};

// Runs one whole game frame in a fixed order: think, refill the scene, pin the camera, draw,
// present. The refilling is bench work, so the clock and the allocation count are read again after
// it and its cost lands in no phase.
FrameCost RunOneFrame() {
    FrameCost c;
    const double w0 = Now(), t0 = ThreadCpu();
    const long n0 = newCalls;
    RunThinkPasses();
    const double t1 = ThreadCpu();
    c.thinkNews = newCalls - n0;
    TopUp();
    PinCamera();
    const double t2 = ThreadCpu();
    const long n2 = newCalls;
    // The counter accumulates over frames, so the frame's share is the difference of two readings.
    const double driver0 = ol::backend::Counters().driverSeconds;
    // Held in a local because SubmitDrawing takes it; it is destroyed only when this function
    // returns, after the present.
    ol::Transforms::PlacementScope worldShift = UpdateCam();
    SubmitDrawing(worldShift, PauseInvite::Keys);
    const double t3 = ThreadCpu();
    c.drawDriver = ol::backend::Counters().driverSeconds - driver0;
    c.drawNews = newCalls - n2;
    ol::Canvas::Refresh();
    // Thread CPU time does not advance while the thread sleeps, so a present that blocks shows up
    // in wall and not here.
    const double t4 = ThreadCpu();
    c.think = t1 - t0;
    c.draw = t3 - t2;
    c.present = t4 - t3;
    c.wall = Now() - w0;
    return c;
}

// The recorded frame, with the pixels of every texture it uses, for the peer.
bool WriteDrawLog(const std::string& file, const ol::backend::DrawLog& log) {
    // The layout is raw native memory, read back by RunSdl in the same order: texture count; per
    // texture its name, width, height and pixels; draw count and draws; point count and points.
    // Any change here needs the same change there, and writer and reader must agree on the layout
    // of RecordedDraw and Vec2D.
    FILE* f = std::fopen(file.c_str(), "wb");
    if (f == nullptr) return false;
    // Used as an ordered set: a texture shared by many quads is stored once, and the mapped int
    // has no meaning. Draws that are not quads bring no texture.
    std::map<unsigned, int> textures;
    for (const auto& d : log.draws)
        if (d.quad) textures.emplace(d.texture, 0);
    const unsigned count = static_cast<unsigned>(textures.size());
    std::fwrite(&count, sizeof count, 1, f);
    std::vector<unsigned char> pixels;
    for (auto& [name, unused] : textures) {
        glBindTexture(GL_TEXTURE_2D, name);
        GLint w = 0, h = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        // Four bytes per pixel: a 64 by 32 texture takes 8192.
        pixels.assign(static_cast<size_t>(w) * h * 4, 0);
        // Rows must be packed without padding to fit the buffer. At an alignment of 8, a 3-pixel
        // row of 12 bytes would take 16 and run past the end.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        std::fwrite(&name, sizeof name, 1, f);
        std::fwrite(&w, sizeof w, 1, f);
        std::fwrite(&h, sizeof h, 1, f);
        std::fwrite(pixels.data(), 1, pixels.size(), f);
    }
    const size_t draws = log.draws.size(), points = log.points.size();
    std::fwrite(&draws, sizeof draws, 1, f);
    std::fwrite(log.draws.data(), sizeof(ol::backend::RecordedDraw), draws, f);
    std::fwrite(&points, sizeof points, 1, f);
    std::fwrite(log.points.data(), sizeof(ol::Vec2D), points, f);
    // fclose writes out what is still buffered, so a disk that fills up at the end is noticed
    // here.
    return std::fclose(f) == 0;
}

// The defaults describe the run without arguments; main overwrites them from the command line and
// picks the function to run by mode.
struct Args {
    int frames = 600;
    int rounds = 3;
    bool holdHeap = true;
    std::string record, shot, sdl, diffA, diffB;
    std::vector<std::string> against;
    bool peer = true;
    std::string mode = "orchestrate";
};

int RunGame(const Args& a) {
    // Mesa takes this from the environment when the GL context is set up, so it has to come before
    // Init.
    setenv("vblank_mode", "0", 1);
    if (a.holdHeap) HoldHeap();
    if (!Init(kW, kH, ol::Presentation())) return 1;
    // Needs a current GL context and does nothing without one, hence after Init.
    SwapIntervalZero();
    // The opening population was drawn from a time seed: the scene starts from ours.
    KillEnemies();
    KillBonuses();
    KillEmitters();
    // Seeded after the old population is gone and before TopUp draws the new one, so the scene is
    // built from the same sequence in each run.
    SeedRand(20261213);
    Delta = 1.0f;
    FPS = 40;
    position_mouse(kW / 2 + 37, kH / 2 - 23);
    // (600, 450) is the middle of the pinned view.
    if (P1 != nullptr) {
        P1->x = kCamX + kW / 2;
        P1->y = kCamY + kH / 2;
    }
    PinCamera();
    TopUp();
    // These frames also age the scene: shots and particles of mixed ages replace the freshly made
    // ones.
    for (int i = 0; i < kWarmFrames; ++i) RunOneFrame();

    if (!a.record.empty()) {
        ol::backend::DrawLog log;
        // The backend keeps a pointer to this local log, so recording has to be switched off
        // before the block ends. The recorded frame is a full frame and moves the world on by one
        // step.
        ol::backend::RecordInto(&log);
        RunOneFrame();
        ol::backend::RecordInto(nullptr);
        if (!WriteDrawLog(a.record, log)) {
            std::fprintf(stderr, "cannot write %s\n", a.record.c_str());
            return 1;
        }
    }
    if (!a.shot.empty()) {
        // Mouse and camera are fixed and Delta is 1, so this frame is the same in every run.
        ol::Bitmap frame(kW, kH);
        // Takes what the last frame left on the screen: the final warm-up frame, or the recorded
        // one if --record was given too.
        frame.CopyFromScreen(0, 0);
        frame.Save(a.shot);
    }

    // One counted frame for the vertex figures, with the covered pixels.
    ol::backend::Counters() = {};
    ol::backend::CountCoveredPixels(true);
    RunOneFrame();
    // Pixel counting is on for this frame alone, so its cost stays out of the timed loop.
    ol::backend::CountCoveredPixels(false);
    // A copy, taken before the timed frames add to the counters.
    const ol::backend::DrawCounters counted = ol::backend::Counters();

    std::vector<double> think, draw, present, own;
    think.reserve(a.frames);
    draw.reserve(a.frames);
    present.reserve(a.frames);
    long thinkNews = 0, drawNews = 0;
    const double w0 = Now(), all0 = ProcessCpu();
    for (int i = 0; i < a.frames; ++i) {
        const FrameCost c = RunOneFrame();
        thinkNews += c.thinkNews;
        drawNews += c.drawNews;
        think.push_back(c.think);
        draw.push_back(c.draw);
        present.push_back(c.present);
        // With 2 ms of thinking, 5 ms of drawing and 3 ms of that inside the driver, the frame's
        // own work is 4 ms.
        own.push_back(c.think + c.draw - c.drawDriver);
    }
    // Waits for the GL commands still queued, so that wall and all include the rendering of the
    // last frames.
    glFinish();
    const double wall = Now() - w0, all = ProcessCpu() - all0;
    double t = 0, d = 0, p = 0;
    for (int i = 0; i < a.frames; ++i) {
        t += think[i];
        d += draw[i];
        p += present[i];
    }
    // A double, so that dividing the allocation totals by it keeps the fraction.
    const double n = a.frames;
    // Orchestrate finds these figures by key through ParseResult; fps and cpu_ms are required
    // there, the others are looked for first. own_ms is a median over the frames, while the other
    // times are means.
    std::printf(
        "RESULT fps=%.2f cpu_ms=%.3f all_ms=%.3f own_ms=%.3f think_ms=%.3f draw_ms=%.3f "
        "present_ms=%.3f calls=%ld "
        "vertices=%ld pixels=%.0f think_news=%.1f draw_news=%.1f particles=%d emitters=%zu "
        "enemies=%zu shots=%zu eshots=%zu\n",
        n / wall, (t + d + p) / n * 1e3, all / n * 1e3, Median(own) * 1e3, t / n * 1e3, d / n * 1e3,
        p / n * 1e3, counted.drawCalls, counted.vertices, counted.coveredPixels, thinkNews / n,
        drawNews / n, LiveParticleCount(), Emitters.size(), Enemies.size(), Shots.size(),
        EShots.size());
    // Output into a pipe is buffered in blocks; flushing first gets the line to the parent
    // whatever happens during shutdown.
    std::fflush(stdout);
    Exit();
    return 0;
}

// ---------------------------------------------------------------- the peer

// The kit's tint mixes the image towards a colour; SDL can only multiply, so
// the peer multiplies by the same mix of white: equal on white images.
SDL_Color PeerColor(const ol::backend::RecordedDraw& d) {
    // A tint alpha of 0 gives 255, which leaves the channel unchanged; alpha 0.5 towards a channel
    // value of 0.2 gives 0.5 + 0.1 = 0.6, or 153. Inputs are clamped first so that the result fits
    // a byte.
    auto mix = [&](float c) {
        const float t = std::min(std::max(d.tint.a, 0.0f), 1.0f);
        const float v = 1.0f - t + t * std::min(std::max(c, 0.0f), 1.0f);
        return static_cast<Uint8>(std::lround(v * 255.0f));
    };
    const float o = std::min(std::max(d.opacity, 0.0f), 1.0f);
    return {mix(d.tint.r), mix(d.tint.g), mix(d.tint.b), static_cast<Uint8>(std::lround(o * 255))};
}

int RunSdl(const Args& a) {
    if (a.holdHeap) HoldHeap();
    FILE* f = std::fopen(a.sdl.c_str(), "rb");
    if (f == nullptr) return 1;
    // SDL reads these hints when it creates the renderer, so they come before it.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("peer", 0, 0, kW, kH, SDL_WINDOW_OPENGL);
    SDL_Renderer* r = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (r == nullptr) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(0);

    // The size is kept because the recorded u and v are fractions, while SDL wants source
    // rectangles in pixels.
    struct Tex {
        SDL_Texture* t;
        int w, h;
    };
    std::map<unsigned, Tex> textures;
    unsigned count = 0;
    // From here on ok carries the first failed read forward: each later read is skipped, and the
    // error is reported once after the file is closed.
    bool ok = std::fread(&count, sizeof count, 1, f) == 1;
    for (unsigned i = 0; ok && i < count; ++i) {
        unsigned name = 0;
        GLint w = 0, h = 0;
        ok = std::fread(&name, sizeof name, 1, f) == 1 && std::fread(&w, sizeof w, 1, f) == 1 &&
             std::fread(&h, sizeof h, 1, f) == 1;
        std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
        ok = ok && std::fread(px.data(), 1, px.size(), f) == px.size();
        // SDL takes the filter from this hint at the moment a texture is created.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        // ABGR8888 names a packed 32-bit value; on a little-endian machine its bytes lie in memory
        // as R, G, B, A, the order glGetTexImage wrote.
        SDL_Texture* t =
            SDL_CreateTexture(r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, w, h);
        SDL_UpdateTexture(t, nullptr, px.data(), w * 4);
        textures[name] = {t, w, h};
    }
    size_t draws = 0, points = 0;
    ok = ok && std::fread(&draws, sizeof draws, 1, f) == 1;
    // After a failed read draws is still 0 and the list stays empty.
    std::vector<ol::backend::RecordedDraw> list(draws);
    ok = ok && std::fread(list.data(), sizeof(ol::backend::RecordedDraw), draws, f) == draws;
    ok = ok && std::fread(&points, sizeof points, 1, f) == 1;
    std::vector<ol::Vec2D> pts(points);
    ok = ok && std::fread(pts.data(), sizeof(ol::Vec2D), points, f) == points;
    std::fclose(f);
    if (!ok) {
        std::fprintf(stderr, "cannot read %s\n", a.sdl.c_str());
        return 1;
    }

    // Lives outside the frame so that its capacity is reused from draw to draw.
    std::vector<SDL_Vertex> verts;
    // Replays the list in recorded order, which blending depends on, and presents it.
    auto frame = [&] {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        for (const auto& d : list) {
            // Blender 1 adds light; every other value is drawn with ordinary alpha blending.
            const SDL_BlendMode mode = d.blender == 1 ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
            if (d.quad) {
                // The game stored the texture of each recorded quad, so the name is found and the
                // lookup adds no empty entry.
                const Tex& t = textures[d.texture];
                const SDL_Color c = PeerColor(d);
                SDL_SetTextureBlendMode(t.t, mode);
                SDL_SetTextureColorMod(t.t, c.r, c.g, c.b);
                SDL_SetTextureAlphaMod(t.t, c.a);
                // On a texture 64 wide, u from 0.25 to 0.5 becomes x 16 and width 16.
                const SDL_Rect src{static_cast<int>(std::lround(d.u0 * t.w)),
                                   static_cast<int>(std::lround(d.v0 * t.h)),
                                   static_cast<int>(std::lround((d.u1 - d.u0) * t.w)),
                                   static_cast<int>(std::lround((d.v1 - d.v0) * t.h))};
                // The corners run round the quad: 0 to 1 is its width, 0 to 3 its height, and 0
                // and 2 are opposite, so their midpoint is the centre. SDL wants an unrotated
                // rectangle and an angle about its centre. Corners (0,0), (0,10), (-4,10), (-4,0)
                // give width 10, height 4, centre (-2,5), angle 90 and the rectangle at (-7,3).
                const ol::Vec2D* q = d.corners;
                const float w = std::hypot(q[1].x - q[0].x, q[1].y - q[0].y);
                const float h = std::hypot(q[3].x - q[0].x, q[3].y - q[0].y);
                const float cx = (q[0].x + q[2].x) / 2, cy = (q[0].y + q[2].y) / 2;
                const double angle = std::atan2(q[1].y - q[0].y, q[1].x - q[0].x) * 180.0 / kPi;
                const SDL_FRect dst{cx - w / 2, cy - h / 2, w, h};
                SDL_RenderCopyExF(r, t.t, &src, &dst, angle, nullptr, SDL_FLIP_NONE);
            } else {
                const auto clamp = [](float v) {
                    return static_cast<Uint8>(std::lround(std::min(std::max(v, 0.0f), 1.0f) * 255));
                };
                // Without an image there is nothing to mix: the tint is the colour itself and its
                // alpha the opacity.
                const SDL_Color c{clamp(d.tint.r), clamp(d.tint.g), clamp(d.tint.b),
                                  clamp(d.tint.a)};
                verts.clear();
                // All draws share one point array; each owns the pointCount points from firstPoint
                // on.
                for (size_t i = 0; i < d.pointCount; ++i) {
                    const ol::Vec2D& p = pts[d.firstPoint + i];
                    verts.push_back({{p.x, p.y}, c, {0, 0}});
                }
                SDL_SetRenderDrawBlendMode(r, mode);
                // Without indices SDL takes every three vertices as one triangle, so the points
                // must form a triangle list.
                SDL_RenderGeometry(r, nullptr, verts.data(), static_cast<int>(verts.size()),
                                   nullptr, 0);
            }
        }
        SDL_RenderPresent(r);
    };
    for (int i = 0; i < kWarmFrames; ++i) frame();
    double cpu = 0;
    const double w0 = Now(), all0 = ProcessCpu();
    for (int i = 0; i < a.frames; ++i) {
        // Covers clearing, drawing and presenting, the counterpart of the game's draw and present;
        // the peer has no thinking to do.
        const double c0 = ThreadCpu();
        frame();
        cpu += ThreadCpu() - c0;
    }
    glFinish();
    const double wall = Now() - w0, all = ProcessCpu() - all0;
    std::printf("RESULT fps=%.2f cpu_ms=%.3f all_ms=%.3f draws=%zu\n", a.frames / wall,
                cpu / a.frames * 1e3, all / a.frames * 1e3, list.size());
    std::fflush(stdout);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

// ---------------------------------------------------------------- comparing and running

int RunDiff(const Args& a) {
    ol::Image x, y;
    if (!ol::ReadPng(a.diffA, x) || !ol::ReadPng(a.diffB, y) || x.width != y.width ||
        x.height != y.height) {
        std::fprintf(stderr, "cannot compare %s and %s\n", a.diffA.c_str(), a.diffB.c_str());
        return 1;
    }
    int worst = 0;
    long differing = 0;
    for (size_t i = 0; i < x.rgba.size(); ++i) {
        // Each channel counts by itself, alpha included: 100 against 103 is a difference of 3 and
        // one differing value.
        const int d = std::abs(int{x.rgba[i]} - int{y.rgba[i]});
        worst = std::max(worst, d);
        if (d > 0) ++differing;
    }
    std::printf("largest difference %d levels; %ld channel values differ\n", worst, differing);
    // Up to 2 levels pass as equal with exit status 0; a larger difference returns 2, and 1 is
    // kept for images that cannot be compared.
    return worst <= 2 ? 0 : 2;
}

int Orchestrate(const Args& a) {
    const std::string self = Self("heavy_frame");
    const std::string heap = a.holdHeap ? "" : " --trim-heap";
    const std::string frames = " --frames " + std::to_string(a.frames);
    // The process id keeps two benchmarks running at once from overwriting each other's list.
    const std::string list = "/tmp/heavy_frame_list." + std::to_string(getpid());
    struct Config {
        std::string name, command;
        std::vector<std::map<std::string, double>> runs;
    };
    std::vector<Config> configs;
    // The order matters below: the game is entry 0 and the peer, if there is one, entry 1.
    configs.push_back({"game", self + " --game" + frames + heap + " --record " + list, {}});
    if (a.peer)
        configs.push_back({"SDL2 replaying its list", self + " --sdl " + list + frames + heap, {}});
    for (const std::string& other : a.against)
        configs.push_back(
            {other.substr(other.rfind('/') + 1), other + " --game" + frames + heap, {}});
    // The peer's list comes from the game's first run, so the game goes first.
    for (int round = 0; round < a.rounds; ++round) {
        for (Config& c : configs) {
            // Only standard output is captured, and the child's error messages are dropped;
            // running the command by itself shows them.
            const std::string out = RunChild(c.command + " 2>/dev/null");
            const auto m = ParseResult(out);
            // A child that failed printed no RESULT line. One such run ends the whole benchmark,
            // so each configuration has a result for every round.
            if (m.empty()) {
                std::fprintf(stderr, "no result from: %s\n", c.command.c_str());
                return 1;
            }
            c.runs.push_back(m);
            std::printf("round %d %-24s fps %7.2f  cpu %6.2f ms  all threads %6.2f ms\n", round + 1,
                        c.name.c_str(), m.at("fps"), m.at("cpu_ms"),
                        m.count("all_ms") ? m.at("all_ms") : 0.0);
            std::fflush(stdout);
        }
    }
    // Only after the last round, since the peer reads the list again in each one.
    std::remove(list.c_str());
    // Runs without the key are left out, and with none left the result is 0. For an even number of
    // runs Median takes the upper of the middle two: of 10, 20, 30 and 40 it gives 30.
    auto med = [](const Config& c, const char* key) {
        std::vector<double> v;
        for (const auto& m : c.runs)
            if (m.count(key)) v.push_back(m.at(key));
        return Median(v);
    };
    std::printf("\nmedians of %d rounds of %d frames, %dx%d, heap trimming %s\n", a.rounds,
                a.frames, kW, kH, a.holdHeap ? "held off" : "on");
    for (const Config& c : configs) {
        std::printf("%-24s %7.2f fps  cpu %6.2f ms/frame", c.name.c_str(), med(c, "fps"),
                    med(c, "cpu_ms"));
        // The first run stands for all when asking which keys a program reports; it exists because
        // main keeps rounds at 1 or more.
        if (c.runs.front().count("all_ms")) std::printf(", all threads %.2f ms", med(c, "all_ms"));
        if (c.runs.front().count("think_ms"))
            std::printf(
                " (think %.2f, draw %.2f, present %.2f)  %g draw calls, %g vertices, "
                "%.0f covered pixels",
                med(c, "think_ms"), med(c, "draw_ms"), med(c, "present_ms"), med(c, "calls"),
                med(c, "vertices"), med(c, "pixels"));
        // Builds older than the count do not report it.
        if (c.runs.front().count("own_ms"))
            std::printf("; the game's own work (think and building vertices) %.2f ms",
                        med(c, "own_ms"));
        if (c.runs.front().count("think_news"))
            std::printf("; new per frame: %.1f think, %.1f draw", med(c, "think_news"),
                        med(c, "draw_news"));
        std::printf("\n");
    }
    // Skips the game and, if present, the peer, leaving the --against builds. Above 1 the game is
    // faster: 120 fps against 80 prints 1.50.
    for (size_t i = a.peer ? 2 : 1; i < configs.size(); ++i)
        std::printf("game / %s: %.2f\n", configs[i].name.c_str(),
                    med(configs[0], "fps") / med(configs[i], "fps"));
    if (a.peer) std::printf("game / SDL2: %.2f\n", med(configs[0], "fps") / med(configs[1], "fps"));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Args a;
    for (int i = 1; i < argc; ++i) {
        const std::string s = argv[i];
        // Consumes the following argument by advancing i. A missing one gives an empty string,
        // which atoi turns into 0 and the limits below into 1.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (s == "--game")
            a.mode = "game";
        else if (s == "--sdl") {
            a.mode = "sdl";
            a.sdl = next();
        } else if (s == "--diff") {
            a.mode = "diff";
            a.diffA = next();
            a.diffB = next();
        } else if (s == "--frames")
            a.frames = std::max(1, std::atoi(next().c_str()));
        else if (s == "--rounds")
            a.rounds = std::max(1, std::atoi(next().c_str()));
        else if (s == "--record")
            a.record = next();
        else if (s == "--shot")
            a.shot = next();
        else if (s == "--against")
            a.against.push_back(next());
        else if (s == "--no-peer")
            a.peer = false;
        else if (s == "--trim-heap")
            a.holdHeap = false;
        else {
            std::fprintf(stderr, "unknown argument %s\n", s.c_str());
            return 1;
        }
    }
    // The mode flags only store their choice, so options may stand before or after them, and of
    // several modes the last one wins.
    if (a.mode == "game") return RunGame(a);
    if (a.mode == "sdl") return RunSdl(a);
    if (a.mode == "diff") return RunDiff(a);
    return Orchestrate(a);
}
// Allegro's macro, needed after main on platforms where the library supplies the real entry point.
END_OF_MAIN()
