#include <benchmark/benchmark.h>

#include "ol/core/Geometry.h"

static void BM_SpriteQuad(benchmark::State& state) {
    ol::Vec2D corners[4];
    float a = 0.0f;
    for (auto _ : state) {
        ol::SpriteQuad(100.0f, 200.0f, 30.0f, 30.0f, 15.0f, 15.0f, a, corners);
        benchmark::DoNotOptimize(corners);
        a += 0.01f;
    }
}
BENCHMARK(BM_SpriteQuad);

BENCHMARK_MAIN();
