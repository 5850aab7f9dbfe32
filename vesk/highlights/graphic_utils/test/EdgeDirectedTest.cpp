#include <GraphicUtils/EdgeDirected.h>
#include <GraphicUtils/ImageBits.h>
#include <GraphicUtils/ImageBitsRef.h>

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "../src/EdgeDirectedKernels.h"
#include "TestImages.h"

namespace {

using GraphicUtils::ApproxSqrt;
using GraphicUtils::CombineDirections;
using GraphicUtils::DirectionalEstimate;
using GraphicUtils::ImageBits;
using GraphicUtils::ImageBitsRef;
using GraphicUtilsTest::GuardedImage;
using GraphicUtilsTest::HashPixels;
using GraphicUtilsTest::SyntheticPixels;

// The three buffers of an upscale of a w x h block.
struct UpscaleBuffers {
    UpscaleBuffers(int32_t w, int32_t h) {
        EXPECT_TRUE(small.AllocateUpscaleBuffers(work, result, w, h));
    }
    ImageBits small;
    ImageBits work;
    ImageBits result;
};

uint32_t PixelAt(const ImageBitsRef& image, int32_t x, int32_t y) {
    return image.pixels[y * image.width + x];
}

TEST(EdgeDirected, ApproxSqrt_HalvesTheExponent) {
    EXPECT_EQ(ApproxSqrt(1), 1.0f);
    EXPECT_EQ(ApproxSqrt(4), 2.0f);
    EXPECT_EQ(ApproxSqrt(100), 10.25f);
    EXPECT_GT(ApproxSqrt(0), 0.0f);
    EXPECT_LT(ApproxSqrt(0), 1e-18f);
}

TEST(EdgeDirected, DirectionalEstimate_Table) {
    struct Case {
        uint8_t s0, s1, s2, s3;
        int32_t expected;
    };
    const Case cases[] = {
        {100, 100, 100, 100, 105},  // 10.25 squared, truncated
        {106, 106, 106, 106, 112},
        {0, 255, 255, 0, 398},  // the largest estimate
        {0, 0, 0, 0, 0},
        // Negative before squaring: (-4 * 15.97 / 16) squared is about 15.9.
        {255, 0, 0, 255, 15},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DirectionalEstimate(c.s0, c.s1, c.s2, c.s3), c.expected)
            << int(c.s0) << "," << int(c.s1) << "," << int(c.s2) << "," << int(c.s3);
    }
}

TEST(EdgeDirected, CombineDirections_RatioAroundOnePointOneFive) {
    struct Case {
        uint32_t g1, e1, g2, e2;
        uint8_t expected;
    };
    const Case cases[] = {
        // (99 + 1) * 1.15 = 115 < 115 + 1: direction 1 is flatter by more than 1.15.
        {99, 10, 115, 200, 10},
        // 115 is not below 114 + 1: inside the band, both are weighted by their
        // own gradient's fifth power.
        {99, 10, 114, 200, 137},
        {115, 10, 99, 200, 200},
        {114, 10, 99, 200, 73},
        // Flat: each estimate halved, rounded up, and summed.
        {0, 105, 0, 105, 106},
        {0, 105, 0, 112, 109},
        // Above a byte: clamped.
        {0, 398, 5, 0, 255},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CombineDirections(c.g1, c.e1, c.g2, c.e2), c.expected)
            << c.g1 << "," << c.e1 << "," << c.g2 << "," << c.e2;
    }
}

// Every pair of gradient sums inside and just outside the 1.15 band, with
// estimates drawn from their whole range; includes the largest products.
struct SweepCases {
    SweepCases();
    std::vector<uint16_t> g1, e1, g2, e2;
};

