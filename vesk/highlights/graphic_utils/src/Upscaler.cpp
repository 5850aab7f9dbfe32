#include <GraphicUtils/Upscaler.h>

#include "EdgeDirectedKernels.h"

#include <algorithm>
#include <new>
#include <thread>

namespace GraphicUtils {

namespace {

// Below this many block pixels the upscale takes about a millisecond on one
// thread, and waking helpers for its three passes would cost about as much
// (under Wine, where a wake-up goes through the server).
constexpr int64_t kShareFromPixels = 256 * 256;

}  // namespace

int Upscaler::DefaultThreads() noexcept {
    const unsigned hardware = std::thread::hardware_concurrency();
    return std::clamp(static_cast<int>(hardware), 1, kMaxThreads);
}

Upscaler::Upscaler(int threads) noexcept : mThreads(threads > 0 ? threads : DefaultThreads()) {}

Upscaler::~Upscaler() = default;

int Upscaler::VectorBits() const noexcept {
    int bits = 0;
    EdgeKernels::KernelsUpTo(mMaxVectorBits, bits);
    return bits;
}

void Upscaler::SetThreads(int threads) noexcept {
    const int count = threads > 0 ? threads : DefaultThreads();
    if (count != mThreads) {
        mWorkers.reset();
        mThreads = count;
    }
}

BandWorkers* Upscaler::Workers() noexcept {
    if (mThreads > 1 && !mWorkers) {
        try {
            mWorkers = std::make_unique<BandWorkers>(mThreads);
        } catch (const std::bad_alloc&) {
            // Runs on the calling thread alone.
        }
    }
    return mWorkers && mWorkers->Threads() > 1 ? mWorkers.get() : nullptr;
}

void Upscaler::RunBands(int32_t count, int32_t minRows,
                        const std::function<void(int32_t first, int32_t end)>& task) noexcept {
    BandWorkers* workers = static_cast<int64_t>(count) >= static_cast<int64_t>(minRows) * mThreads
                               ? Workers()
                               : nullptr;
    if (workers == nullptr) {
        task(0, count);
        return;
    }
    workers->Run(count, task);
}

void Upscaler::StopHelpers() noexcept {
    mWorkers.reset();
}

bool Upscaler::Upscale2x(ImageBitsRef& result, const ImageBitsRef& src, int32_t x, int32_t y,
                         int32_t w, int32_t h, ImageBitsRef& small, ImageBitsRef& work) noexcept {
    ImageBitsRef diagonals;
    if (!EdgeKernels::CheckUpscale(result, src, x, y, w, h, small, work, diagonals)) {
        return false;
    }
    int bits = 0;
    const EdgeKernels::Kernels kernels = EdgeKernels::KernelsUpTo(mMaxVectorBits, bits);
    BandWorkers* workers = static_cast<int64_t>(w) * h >= kShareFromPixels ? Workers() : nullptr;
    if (workers == nullptr) {
        EdgeKernels::FrameSourceRows(small, src, x, y, w, h, 0, small.height);
        EdgeKernels::ClearFrameRows(diagonals);
        EdgeKernels::ClearFrameRows(result);
        kernels.diagonalRows(diagonals, small, w, 0, h);
        kernels.axisRows(result, small, diagonals, w, 0, h);
        return true;
    }
    // Each pass returns only when all its bands are done: the diagonal rows
    // read the framed source rows around their own, and the axis rows the
    // diagonal rows around theirs.
    workers->Run(small.height, [&](int32_t first, int32_t end) {
        EdgeKernels::FrameSourceRows(small, src, x, y, w, h, first, end);
    });
    EdgeKernels::ClearFrameRows(diagonals);
    EdgeKernels::ClearFrameRows(result);
    workers->Run(h, [&](int32_t first, int32_t end) {
        kernels.diagonalRows(diagonals, small, w, first, end);
    });
    workers->Run(h, [&](int32_t first, int32_t end) {
        kernels.axisRows(result, small, diagonals, w, first, end);
    });
    return true;
}

}  // namespace GraphicUtils
