// Throughput of the software image routines beside memcpy of the same output
// bytes, measured in the same run. Sizes follow the magnifier: a work square of
// d pixels is upscaled into a (2d + 6)-pixel result whose centre becomes the
// lens; d = 203 is the default lens, d = 543 the lens at 100% on a 1080-pixel
// monitor and d = 1083 on a 2160-pixel one. The whole lens frame and the
// upscale run twice: the reference (ImageBitsRef::Upscale2x, one thread,
// baseline vectors) and the fast upscale (GraphicUtils::Upscaler) with one
// thread and with the threads the plane uses. The fills and blits run over a
// whole 4K screen, as the vignette's dimming layer does.
#include <GraphicUtils/Canvas.h>
#include <GraphicUtils/ImageBits.h>
#include <GraphicUtils/PixelFill.h>
#include <GraphicUtils/Scale.h>
#include <GraphicUtils/Upscaler.h>
#include <Highlights/MagnifierLens.h>

#include <benchmark/benchmark.h>

#include "BenchPicture.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using GraphicUtils::Canvas;
using GraphicUtils::ImageBits;
using GraphicUtils::ImageBitsRef;

constexpr int32_t kScreenWidth = 3840;
constexpr int32_t kScreenHeight = 2160;

using GraphicsBench::Blank;
using GraphicsBench::Picture;

void SetPixelRate(benchmark::State& state, int64_t pixels) {
    state.SetBytesProcessed(state.iterations() * pixels * 4);
    state.counters["Mpx/s"] = benchmark::Counter(static_cast<double>(pixels) / 1e6,
                                                 benchmark::Counter::kIsIterationInvariantRate);
}

// The baseline: copying as many bytes as the routine writes.
void BM_Memcpy(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(state.range(0)) * 4;
    std::vector<uint8_t> from(bytes, 1);
    std::vector<uint8_t> to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    SetPixelRate(state, state.range(0));
}

