// One frame of the magnifier's lens beside a memcpy of the same bytes (the
// lens bitmap handed to the window), measured in the same run. The lens is
// the plane's default: diameter 400 before the geometry step, so a 203-pixel
// source square upscaled into a 401-pixel lens, cut to a circle, with its
// frame alpha-blitted over it.
#include <Highlights/MagnifierLens.h>

#include "../graphics/BenchPicture.h"

#include <GraphicUtils/ImageBits.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

namespace {

using GraphicUtils::ImageBits;

constexpr int32_t kScreenWidth = 1920;
constexpr int32_t kScreenHeight = 1080;
constexpr int kDefaultDiameter = 400;

ImageBits Image(int32_t width, int32_t height) {
    return GraphicsBench::Blank(width, height);
}

ImageBits Screen() {
    return GraphicsBench::Picture(kScreenWidth, kScreenHeight);
}

void SetFrameRate(benchmark::State& state, int64_t bytes) {
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["frames/s"] =
        benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LensFrame(benchmark::State& state) {
    const ImageBits screen = Screen();
    Highlights::MagnifierLens lens;
    lens.SetDiameter(kDefaultDiameter);
    lens.ApplyGeometry();
    if (!lens.AllocateBuffers()) {
        state.SkipWithError("lens buffers");
        return;
    }
    ImageBits bitmap = Image(lens.Diameter(), lens.Diameter());
    lens.DrawFrame(Highlights::kLensRingWidth, true, 0x0000FFFF, kScreenHeight);
    for (auto _ : state) {
        lens.Render(screen, 0, kScreenHeight, 960, 540, true, bitmap);
        benchmark::DoNotOptimize(bitmap.pixels);
        benchmark::ClobberMemory();
    }
    SetFrameRate(state, static_cast<int64_t>(bitmap.width) * bitmap.height * 4);
}
BENCHMARK(BM_LensFrame);

// Baseline: copying the lens bitmap's bytes once.
void BM_LensFrameMemcpy(benchmark::State& state) {
    Highlights::MagnifierLens lens;
    lens.SetDiameter(kDefaultDiameter);
    lens.ApplyGeometry();
    const ImageBits source = Image(lens.Diameter(), lens.Diameter());
    ImageBits target = Image(lens.Diameter(), lens.Diameter());
    const size_t bytes = static_cast<size_t>(source.width) * source.height * 4;
    for (auto _ : state) {
        std::memcpy(target.pixels, source.pixels, bytes);
        benchmark::DoNotOptimize(target.pixels);
        benchmark::ClobberMemory();
    }
    SetFrameRate(state, static_cast<int64_t>(bytes));
}
BENCHMARK(BM_LensFrameMemcpy);

}  // namespace

BENCHMARK_MAIN();