SweepCases::SweepCases() {
    uint32_t state = 7;
    const auto next = [&state](uint32_t bound) {
        state = state * 1103515245u + 12345u;
        return static_cast<uint16_t>((state >> 8) % bound);
    };
    // An estimate never comes with a gradient sum so large that its weighted
    // product leaves 64 bits (see CombineDirections); draw within that.
    const auto estimateFor = [&](uint64_t g, uint64_t other) {
        const uint64_t weight = g * g * g * g * g + 1;
        const uint64_t sum = weight + other * other * other * other * other + 1;
        const uint64_t limit = (UINT64_MAX - sum / 2) / weight;
        return static_cast<uint16_t>(std::min<uint64_t>(next(399), limit));
    };
    for (uint32_t a = 0; a <= 2295; a += (a < 300 ? 1 : 7)) {
        for (uint32_t b = a * 80 / 100; b <= std::min(2295u, a * 125 / 100 + 2); ++b) {
            g1.push_back(static_cast<uint16_t>(a));
            g2.push_back(static_cast<uint16_t>(b));
            e1.push_back(estimateFor(a, b));
            e2.push_back(estimateFor(b, a));
        }
    }
}

// Compares a batch's bytes with the scalar rule for every case.
void ExpectSweepMatchesTheRule(const SweepCases& cases, const std::vector<uint8_t>& out) {
    const auto& g1 = cases.g1;
    const auto& e1 = cases.e1;
    const auto& g2 = cases.g2;
    const auto& e2 = cases.e2;
    size_t mismatches = 0;
    for (size_t n = 0; n < g1.size(); ++n) {
        if (out[n] != CombineDirections(g1[n], e1[n], g2[n], e2[n]) && ++mismatches <= 5) {
            ADD_FAILURE() << "g1 " << g1[n] << " e1 " << e1[n] << " g2 " << g2[n] << " e2 " << e2[n]
                          << ": batch " << int(out[n]) << ", rule "
                          << int(CombineDirections(g1[n], e1[n], g2[n], e2[n]));
        }
    }
    EXPECT_EQ(mismatches, 0u) << "of " << g1.size() << " cases";
    EXPECT_GT(g1.size(), 100000u);
}

// The batch rule as the plain routine has it and as the fast upscale's kernel
// builds have it (the wider ones where the processor runs them).
struct BatchBuild {
    const char* name;
    GraphicUtils::EdgeKernels::CombineBatchFn combine;
};

std::vector<BatchBuild> BatchBuilds() {
    std::vector<BatchBuild> builds = {
        {"plain", &GraphicUtils::CombineDirectionsBatch},
        {"baseline", GraphicUtils::EdgeKernels::BaselineKernels().combineBatch}};
    if (GraphicUtils::EdgeKernels::Avx2Supported()) {
        builds.push_back({"AVX2", GraphicUtils::EdgeKernels::Avx2Kernels().combineBatch});
    }
    if (GraphicUtils::EdgeKernels::Avx512Supported()) {
        builds.push_back({"AVX-512", GraphicUtils::EdgeKernels::Avx512Kernels().combineBatch});
    }
    return builds;
}

TEST(EdgeDirected, CombineDirectionsBatch_Sweep_MatchesTheScalarRule) {
    const SweepCases cases;
    for (const BatchBuild& build : BatchBuilds()) {
        SCOPED_TRACE(build.name);
        std::vector<uint8_t> out(cases.g1.size());
        build.combine(cases.g1.data(), cases.e1.data(), cases.g2.data(), cases.e2.data(),
                      static_cast<int32_t>(out.size()), out.data());
        ExpectSweepMatchesTheRule(cases, out);
    }
}

