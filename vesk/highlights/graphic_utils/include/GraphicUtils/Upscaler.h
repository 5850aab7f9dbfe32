#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <GraphicUtils/BandWorkers.h>
#include <GraphicUtils/ImageBitsRef.h>

namespace GraphicUtils {

// The two-fold edge-directed upscale of ImageBitsRef::Upscale2x, with the
// same arguments, checks and bytes, made fast enough for a lens redrawn on
// every pointer move: the rows are split in bands over helper threads (rows
// of each pass depend only on rows of the pass before), and the row kernels
// run in the widest vectors the processor has (AVX-512 or AVX2).
//
// Owned and called by one thread; the helper threads are started at the
// first upscale large enough to share and live as long as the upscaler.
class Upscaler {
public:
    // The threads an upscale uses by default, the caller included: the
    // processor's hardware threads, at most kMaxThreads.
    static constexpr int kMaxThreads = 4;
    static int DefaultThreads() noexcept;

    // threads: the threads an upscale may use, the caller included; 0 for
    // DefaultThreads().
    explicit Upscaler(int threads = 0) noexcept;
    ~Upscaler();
    Upscaler(const Upscaler&) = delete;
    Upscaler& operator=(const Upscaler&) = delete;

    // The widest vectors the row kernels may use, in bits: 512 (the default:
    // AVX-512 where the processor has it, else AVX2, else the baseline), 256
    // (AVX2 at most) or 128 (the baseline), for comparison.
    void SetMaxVectorBits(int bits) noexcept { mMaxVectorBits = bits; }
    // The width of the vectors the kernels use on this processor.
    int VectorBits() const noexcept;
    // The threads a large upscale uses, the caller included; 0 for
    // DefaultThreads(). A new count stops the helpers of the old one.
    void SetThreads(int threads) noexcept;
    int Threads() const noexcept { return mThreads; }

    // As ImageBitsRef::Upscale2x with result as the image called on.
    bool Upscale2x(ImageBitsRef& result, const ImageBitsRef& src, int32_t x, int32_t y, int32_t w,
                   int32_t h, ImageBitsRef& small, ImageBitsRef& work) noexcept;

    // Runs task(first, end) over bands of rows 0 ... count - 1 on the
    // upscaler's threads (see BandWorkers::Run), for the work around an
    // upscale; on the calling thread alone when count is below minRows per
    // thread or no helpers can be started.
    void RunBands(int32_t count, int32_t minRows,
                  const std::function<void(int32_t first, int32_t end)>& task) noexcept;

    // Stops the helper threads; the next large upscale starts them again.
    void StopHelpers() noexcept;

private:
    // The helpers, started when first wanted; null when none can be.
    BandWorkers* Workers() noexcept;

    int mThreads;
    int mMaxVectorBits = 512;
    std::unique_ptr<BandWorkers> mWorkers;
};

}  // namespace GraphicUtils
