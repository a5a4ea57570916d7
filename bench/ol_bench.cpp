// Drawing speed of the kit. The window cases need an X display (e.g. Xvfb)
// and are skipped without one; the maths cases run anywhere.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ol/core/Geometry.h"
#include "ol/core/Png.h"
#include "ol/gl/Backend.h"
#include "ol/ol.h"

namespace {

// Times the drawing kit with Google Benchmark, from bare geometry up to whole frames shown on
// screen. The two maths cases need no window. The others first call Screen, which opens one shared
// window on first use, and only then Glow, whose bitmap is made once and reused. Their iterations
// end in glFinish and are judged by real time, so that the drawing GL has queued is part of the
// result.
constexpr int kParticles = 1501;

// The angle moves on a little each time, so that no iteration repeats the last one's input;
// DoNotOptimize keeps the unused corners from being optimised away.
void BM_SpriteQuad(benchmark::State& state) {
    ol::Vec2D corners[4];
    float a = 0.0f;
    for (auto _ : state) {
        ol::SpriteQuad(100.0f, 200.0f, 30.0f, 30.0f, 15.0f, 15.0f, a, corners);
        benchmark::DoNotOptimize(corners);
        a += 0.01f;
    }
}
BENCHMARK(BM_SpriteQuad);

void BM_PolyTransform(benchmark::State& state) {
    std::vector<ol::Vec2D> corners;
    // Eight corners about 45 degrees apart on a circle of radius 20: 0.785 is close to a quarter
    // of pi.
    for (int i = 0; i < 8; ++i)
        corners.push_back({std::cos(i * 0.785f) * 20, std::sin(i * 0.785f) * 20});
    ol::Poly body(corners);
    const ol::Placement step(ol::Vec2D(0.1f, 0.2f), 0.03f);
    for (auto _ : state) {
        body.TransformBy(step);
        // The vertices are asked for inside the loop, so any work put off until they are read is
        // timed too.
        benchmark::DoNotOptimize(body.GetTransformedVertices());
    }
}
BENCHMARK(BM_PolyTransform);

// The static is set on the first call and keeps its answer, so a failed opening is not tried again
// by later cases. Without DISPLAY it returns before touching the kit.
bool Screen() {
    static const bool open = [] {
        if (std::getenv("DISPLAY") == nullptr) return false;
        return ol::Setup::SetupProgram(7) && ol::Setup::SetupScreen(800, 600, false, 32, 8, 0);
    }();
    return open;
}

// A 256x256 soft round glow, like the game's particle sprite.
const ol::Bitmap& Glow() {
    // The image goes through a temporary PNG because the bitmap is built from a path. The process
    // id keeps parallel runs apart, and the file is removed once loaded.
    static std::unique_ptr<ol::Bitmap> glow;
    if (!glow) {
        ol::Image img;
        img.width = img.height = 256;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                // 127.5 is the middle of pixels 0 to 255. Pixel (127, 127) has d of about 0.0055
                // and alpha 252; the corners lie beyond 1 and are fully transparent.
                const float d = std::hypot(x - 127.5f, y - 127.5f) / 128.0f;
                const float a = d >= 1.0f ? 0.0f : (1.0f - d) * (1.0f - d);
                img.rgba.insert(img.rgba.end(),
                                {255, 255, 255, static_cast<unsigned char>(a * 255)});
            }
        const std::string path = (std::filesystem::temp_directory_path() /
                                  ("ol_bench_glow_" + std::to_string(getpid()) + ".png"))
                                     .string();
        ol::WritePng(path, img);
        glow = std::make_unique<ol::Bitmap>(path, 0);
        std::filesystem::remove(path);
    }
    return *glow;
}

struct Particle {
    // Size is half the drawn side: the frames below draw at twice this value, so 10 to 20 become
    // 20 to 40 pixels.
    float x, y, size;
    ol::Rgba color;
};