// The weighted mix, which the fast kernels take in single precision, against
// exact integer arithmetic for pairs of gradient sums that need it (every
// pair up to 400, then every ninth first sum with all its partners) and every
// estimate both directions can have (both the same, so each quotient sees all
// of them as the pairs come in both orders). Estimates stop where the rule's
// own 64-bit products would overflow; no picture gets there (see
// SweepCases). The exact quotients step along without division: each larger
// estimate adds the weight to the numerator. With a step of 1 the test goes
// through every pair (about a minute with the sanitizers).
TEST(EdgeDirected, CombineDirectionsBatch_MixedPairsEveryEstimate_MatchExactArithmetic) {
    constexpr uint64_t kStepFrom = 400;
    constexpr uint64_t kStep = 9;
    constexpr uint32_t kLargestSum = 9 * 255;
    constexpr uint32_t kLargestEstimate = 398;
    constexpr size_t kBatch = 1 << 16;
    std::vector<uint16_t> g1, g2, e;
    std::vector<uint8_t> expected;
    std::vector<uint8_t> out(kBatch + kLargestEstimate + 1);
    // The plain routine's mix is today's, in double precision, and kept as
    // the reference: the sweep above covers it.
    std::vector<BatchBuild> builds = BatchBuilds();
    builds.erase(builds.begin());
    size_t checked = 0;
    std::vector<size_t> mismatches(builds.size(), 0);
    const auto runBatch = [&] {
        for (size_t b = 0; b < builds.size(); ++b) {
            builds[b].combine(g1.data(), e.data(), g2.data(), e.data(),
                              static_cast<int32_t>(g1.size()), out.data());
            for (size_t n = 0; n < g1.size(); ++n) {
                if (out[n] != expected[n] && ++mismatches[b] <= 3) {
                    ADD_FAILURE() << builds[b].name << ": g1 " << g1[n] << " g2 " << g2[n]
                                  << " estimates " << e[n] << ": " << int(out[n]) << ", exact "
                                  << int(expected[n]);
                }
            }
        }
        checked += g1.size();
        g1.clear();
        g2.clear();
        e.clear();
        expected.clear();
    };
    for (uint64_t a = 0; a <= kLargestSum; a += (a < kStepFrom ? 1 : kStep)) {
        for (uint64_t b = a * 80 / 100; b <= std::min<uint64_t>(kLargestSum, a * 125 / 100 + 2);
             ++b) {
            // The mix's band: neither sum flatter by the factor 1.15, and unequal.
            if ((a + 1) * 11500 + 50 < (b + 1) * 10000 || (b + 1) * 11500 + 50 < (a + 1) * 10000 ||
                a == b) {
                continue;
            }
            const uint64_t wa = a * a * a * a * a + 1;
            const uint64_t wb = b * b * b * b * b + 1;
            const uint64_t sum = wa + wb;
            const uint64_t half = sum / 2;
            const uint64_t limit = std::min<uint64_t>(
                {kLargestEstimate, (UINT64_MAX - half) / wa, (UINT64_MAX - half) / wb});
            // The half sum is below the sum: both quotients start at 0.
            uint64_t whole1 = 0;
            uint64_t rest1 = half;
            uint64_t whole2 = 0;
            uint64_t rest2 = half;
            for (uint64_t estimate = 0; estimate <= limit; ++estimate) {
                g1.push_back(static_cast<uint16_t>(a));
                g2.push_back(static_cast<uint16_t>(b));
                e.push_back(static_cast<uint16_t>(estimate));
                expected.push_back(static_cast<uint8_t>(std::min<uint64_t>(whole1 + whole2, 255)));
                // Each weight is below the sum: at most one carry.
                rest1 += wa;
                if (rest1 >= sum) {
                    rest1 -= sum;
                    ++whole1;
                }
                rest2 += wb;
                if (rest2 >= sum) {
                    rest2 -= sum;
                    ++whole2;
                }
            }
            if (g1.size() >= kBatch) {
                runBatch();
            }
        }
    }
    runBatch();
    for (size_t b = 0; b < builds.size(); ++b) {
        EXPECT_EQ(mismatches[b], 0u) << builds[b].name << " of " << checked / builds.size();
    }
    EXPECT_GT(checked, 20000000u);
}

// A 4 x 4 window with 255 in the odd columns and 0, 255, 255, 0 down its main
// diagonal: the down-right estimate is 398 with a gradient sum of 2040, whose
// weighted product overflows a signed 64-bit integer.
const uint8_t kOverflowWindow[4][4] = {
    {0, 255, 0, 255},
    {0, 255, 0, 255},
    {0, 255, 255, 255},
    {0, 255, 0, 0},
};

