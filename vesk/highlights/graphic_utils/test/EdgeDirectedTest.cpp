#include <GraphicUtils/EdgeDirected.h>
#include <GraphicUtils/ImageBits.h>
#include <GraphicUtils/ImageBitsRef.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "../src/EdgeDirectedKernels.h"
#include "KernelBuilds.h"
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

// Whether the tests run under a sanitizer, where sweeps that take seconds
// optimised take minutes.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kUnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kUnderSanitizer = true;
#else
constexpr bool kUnderSanitizer = false;
#endif
#else
constexpr bool kUnderSanitizer = false;
#endif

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
    std::vector<BatchBuild> builds = {{"plain", &GraphicUtils::CombineDirectionsBatch}};
    for (const GraphicUtilsTest::KernelBuild& build : GraphicUtilsTest::RunnableKernelBuilds()) {
        builds.push_back({build.name, build.kernels.combineBatch});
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

// A pair of gradient sums of the weighted mix's band with the rule's
// weights: one plus the fifth power of each sum, their sum and its half.
struct MixPair {
    uint64_t a, b;
    uint64_t wa, wb;
    uint64_t sum, half;
};

// Calls visit(pair) for every unequal pair of gradient sums of which neither
// is flatter by the factor 1.15; the first sum runs over every value up to
// stepFrom and over every step-th after it.
template <typename Visit>
void ForEachMixPair(uint64_t stepFrom, uint64_t step, Visit visit) {
    constexpr uint64_t kLargestSum = 9 * 255;
    for (uint64_t a = 0; a <= kLargestSum; a += (a < stepFrom ? 1 : step)) {
        for (uint64_t b = a * 80 / 100; b <= std::min(kLargestSum, a * 125 / 100 + 2); ++b) {
            if ((a + 1) * 11500 + 50 < (b + 1) * 10000 || (b + 1) * 11500 + 50 < (a + 1) * 10000 ||
                a == b) {
                continue;
            }
            const uint64_t wa = a * a * a * a * a + 1;
            const uint64_t wb = b * b * b * b * b + 1;
            visit(MixPair{a, b, wa, wb, wa + wb, (wa + wb) / 2});
        }
    }
}

// The exact quotient (estimate * weight + half) div sum of the mix as the
// estimate steps up from 0, without division: each step adds the weight to
// the numerator, and the weight is below the sum, so at most one carry.
class SteppedQuotient {
public:
    SteppedQuotient(uint64_t weight, const MixPair& pair)
        : weight_(weight), sum_(pair.sum), rest_(pair.half) {}
    uint64_t Whole() const { return whole_; }
    // The remainder over the sum is the quotient's fraction.
    uint64_t Rest() const { return rest_; }
    void Next() {
        rest_ += weight_;
        if (rest_ >= sum_) {
            rest_ -= sum_;
            ++whole_;
        }
    }

private:
    uint64_t weight_;
    uint64_t sum_;
    // The half sum is below the sum: the quotient starts at 0.
    uint64_t rest_;
    uint64_t whole_ = 0;
};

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
    ForEachMixPair(kStepFrom, kStep, [&](const MixPair& pair) {
        const uint64_t limit =
            std::min<uint64_t>({kLargestEstimate, (UINT64_MAX - pair.half) / pair.wa,
                                (UINT64_MAX - pair.half) / pair.wb});
        SteppedQuotient q1(pair.wa, pair);
        SteppedQuotient q2(pair.wb, pair);
        for (uint64_t estimate = 0; estimate <= limit; ++estimate) {
            g1.push_back(static_cast<uint16_t>(pair.a));
            g2.push_back(static_cast<uint16_t>(pair.b));
            e.push_back(static_cast<uint16_t>(estimate));
            expected.push_back(
                static_cast<uint8_t>(std::min<uint64_t>(q1.Whole() + q2.Whole(), 255)));
            q1.Next();
            q2.Next();
        }
        if (g1.size() >= kBatch) {
            runBatch();
        }
    });
    runBatch();
    for (size_t b = 0; b < builds.size(); ++b) {
        EXPECT_EQ(mismatches[b], 0u) << builds[b].name << " of " << checked / builds.size();
    }
    EXPECT_GT(checked, 20000000u);
}

