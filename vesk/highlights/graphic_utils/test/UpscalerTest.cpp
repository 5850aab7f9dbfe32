/*
 * Compares the threaded, vectorised Upscaler against the single-threaded ImageBits::Upscale2x as
 * reference. Across many blocks, thread counts and every kernel build the processor runs, both the
 * result and the small buffer must match byte for byte, and bad requests must be refused by both.
 * BandWorkers is tested directly: every row must go to exactly one band across repeated runs. A
 * helper thread that fails to start must leave the pool running on the threads that did start.
 */
#include <GraphicUtils/BandWorkers.h>
#include <GraphicUtils/ImageBits.h>
#include <GraphicUtils/ImageBitsRef.h>
#include <GraphicUtils/Upscaler.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "KernelBuilds.h"
#include "TestImages.h"

namespace {

using GraphicUtils::BandWorkers;
using GraphicUtils::ImageBits;
using GraphicUtils::ImageBitsRef;
using GraphicUtils::Upscaler;

// Allocate takes the size set just before; sizes it cannot allocate give an empty image rather
// than an error.
ImageBits Image(int32_t width, int32_t height) {
    ImageBits image;
    image.width = width;
    image.height = height;
    image.Allocate();
    return image;
}

// The synthetic picture with a flat patch (equal gradient sums) and a patch
// of noise in every byte (gradient sums inside the 1.15 band, weighted mixes).
std::vector<uint32_t> MixedPicture(int32_t width, int32_t height) {
    std::vector<uint32_t> pixels = GraphicUtilsTest::SyntheticPixels(width, height);
    uint32_t state = 99;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint32_t& pixel = pixels[static_cast<size_t>(y) * width + x];
            // The flat grey patch covers the left quarter and top third. The noise patch covers
            // everything right of half width and below half height, each word coming from a fresh
            // multiply-add step so that all four bytes vary.
            if (x < width / 4 && y < height / 3) {
                pixel = 0xFF646464u;
            } else if (x > width / 2 && y > height / 2) {
                state = state * 1103515245u + 12345u;
                pixel = state;
            }
        }
    }
    return pixels;
}

struct Buffers {
    // Sizes the three buffers for a w x h block through AllocateUpscaleBuffers. EXPECT rather than
    // ASSERT, so a failure is reported but construction continues.
    Buffers(int32_t w, int32_t h) { EXPECT_TRUE(small.AllocateUpscaleBuffers(work, result, w, h)); }
    ImageBits small;
    ImageBits work;
    ImageBits result;
};

// Sizes are compared first, so memcmp only runs over the w * h words both images share.
bool SamePixels(const ImageBitsRef& a, const ImageBitsRef& b) {
    return a.width == b.width && a.height == b.height &&
           std::memcmp(a.pixels, b.pixels, sizeof(uint32_t) * a.width * a.height) == 0;
}

// The fast upscale gives the reference's bytes for every block shape, every
// split into bands and every kernel build the processor runs, from buffers
// holding stale data.
TEST(Upscaler, Upscale2x_BlocksThreadsAndKernels_GiveTheReferenceBytes) {
    const int32_t width = 300;
    const int32_t height = 260;
    std::vector<uint32_t> pixels = MixedPicture(width, height);
    ImageBitsRef src;
    src.Attach(width, height, pixels.data());
    struct Block {
        int32_t x, y, w, h;
    };
    // Blocks include a single pixel, a single column, a single row, shapes not aligned to any
    // vector width, and the whole 300 x 260 source.
    const Block blocks[] = {
        {0, 0, 1, 1},     {5, 7, 1, 90},        {5, 7, 90, 1},        {0, 0, 64, 64},
        {10, 3, 67, 131}, {150, 140, 150, 120}, {250, 200, 100, 100}, {0, 0, width, height},
    };
    const std::vector<GraphicUtilsTest::KernelBuild> builds =
        GraphicUtilsTest::RunnableKernelBuilds();
    for (const Block& block : blocks) {
        // The reference runs once per block, and every thread count and build is compared against
        // it.
        Buffers reference(block.w, block.h);
        ASSERT_TRUE(reference.result.Upscale2x(src, block.x, block.y, block.w, block.h,
                                               reference.small, reference.work));
        for (int threads : {1, 3, 4}) {
            for (const GraphicUtilsTest::KernelBuild& build : builds) {
                Upscaler upscaler(threads);
                // The width picks the build, and VectorBits must confirm it was taken, so the test
                // fails rather than comparing some other build.
                upscaler.SetMaxVectorBits(build.bits);
                ASSERT_EQ(upscaler.VectorBits(), build.bits) << build.name;
                Buffers fast(block.w, block.h);
                // A nonzero pattern in all three buffers means any word the fast path fails to
                // write differs from the reference.
                for (ImageBits* image : {&fast.small, &fast.work, &fast.result}) {
                    std::fill_n(image->pixels, image->width * image->height, 0xA5A5A5A5u);
                }
                // Twice: the second run reuses the started helpers.
                for (int run = 0; run < 2; ++run) {
                    ASSERT_TRUE(upscaler.Upscale2x(fast.result, src, block.x, block.y, block.w,
                                                   block.h, fast.small, fast.work));
                    EXPECT_TRUE(SamePixels(fast.result, reference.result))
                        << "block " << block.x << "," << block.y << " " << block.w << "x" << block.h
                        << ", threads " << threads << ", vectors " << upscaler.VectorBits()
                        << " bits, run " << run;
                    // The work buffer is not compared; only result and small must match.
                    EXPECT_TRUE(SamePixels(fast.small, reference.small));
                }
            }
        }
    }
}