// The reference upscale.
void BM_Upscale2x(benchmark::State& state) {
    const int32_t d = static_cast<int32_t>(state.range(0));
    ImageBits work = Picture(d, d);
    ImageBits small;
    ImageBits scratch;
    ImageBits result;
    small.AllocateUpscaleBuffers(scratch, result, d, d);
    for (auto _ : state) {
        const bool ok = result.Upscale2x(work, 0, 0, d, d, small, scratch);
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    SetPixelRate(state, static_cast<int64_t>(result.width) * result.height);
}

// The fast upscale: arguments d, threads (0: the plane's), widest vectors in
// bits (128, 256, 512).
void BM_Upscaler(benchmark::State& state) {
    const int32_t d = static_cast<int32_t>(state.range(0));
    GraphicUtils::Upscaler upscaler(static_cast<int>(state.range(1)));
    upscaler.SetMaxVectorBits(static_cast<int>(state.range(2)));
    ImageBits work = Picture(d, d);
    ImageBits small;
    ImageBits scratch;
    ImageBits result;
    small.AllocateUpscaleBuffers(scratch, result, d, d);
    for (auto _ : state) {
        const bool ok = upscaler.Upscale2x(result, work, 0, 0, d, d, small, scratch);
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = upscaler.Threads();
    state.counters["vector_bits"] = upscaler.VectorBits();
    SetPixelRate(state, static_cast<int64_t>(result.width) * result.height);
}

void BM_ScaleBilinear(benchmark::State& state) {
    const int32_t d = static_cast<int32_t>(state.range(0));
    // One spare column and row: x + w must stay below the source's size.
    ImageBits work = Picture(d + 1, d + 1);
    ImageBits lens = Blank(2 * d + 1, 2 * d + 1);
    for (auto _ : state) {
        const bool ok = GraphicUtils::Scale(GraphicUtils::kScaleBilinear, lens, work, 0, 0, d, d);
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    SetPixelRate(state, static_cast<int64_t>(lens.width) * lens.height);
}

void BM_ScaleBicubic(benchmark::State& state) {
    const int32_t d = static_cast<int32_t>(state.range(0));
    ImageBits work = Picture(d + 3, d + 3);
    ImageBits lens = Blank(2 * d + 1, 2 * d + 1);
    for (auto _ : state) {
        const bool ok = GraphicUtils::Scale(GraphicUtils::kScaleBicubic, lens, work, 1, 1, d, d);
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    SetPixelRate(state, static_cast<int64_t>(lens.width) * lens.height);
}

// One whole magnifier frame (MagnifierLens::Render) for a work square of d
// pixels: cut the square from a screen capture, upscale it, centre it in the
// lens, cut the lens to a circle and lay the ring frame over it. Each frame
// is at a new position, so nothing of an earlier one can be reused.
// Arguments: d, threads (0: the plane's; -1: the reference upscale).
void BM_LensFrame(benchmark::State& state) {
    const int32_t d = static_cast<int32_t>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    static const ImageBits capture = Picture(kScreenWidth, kScreenHeight);
    Highlights::MagnifierLens lens;
    lens.UseReferenceUpscale(threads < 0);
    lens.SetUpscaleThreads(threads < 0 ? 1 : threads);
    // The geometry step turns a diameter of 2 (d - 3) into this work square.
    lens.SetDiameter(2 * (d - 3));
    lens.ApplyGeometry();
    if (lens.WorkSize() != d || !lens.AllocateBuffers()) {
        state.SkipWithError("lens buffers");
        return;
    }
    ImageBits bitmap = Blank(lens.Diameter(), lens.Diameter());
    lens.DrawFrame(Highlights::kLensRingWidth, true, 0x0020A0F0u, kScreenHeight);
    int32_t step = 0;
    for (auto _ : state) {
        const int32_t x = 1200 + (step % 7) * 37;
        const int32_t y = 1100 + (step % 5) * 41;
        ++step;
        lens.Render(capture, 0, kScreenHeight, x, y, true, bitmap);
        benchmark::DoNotOptimize(bitmap.pixels);
        benchmark::ClobberMemory();
    }
    SetPixelRate(state, static_cast<int64_t>(bitmap.width) * bitmap.height);
}

void BM_FillPixels(benchmark::State& state) {
    ImageBits screen = Blank(kScreenWidth, kScreenHeight);
    for (auto _ : state) {
        GraphicUtils::FillPixels(screen.pixels, screen.width, screen.height, 0, 178);
        benchmark::ClobberMemory();
    }
    SetPixelRate(state, static_cast<int64_t>(kScreenWidth) * kScreenHeight);
}

void BM_FillPixelsRect(benchmark::State& state) {
    ImageBits screen = Blank(kScreenWidth, kScreenHeight);
    // A hole's square grown by 7 pixels, as the vignette refills it.
    const int32_t side = 2 * 1080 + 14;
    for (auto _ : state) {
        GraphicUtils::FillPixelsRect(screen.pixels, screen.width, screen.height, 0, 178, 800, 0,
                                     800 + side, kScreenHeight);
        benchmark::ClobberMemory();
    }
    SetPixelRate(state, static_cast<int64_t>(side) * kScreenHeight);
}

void BM_Clear(benchmark::State& state) {
    ImageBits screen = Blank(kScreenWidth, kScreenHeight);
    for (auto _ : state) {
        screen.Clear();
        benchmark::ClobberMemory();
    }
    SetPixelRate(state, static_cast<int64_t>(kScreenWidth) * kScreenHeight);
}

void BM_CopyRectFrom(benchmark::State& state) {
    ImageBits from = Picture(kScreenWidth, kScreenHeight);
    ImageBits to = Blank(kScreenWidth, kScreenHeight);
    for (auto _ : state) {
        to.CopyRectFrom(0, 0, from, 0, 0, kScreenWidth, kScreenHeight);
        benchmark::ClobberMemory();
    }
    SetPixelRate(state, static_cast<int64_t>(kScreenWidth) * kScreenHeight);
}

void BM_AlphaBlitFrom(benchmark::State& state) {
    // Alphas 0, 255 and in between, in runs as a ring frame has them.
    ImageBits from = Picture(kScreenWidth, kScreenHeight);
    for (int32_t n = 0; n < kScreenWidth * kScreenHeight; ++n) {
        const uint32_t alpha = (n / 64) % 3 == 0 ? 0u : (n / 64) % 3 == 1 ? 255u : 128u;
        from.pixels[n] = (from.pixels[n] & 0x00FFFFFFu) | alpha << 24;
    }
    ImageBits to = Blank(kScreenWidth, kScreenHeight);
    for (auto _ : state) {
        to.AlphaBlitFrom(0, 0, from, 0, 0, kScreenWidth, kScreenHeight);
        benchmark::ClobberMemory();
    }
    SetPixelRate(state, static_cast<int64_t>(kScreenWidth) * kScreenHeight);
}

void BM_FillCircle(benchmark::State& state) {
    // The vignette's hole at 100% on a 4K monitor.
    ImageBits screen = Blank(kScreenWidth, kScreenHeight);
    Canvas canvas(screen, 0xB2000000u, 0x00FFFFFFu);
    const int32_t r = 1080;
    for (auto _ : state) {
        canvas.FillCircle(1920, 1080, r);
        benchmark::ClobberMemory();
    }
    // About the disc's area.
    SetPixelRate(state, static_cast<int64_t>(3.14159 * r * r));
}

void BM_SmoothCircle(benchmark::State& state) {
    const int32_t side = 2161;
    const int32_t c = side >> 1;
    ImageBits lens = Picture(side, side);
    Canvas canvas(lens, 0, 0xFF000000u);
    for (auto _ : state) {
        canvas.SmoothCircle(c, c, c - 3, true, true);
        benchmark::ClobberMemory();
    }
    SetPixelRate(state, static_cast<int64_t>(side) * side);
}

// Output sizes of the upscale, (2d + 6) squared, for the memcpy baselines.
constexpr int64_t UpscaleOutput(int64_t d) {
    return (2 * d + 6) * (2 * d + 6);
}
constexpr int64_t LensOutput(int64_t d) {
    return (2 * d + 1) * (2 * d + 1);
}

// The frame, today's path beside the fast one, and memcpy of the lens's bytes.
void LensArguments(benchmark::internal::Benchmark* bench) {
    for (int64_t d : {203, 543, 1083}) {
        for (int64_t threads : {-1, 1, 0}) {
            bench->Args({d, threads});
        }
    }
}
BENCHMARK(BM_LensFrame)->Apply(LensArguments)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Memcpy)
    ->Arg(LensOutput(203))
    ->Arg(LensOutput(543))
    ->Arg(LensOutput(1083))
    ->Unit(benchmark::kMillisecond);

// The upscale alone: the reference, then the fast one with baseline and wide
// kernels on one thread and on the plane's threads.
BENCHMARK(BM_Upscale2x)->Arg(203)->Arg(543)->Arg(1083)->Unit(benchmark::kMillisecond);
void UpscalerArguments(benchmark::internal::Benchmark* bench) {
    for (int64_t d : {203, 543, 1083}) {
        bench->Args({d, 1, 128})->Args({d, 1, 256})->Args({d, 1, 512})->Args({d, 0, 512});
    }
}
BENCHMARK(BM_Upscaler)->Apply(UpscalerArguments)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Memcpy)
    ->Arg(UpscaleOutput(203))
    ->Arg(UpscaleOutput(543))
    ->Arg(UpscaleOutput(1083))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleBilinear)->Arg(203)->Arg(543)->Arg(1083)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleBicubic)->Arg(1083)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillPixels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillPixelsRect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Clear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyRectFrom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlphaBlitFrom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Arg(int64_t{kScreenWidth} * kScreenHeight)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillCircle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmoothCircle)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
