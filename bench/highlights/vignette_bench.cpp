// The vignette's repaint after a move (refill of the last hole's square plus
// its margin, then the new hole) beside a full repaint of the same 1920 x 1080
// buffer, and beside memcpy baselines: of the whole buffer and of the bytes
// of the refilled square.

#include <Highlights/PlaneDrawing.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kRadius = 108;  // size 20 on a 1080-pixel-high monitor

struct Screen {
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(kWidth * kHeight);
    Highlights::PixelBuffer View() { return {pixels.data(), kWidth, kHeight}; }
};

void BM_VignetteMoveRepaint(benchmark::State& state) {
    Screen screen;
    Highlights::HoleSquare hole =
        Highlights::DrawVignette(screen.View(), kHeight, true, {}, {960, 540}, kRadius, 20.0, 178);
    int x = 300;
    for (auto _ : state) {
        x = x >= 1600 ? 300 : x + 5;  // one remote step per paint
        hole = Highlights::DrawVignette(screen.View(), kHeight, false, hole, {x, 540}, kRadius,
                                        20.0, 178);
        benchmark::DoNotOptimize(screen.pixels.data());
    }
    state.SetBytesProcessed(state.iterations() * (2 * kRadius + 14) * (2 * kRadius + 14) * 4);
}
BENCHMARK(BM_VignetteMoveRepaint);

void BM_VignetteFullRepaint(benchmark::State& state) {
    Screen screen;
    Highlights::HoleSquare hole;
    int x = 300;
    for (auto _ : state) {
        x = x >= 1600 ? 300 : x + 5;
        hole = Highlights::DrawVignette(screen.View(), kHeight, true, hole, {x, 540}, kRadius, 20.0,
                                        178);
        benchmark::DoNotOptimize(screen.pixels.data());
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_VignetteFullRepaint);

// Baseline: copying the whole buffer once.
void BM_MemcpyFullBuffer(benchmark::State& state) {
    Screen from, to;
    for (auto _ : state) {
        std::memcpy(to.pixels.data(), from.pixels.data(), from.pixels.size() * 4);
        benchmark::DoNotOptimize(to.pixels.data());
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_MemcpyFullBuffer);

// Baseline: copying the rows of the refilled square (the move repaint's
// bytes) row by row.
void BM_MemcpyHoleSquare(benchmark::State& state) {
    Screen from, to;
    constexpr int side = 2 * kRadius + 14;
    for (auto _ : state) {
        for (int row = 400; row < 400 + side; ++row) {
            std::memcpy(&to.pixels[row * kWidth + 500], &from.pixels[row * kWidth + 500], side * 4);
        }
        benchmark::DoNotOptimize(to.pixels.data());
    }
    state.SetBytesProcessed(state.iterations() * side * side * 4);
}
BENCHMARK(BM_MemcpyHoleSquare);

}  // namespace

BENCHMARK_MAIN();