TEST(Upscaler, Upscale2x_RequestsTheReferenceRefuses_AreRefused) {
    std::vector<uint32_t> pixels = GraphicUtilsTest::SyntheticPixels(40, 32);
    ImageBitsRef src;
    src.Attach(40, 32, pixels.data());
    Buffers b(8, 8);
    ImageBits other = Image(10, 10);
    struct Case {
        const char* name;
        int32_t x, y, w, h;
        ImageBitsRef* small;
    };
    const Case cases[] = {
        {"corner past the source", 34, 0, 8, 8, &b.small},
        {"negative corner", -7, 0, 8, 8, &b.small},
        {"small of another size", 0, 0, 8, 8, &other},
        {"sizes not matching the buffers", 0, 0, 7, 8, &b.small},
    };
    Upscaler upscaler(3);
    for (const Case& c : cases) {
        // For each case the fast path and the reference must give the same answer, and the next
        // check requires that answer to be false.
        EXPECT_EQ(upscaler.Upscale2x(b.result, src, c.x, c.y, c.w, c.h, *c.small, b.work),
                  b.result.Upscale2x(src, c.x, c.y, c.w, c.h, *c.small, b.work))
            << c.name;
        EXPECT_FALSE(upscaler.Upscale2x(b.result, src, c.x, c.y, c.w, c.h, *c.small, b.work))
            << c.name;
    }
    // Passing result as the work buffer as well must be refused.
    EXPECT_FALSE(upscaler.Upscale2x(b.result, src, 0, 0, 8, 8, b.small, b.result)) << "aliasing";
}

// Every row is handed out exactly once, in at most a few bands per thread,
// whatever the count, and again on every later run of the same helpers.
TEST(BandWorkers, Run_Counts_CoverEveryRowOnce) {
    for (int threads : {1, 2, 3, 5}) {
        BandWorkers workers(threads);
        EXPECT_EQ(workers.Threads(), threads);
        // Counts include 0 and counts smaller than the thread count, where some threads get no
        // rows.
        for (int32_t count : {0, 1, 2, 3, 4, 5, 17, 1000}) {
            for (int round = 0; round < 20; ++round) {
                // Atomic counters, because bands may run on several threads at once.
                std::vector<std::atomic<int>> seen(static_cast<size_t>(count));
                std::atomic<int> bands{0};
                workers.Run(count, [&](int32_t first, int32_t end) {
                    ++bands;
                    for (int32_t row = first; row < end; ++row) {
                        ++seen[static_cast<size_t>(row)];
                    }
                });
                for (int32_t row = 0; row < count; ++row) {
                    ASSERT_EQ(seen[static_cast<size_t>(row)].load(), 1)
                        << "row " << row << " of " << count << ", threads " << threads;
                }
                // At most one band per row, so a zero count gives no band at all, and at most four
                // bands per thread.
                EXPECT_LE(bands.load(), count);
                EXPECT_LE(bands.load(), 4 * threads);
            }
        }
    }
}

// Helper threads that run out of memory as they start: the ones started
// before carry the runs with the caller, and none is left joinable behind a
// failed start (which would end the process).
TEST(BandWorkers, HelperStartOutOfMemory_RunsOnTheThreadsThatStarted) {
    // failing picks which start throws. With four threads requested and the caller counted,
    // failing 1 leaves only the caller, and failing 3 leaves two started helpers plus the caller,
    // so Threads() must equal failing.
    for (int failing : {2, 3, 1}) {
        int starts = 0;
        // Counts each start and throws bad_alloc on the chosen one; every other start launches a
        // real thread running the given loop.
        const BandWorkers::HelperStarter start = [&](std::function<void()> loop) {
            if (++starts == failing) {
                throw std::bad_alloc();
            }
            return std::thread(std::move(loop));
        };
        BandWorkers workers(4, start);
        EXPECT_EQ(workers.Threads(), failing) << "helper " << failing << " failing";
        std::vector<std::atomic<int>> seen(100);
        // Each of the 100 rows must still be covered exactly once by the reduced pool.
        workers.Run(100, [&](int32_t first, int32_t end) {
            for (int32_t row = first; row < end; ++row) {
                ++seen[static_cast<size_t>(row)];
            }
        });
        for (size_t row = 0; row < seen.size(); ++row) {
            ASSERT_EQ(seen[row].load(), 1) << "row " << row << ", helper " << failing << " failing";
        }
    }
}

}  // namespace