std::vector<Particle> MakeParticles(int n) {
    // The fixed seed gives each case that calls this the same particles.
    std::srand(7);
    std::vector<Particle> ps;
    const ol::Rgba palette[] = {
        {255, 0, 0, 180}, {0, 255, 0, 180}, {0, 0, 255, 180}, {255, 255, 0, 180}};
    for (int i = 0; i < n; ++i)
        ps.push_back({static_cast<float>(std::rand() % 800), static_cast<float>(std::rand() % 600),
                      static_cast<float>(10 + std::rand() % 11), palette[std::rand() % 4]});
    return ps;
}

// One game-like frame: the particles as tinted additive sprites, 20 to 40
// pixels across, then the frame shown; glFinish so the whole cost is counted.
void BM_ParticleFrame(benchmark::State& state) {
    if (!Screen()) {
        state.SkipWithError("needs an X display (set DISPLAY, e.g. to an Xvfb server)");
        return;
    }
    const ol::Bitmap& glow = Glow();
    const std::vector<Particle> ps = MakeParticles(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ol::Blenders::Set(0);
        // With blending set to 0, an opaque black rectangle wipes the last frame; otherwise the
        // additive sprites would pile up to white.
        ol::Rect(0, 0, 800, 600).Draw(ol::Rgba(0.0, 0.0, 0.0, 1.0));
        ol::Blenders::Set(1);
        // The pivot of 128, 128 is the middle of the 256 pixel glow, so x and y are the particle's
        // centre.
        for (const Particle& p : ps)
            glow.BlitTransformed(p.x, p.y, 2 * p.size, 2 * p.size, 128, 128, 0.0f,
                                 ol::TintMode(p.color), 0.8f);
        ol::Blenders::Set(0);
        ol::Canvas::Refresh();
        glFinish();
    }
    // Sprites over all iterations, which the library divides by the elapsed time.
    state.counters["sprites/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * ps.size()), benchmark::Counter::kIsRate);
}
// Argument 0 times an empty frame, the base to take off the other two.
BENCHMARK(BM_ParticleFrame)
    ->Arg(0)
    ->Arg(500)
    ->Arg(kParticles)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same frame with the particle sprites alternating between two textures,
// the worst case for batching: a draw call per sprite.
void BM_ParticleFrameTextureSwitching(benchmark::State& state) {
    if (!Screen()) {
        state.SkipWithError("needs an X display (set DISPLAY, e.g. to an Xvfb server)");
        return;
    }
    const ol::Bitmap& glow = Glow();
    ol::Bitmap other(256, 256);
    const std::vector<Particle> ps = MakeParticles(kParticles);
    for (auto _ : state) {
        ol::Blenders::Set(1);
        // Even sprites use the glow and odd ones the other bitmap, so no two neighbours share an
        // image.
        for (size_t i = 0; i < ps.size(); ++i) {
            const Particle& p = ps[i];
            (i % 2 ? other : glow)
                .BlitTransformed(p.x, p.y, 2 * p.size, 2 * p.size, 128, 128, 0.0f,
                                 ol::TintMode(p.color), 0.8f);
        }
        ol::Blenders::Set(0);
        ol::Canvas::Refresh();
        glFinish();
    }
}
BENCHMARK(BM_ParticleFrameTextureSwitching)->Unit(benchmark::kMillisecond)->UseRealTime();

// What keeping a copy of each shown frame costs, for drivers whose front
// buffer cannot be read (arg 1) against reading a kept back buffer (arg 0).
void BM_ShowFrame(benchmark::State& state) {
    if (!Screen()) {
        state.SkipWithError("needs an X display (set DISPLAY, e.g. to an Xvfb server)");
        return;
    }
    // The source in use beforehand is remembered and put back at the end, so that later cases show
    // frames as they did before.
    const auto probed = ol::backend::GetFrameSource();
    ol::backend::SetFrameSource(state.range(0) ? ol::backend::FrameSource::Snapshot
                                               : ol::backend::FrameSource::KeptBack);
    for (auto _ : state) {
        // A tiny rectangle, so that nearly all the time goes into showing the frame rather than
        // drawing it.
        ol::Rect(0, 0, 10, 10).Draw(ol::Rgba(1.0, 1.0, 1.0, 1.0));
        ol::Canvas::Refresh();
        glFinish();
    }
    ol::backend::SetFrameSource(probed);
}
BENCHMARK(BM_ShowFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