// Each quotient of the weighted mix alone, in every kernel build the
// processor runs. With both estimates alike (the test above) the two
// quotients add up past 255 once the estimates pass about 255, and the clamp
// hides an error in either; alone, the other estimate 0, a quotient is at most
// about 273 (its weight is at most 0.69 of the sum), so an error shows in the
// byte wherever it could show in a picture. For every pair of gradient sums
// in the mix's band, in both orders, and every estimate e: the lane
// (g1, e, g2, 0) gives the integer part of the first quotient and the lane
// (g1, 0, g2, e) that of the second; the other quotient, half the sum over
// the sum, adds 0. Estimates stop where the exact fallback's own 64-bit
// products would overflow, which no picture reaches (see
// CombineDirections_LargestReachableProducts_StayBelowTwoToThe64). The exact
// quotients step along without division, each larger estimate adding the
// weight to the numerator; each batch's expected bytes serve every build.
//
// Under the sanitizers the kernels are not vector code and every access is
// checked: the whole sweep (over 1.6e9 lanes with three builds) would take
// minutes there. Those builds hand the kernels only the lanes whose exact
// quotient lies within 1/256 of a whole number, about one in a hundred: an
// error below 1/256 can change the byte of no other lane, and a larger one
// changes these too. The optimised builds (the Windows one, under Wine) run
// every lane.
TEST(EdgeDirected, KernelCombineBatch_EachQuotientAloneEveryPairEveryEstimate_MatchExact) {
    constexpr uint64_t kLargestSum = 9 * 255;
    constexpr uint64_t kLargestEstimate = 398;
    constexpr size_t kBatch = 1 << 16;
    constexpr size_t kCapacity = kBatch + 2 * (kLargestEstimate + 1);
    constexpr uint64_t kNearWhole = 256;
    const std::vector<GraphicUtilsTest::KernelBuild> builds =
        GraphicUtilsTest::RunnableKernelBuilds();
    std::vector<uint16_t> g1(kCapacity), e1(kCapacity), g2(kCapacity), e2(kCapacity);
    std::vector<uint8_t> expected(kCapacity);
    std::vector<uint8_t> out(kCapacity);
    size_t filled = 0;
    size_t checked = 0;
    uint64_t lanes = 0;
    std::vector<size_t> mismatches(builds.size(), 0);
    const auto runBatch = [&] {
        for (size_t b = 0; b < builds.size(); ++b) {
            builds[b].kernels.combineBatch(g1.data(), e1.data(), g2.data(), e2.data(),
                                           static_cast<int32_t>(filled), out.data());
            if (std::equal(out.begin(), out.begin() + filled, expected.begin())) {
                continue;
            }
            for (size_t n = 0; n < filled; ++n) {
                if (out[n] != expected[n] && ++mismatches[b] <= 3) {
                    ADD_FAILURE() << builds[b].name << ": g1 " << g1[n] << " e1 " << e1[n] << " g2 "
                                  << g2[n] << " e2 " << e2[n] << ": " << int(out[n]) << ", exact "
                                  << int(expected[n]);
                }
            }
        }
        checked += filled;
        filled = 0;
    };
    // One lane: the estimate on the first side or on the second, 0 on the other.
    const auto add = [&](uint64_t a, uint64_t b, uint64_t estimate, bool first, uint64_t whole) {
        g1[filled] = static_cast<uint16_t>(a);
        g2[filled] = static_cast<uint16_t>(b);
        e1[filled] = static_cast<uint16_t>(first ? estimate : 0);
        e2[filled] = static_cast<uint16_t>(first ? 0 : estimate);
        expected[filled] = static_cast<uint8_t>(std::min<uint64_t>(whole, 255));
        ++filled;
    };
    ForEachMixPair(kLargestSum, 1, [&](const MixPair& pair) {
        for (const bool first : {true, false}) {
            const uint64_t weight = first ? pair.wa : pair.wb;
            const uint64_t limit =
                std::min<uint64_t>(kLargestEstimate, (UINT64_MAX - pair.half) / weight);
            SteppedQuotient q(weight, pair);
            for (uint64_t estimate = 0; estimate <= limit; ++estimate, q.Next()) {
                ++lanes;
                if (!kUnderSanitizer || q.Rest() < pair.sum / kNearWhole ||
                    q.Rest() >= pair.sum - pair.sum / kNearWhole) {
                    add(pair.a, pair.b, estimate, first, q.Whole());
                }
            }
        }
        if (filled >= kBatch) {
            runBatch();
        }
    });
    runBatch();
    for (size_t b = 0; b < builds.size(); ++b) {
        EXPECT_EQ(mismatches[b], 0u) << builds[b].name << " of " << checked;
    }
    // Every unequal pair of the band, in both orders, with up to 399 estimates
    // on each side.
    EXPECT_GT(lanes, 540000000u);
    EXPECT_GT(checked, kUnderSanitizer ? lanes / kNearWhole : lanes - 1);
    std::printf("%zu of %llu lanes checked\n", checked, static_cast<unsigned long long>(lanes));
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

// The weighted mix by the rule, in 128 bits: the oracle for the 64-bit one.
uint64_t MixIn128Bits(uint64_t g1, uint64_t e1, uint64_t g2, uint64_t e2) {
    using Wide = unsigned __int128;
    const Wide w1 = static_cast<Wide>(g1) * g1 * g1 * g1 * g1 + 1;
    const Wide w2 = static_cast<Wide>(g2) * g2 * g2 * g2 * g2 + 1;
    const Wide sum = w1 + w2;
    return static_cast<uint64_t>((e1 * w1 + sum / 2) / sum + (e2 * w2 + sum / 2) / sum);
}

// The exact mix multiplies an estimate by one plus the fifth power of its own
// direction's gradient sum, adds half the sum of both weights and divides, in
// 64 bits. An estimate comes from four samples on a line whose three
// differences are terms of that gradient sum (in every pass); the sum's six
// other terms are at most 255 each. Over every line of four samples the
// largest such numerator stays below 2^64, with the other sum as large as any
// (2295); the search skips the pairs of inner samples whose bound (the outer
// samples 0 for the largest estimate, the differences at their largest)
// cannot beat the largest found so far. Where it is largest, the rule gives
// the 128-bit result against every other sum of the band, with the other
// estimate 0 or as large as the rule takes.
TEST(EdgeDirected, CombineDirections_LargestReachableProducts_StayBelowTwoToThe64) {
    using Wide = unsigned __int128;
    constexpr uint64_t kOtherTerms = 6 * 255;
    constexpr uint64_t kLargestSum = 9 * 255;
    const auto pow5 = [](uint64_t g) { return static_cast<Wide>(g) * g * g * g * g; };
    const auto numerator = [&](uint64_t estimate, uint64_t g) {
        return estimate * (pow5(g) + 1) + (pow5(g) + pow5(kLargestSum) + 2) / 2;
    };
    const auto far = [](int s) { return static_cast<uint64_t>(std::max(s, 255 - s)); };
    Wide largest = 0;
    int line[4] = {};
    uint64_t worstSum = 0;
    uint64_t worstEstimate = 0;
    for (int s1 = 255; s1 >= 0; --s1) {
        for (int s2 = 255; s2 >= 0; --s2) {
            const uint64_t inner = static_cast<uint64_t>(std::abs(s1 - s2));
            // Below 0 before squaring the estimate is at most 16.
            const uint64_t estimateBound =
                std::max<uint64_t>(DirectionalEstimate(0, s1, s2, 0), 16);
            if (numerator(estimateBound, far(s1) + inner + far(s2) + kOtherTerms) <= largest) {
                continue;
            }
            for (int s0 = 0; s0 < 256; ++s0) {
                for (int s3 = 0; s3 < 256; ++s3) {
                    const uint64_t sum = static_cast<uint64_t>(std::abs(s0 - s1)) + inner +
                                         static_cast<uint64_t>(std::abs(s2 - s3)) + kOtherTerms;
                    const uint64_t estimate = DirectionalEstimate(s0, s1, s2, s3);
                    const Wide value = numerator(estimate, sum);
                    if (value > largest) {
                        largest = value;
                        line[0] = s0;
                        line[1] = s1;
                        line[2] = s2;
                        line[3] = s3;
                        worstSum = sum;
                        worstEstimate = estimate;
                    }
                }
            }
        }
    }
    const double largestValue = static_cast<double>(largest);
    std::printf("largest numerator %.4g for the line %d, %d, %d, %d (estimate %llu, sum %llu)\n",
                largestValue, line[0], line[1], line[2], line[3],
                static_cast<unsigned long long>(worstEstimate),
                static_cast<unsigned long long>(worstSum));
    EXPECT_LT(largest, static_cast<Wide>(UINT64_MAX));
    EXPECT_GT(largestValue, 1.4e19) << "the search missed the line 0, 255, 255, 0";

    const uint64_t g1 = worstSum;
    for (uint64_t g2 = g1 * 80 / 100; g2 <= std::min(kLargestSum, g1 * 125 / 100 + 2); ++g2) {
        if ((g1 + 1) * 11500 + 50 < (g2 + 1) * 10000 || (g2 + 1) * 11500 + 50 < (g1 + 1) * 10000) {
            continue;
        }
        const Wide half = (pow5(g1) + pow5(g2) + 2) / 2;
        const uint64_t fits = static_cast<uint64_t>(
            std::min<Wide>(398, (static_cast<Wide>(UINT64_MAX) - half) / (pow5(g2) + 1)));
        for (const uint64_t e2 : {uint64_t{0}, fits}) {
            const uint64_t exact = std::min<uint64_t>(MixIn128Bits(g1, worstEstimate, g2, e2), 255);
            EXPECT_EQ(
                CombineDirections(static_cast<uint32_t>(g1), static_cast<uint32_t>(worstEstimate),
                                  static_cast<uint32_t>(g2), static_cast<uint32_t>(e2)),
                exact)
                << "g2 " << g2 << " e2 " << e2;
            EXPECT_EQ(
                CombineDirections(static_cast<uint32_t>(g2), static_cast<uint32_t>(e2),
                                  static_cast<uint32_t>(g1), static_cast<uint32_t>(worstEstimate)),
                exact)
                << "swapped, g2 " << g2 << " e2 " << e2;
        }
    }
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