TEST(EdgeDirected, CombineDirections_LargestProducts_ClampWithoutOverflow) {
    EXPECT_EQ(CombineDirections(2040, 398, 1785, 63), 255);
    EXPECT_EQ(CombineDirections(1785, 63, 2040, 398), 255);
    // The largest gradient sums (every term 255).
    EXPECT_EQ(CombineDirections(2295, 63, 2295, 63), 64);
    EXPECT_EQ(CombineDirections(2295, 0, 2295, 0), 0);
}

TEST(EdgeDirected, DiagonalPass_OverflowWindow_GivesFullBytes) {
    GuardedImage src(8, 8, 0);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            src.At(x, y) = 0xFF000000u | kOverflowWindow[y][x] * 0x010101u;
        }
    }
    UpscaleBuffers b(4, 4);
    ASSERT_TRUE(b.result.Upscale2x(src.View(), 0, 0, 4, 4, b.small, b.work));
    // The new pixel in the middle of the window, between block pixels (1, 1)
    // and (2, 2).
    EXPECT_EQ(PixelAt(b.result, 6, 6), 0x00FFFFFFu);
}

TEST(EdgeDirected, Upscale2x_Validation_Table) {
    struct Case {
        const char* name;
        int32_t x, y;
        int32_t smallW, smallH, bigW, bigH;
        bool result;
    };
    // A 12 x 10 source and a 4 x 3 block; correct buffers are 10 x 9 and 14 x 12.
    const Case cases[] = {
        {"fits", 1, 1, 10, 9, 14, 12, true},
        {"block past the right edge is clipped", 5, 3, 10, 9, 14, 12, true},
        {"x + 6 at the width", 6, 0, 10, 9, 14, 12, false},
        {"y + 6 at the height", 0, 4, 10, 9, 14, 12, false},
        {"x + 6 inside but x negative", -2, 0, 10, 9, 14, 12, false},
        {"x + 6 below zero", -7, 0, 10, 9, 14, 12, false},
        {"small of another width", 0, 0, 11, 9, 14, 12, false},
        {"small of another height", 0, 0, 10, 8, 14, 12, false},
        {"result of another size", 0, 0, 10, 9, 14, 13, false},
    };
    for (const Case& c : cases) {
        GuardedImage src(12, 10, 0xFF808080u);
        GuardedImage small(c.smallW, c.smallH, 0);
        GuardedImage work(14, 12, 0);
        GuardedImage result(c.bigW, c.bigH, 0x12345678u);
        EXPECT_EQ(result.View().Upscale2x(src.View(), c.x, c.y, 4, 3, small.View(), work.View()),
                  c.result)
            << c.name;
        EXPECT_TRUE(small.GuardsIntact() && work.GuardsIntact() && result.GuardsIntact()) << c.name;
    }
    GuardedImage src(12, 10, 0);
    GuardedImage small(10, 9, 0);
    GuardedImage big(14, 12, 0);
    GuardedImage work(14, 12, 0);
    ImageBitsRef empty;
    EXPECT_FALSE(empty.Upscale2x(src.View(), 0, 0, 4, 3, small.View(), work.View()));
    EXPECT_FALSE(big.View().Upscale2x(empty, 0, 0, 4, 3, small.View(), work.View()));
    EXPECT_FALSE(big.View().Upscale2x(src.View(), 0, 0, 4, 3, empty, work.View()));
    EXPECT_FALSE(big.View().Upscale2x(src.View(), 0, 0, 4, 3, small.View(), empty));
    EXPECT_FALSE(big.View().Upscale2x(src.View(), 0, 0, 4, 3, small.View(), big.View()));
}

TEST(EdgeDirected, Upscale2x_FlatArea_Gives100_106_109) {
    GuardedImage src(40, 40, 0xFF646464u);  // 100 in every colour byte
    UpscaleBuffers b(30, 30);
    ASSERT_TRUE(b.result.Upscale2x(src.View(), 2, 2, 30, 30, b.small, b.work));
    // Far from the zero frame: block pixel (15, 15) lands at (33, 33).
    EXPECT_EQ(PixelAt(b.result, 33, 33), 0xFF646464u) << "seed";
    EXPECT_EQ(PixelAt(b.result, 34, 34), 0x006A6A6Au) << "diagonal pass: 106";
    EXPECT_EQ(PixelAt(b.result, 34, 33), 0xFF6D6D6Du) << "between seeds of a row: 109";
    EXPECT_EQ(PixelAt(b.result, 33, 34), 0x006D6D6Du) << "between seeds of a column: 109";
}

TEST(EdgeDirected, Upscale2x_OneByOneBlock_FillsTwoByTwoInEightByEight) {
    GuardedImage src(8, 8, 0x80C86432u);
    UpscaleBuffers b(1, 1);
    ASSERT_EQ(b.result.width, 8);
    ASSERT_EQ(b.result.height, 8);
    ASSERT_TRUE(b.result.Upscale2x(src.View(), 1, 1, 1, 1, b.small, b.work));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const uint32_t word = PixelAt(b.result, x, y);
            const bool filled = x >= 3 && x <= 4 && y >= 3 && y <= 4;
            if (!filled) {
                EXPECT_EQ(word, 0u) << "frame pixel (" << x << ", " << y << ")";
            }
        }
    }
    EXPECT_EQ(PixelAt(b.result, 3, 3), 0x80C86432u) << "the seed is the source pixel";
    // The zero frame pulls the new pixels towards black; the one right of the
    // seed carries its alpha.
    for (const auto& [x, y, alpha] : {std::tuple{4, 3, 0x80u}, {3, 4, 0u}, {4, 4, 0u}}) {
        const uint32_t word = PixelAt(b.result, x, y);
        EXPECT_EQ(word >> 24, alpha) << x << "," << y;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t seedByte = (0x80C86432u >> shift) & 0xFFu;
            EXPECT_LT((word >> shift) & 0xFFu, seedByte) << x << "," << y << " byte " << shift;
        }
    }
}

TEST(EdgeDirected, Upscale2x_AlphaLayout_SeedsAndRightNeighboursOnly) {
    std::vector<uint32_t> pixels = SyntheticPixels(40, 32);
    ImageBitsRef src;
    src.Attach(40, 32, pixels.data());
    UpscaleBuffers b(6, 5);
    ASSERT_TRUE(b.result.Upscale2x(src, 4, 3, 6, 5, b.small, b.work));
    for (int y = 0; y < b.result.height; ++y) {
        for (int x = 0; x < b.result.width; ++x) {
            const bool seedRow = y >= 3 && y < 13 && (y - 3) % 2 == 0;
            const bool inBlock = x >= 3 && x < 15;
            uint32_t expected = 0;
            if (seedRow && inBlock) {
                expected = PixelAt(src, 4 + (x - 3) / 2, 3 + (y - 3) / 2) >> 24;
            }
            EXPECT_EQ(PixelAt(b.result, x, y) >> 24, expected) << x << "," << y;
        }
    }
}

// Hashes printed by reference_model.py beside this file, an independent model
// written from the rules; the same values must come out on every platform.
TEST(EdgeDirected, Upscale2x_SyntheticImage_MatchesGoldenHashes) {
    std::vector<uint32_t> pixels = SyntheticPixels(40, 32);
    ImageBitsRef src;
    src.Attach(40, 32, pixels.data());
    struct Case {
        const char* name;
        int32_t x, y, w, h;
        uint64_t hash;
    };
    const Case cases[] = {
        {"inner block", 5, 4, 24, 20, 0xceec60886269c077ull},
        {"block clipped by the source", 30, 20, 16, 16, 0xc8950e997bacae01ull},
    };
    for (const Case& c : cases) {
        UpscaleBuffers b(c.w, c.h);
        // Stale contents in every buffer must not matter.
        for (ImageBits* image : {&b.small, &b.work, &b.result}) {
            std::fill_n(image->pixels, image->width * image->height, 0xA5A5A5A5u);
        }
        ASSERT_TRUE(b.result.Upscale2x(src, c.x, c.y, c.w, c.h, b.small, b.work)) << c.name;
        EXPECT_EQ(HashPixels(b.result), c.hash) << c.name;
    }
}

}  // namespace
