#include <GraphicUtils/Scale.h>

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "TestImages.h"

namespace {

using GraphicUtils::Cubic;
using GraphicUtils::ImageBitsRef;
using GraphicUtils::kScaleBicubic;
using GraphicUtils::kScaleBilinear;
using GraphicUtils::Scale;
using GraphicUtilsTest::GuardedImage;
using GraphicUtilsTest::HashPixels;
using GraphicUtilsTest::SyntheticPixels;

constexpr uint32_t kUntouched = 0x5A5A5A5Au;

TEST(Scale, Validation_Table) {
    struct Case {
        const char* name;
        int mode;
        int32_t x, y, w, h;
        bool result;
    };
    // A 10 x 8 source.
    const Case cases[] = {
        {"whole source", kScaleBilinear, 0, 0, 10, 8, false},  // x + w must stay below the width
        {"x + w at width", kScaleBilinear, 2, 0, 8, 4, false},
        {"y + h at height", kScaleBilinear, 0, 3, 4, 5, false},
        {"largest bilinear", kScaleBilinear, 0, 0, 9, 7, true},
        {"negative x", kScaleBilinear, -1, 0, 2, 2, false},
        {"x at width", kScaleBilinear, 10, 0, 0, 2, false},
        {"negative y", kScaleBilinear, 0, -1, 2, 2, false},
        {"zero width", kScaleBilinear, 9, 0, 0, 2, false},
        {"negative height", kScaleBilinear, 0, 5, 2, -3, false},
        {"mode 0", 0, 1, 1, 2, 2, false},
        {"mode 3", 3, 1, 1, 2, 2, false},
        // The bicubic needs one pixel left and above and two right and below.
        {"bicubic with margin", kScaleBicubic, 1, 1, 7, 5, true},
        {"bicubic touching left", kScaleBicubic, 0, 1, 2, 2, false},
        {"bicubic touching top", kScaleBicubic, 1, 0, 2, 2, false},
        {"bicubic one short right", kScaleBicubic, 1, 1, 8, 2, false},
        {"bicubic one short below", kScaleBicubic, 1, 1, 2, 6, false},
    };
    for (const Case& c : cases) {
        GuardedImage src(10, 8, 0xFF808080u);
        GuardedImage dst(5, 4, kUntouched);
        EXPECT_EQ(Scale(c.mode, dst.View(), src.View(), c.x, c.y, c.w, c.h), c.result) << c.name;
        if (!c.result) {
            EXPECT_EQ(dst.At(0, 0), kUntouched) << c.name << " changed the destination";
        }
        EXPECT_TRUE(dst.GuardsIntact()) << c.name;
    }
    GuardedImage src(10, 8, 0);
    ImageBitsRef empty;
    EXPECT_FALSE(Scale(kScaleBilinear, empty, src.View(), 0, 0, 2, 2));
    EXPECT_FALSE(Scale(kScaleBilinear, src.View(), empty, 0, 0, 2, 2));
}

TEST(Scale, Bilinear_TwoByTwoOntoFourByFour_UsesHalfSteps) {
    // Blue holds 0, 100 / 40, 200 in the top-left 2 x 2 of a 3 x 3 source
    // (x + w must stay below the width, so the source is one larger).
    GuardedImage src(3, 3, 0);
    src.At(0, 0) = 0;
    src.At(1, 0) = 100;
    src.At(0, 1) = 40;
    src.At(1, 1) = 200;
    // The last column and row are read, with weight 0.5, by the last
    // destination column and row.
    src.At(2, 0) = 255;
    src.At(2, 1) = 255;
    src.At(0, 2) = src.At(1, 2) = src.At(2, 2) = 255;
    GuardedImage dst(4, 4, kUntouched);
    ASSERT_TRUE(Scale(kScaleBilinear, dst.View(), src.View(), 0, 0, 2, 2));
    // Fractions 0 and 0.5 in each direction over cells 0 and 1.
    const uint32_t expected[4][4] = {
        {0, 50, 100, 177},
        {20, 85, 150, 202},
        {40, 120, 200, 227},
        {147, 187, 227, 241},
    };
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(dst.At(x, y) & 0xFFu, expected[y][x]) << "(" << x << ", " << y << ")";
            // Green and red are 0 in the source; alpha is not written.
            EXPECT_EQ(dst.At(x, y) & 0xFFFFFF00u, kUntouched & 0xFF000000u) << x << "," << y;
        }
    }
}

TEST(Scale, Cubic_EqualSamples_StayConstantForEveryFraction) {
    for (int32_t v : {0, 1, 77, 128, 255}) {
        for (float f : {0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.999f}) {
            EXPECT_EQ(Cubic(v, v, v, v, f), v) << v << " at " << f;
        }
    }
    // At fraction 0 the cubic passes through the second sample.
    EXPECT_EQ(Cubic(10, 50, 200, 30, 0.0f), 50);
}

TEST(Scale, Bicubic_UniformSource_GivesTheSameColour) {
    GuardedImage src(12, 12, 0x00C86432u);
    GuardedImage dst(23, 17, kUntouched);
    ASSERT_TRUE(Scale(kScaleBicubic, dst.View(), src.View(), 1, 1, 9, 9));
    for (int y = 0; y < 17; ++y) {
        for (int x = 0; x < 23; ++x) {
            ASSERT_EQ(dst.At(x, y), 0x5AC86432u) << x << "," << y;
        }
    }
}

// Hashes printed by reference_model.py beside this file, an independent model
// written from the rules; the same values must come out on every platform.
TEST(Scale, SyntheticImage_MatchesGoldenHashes) {
    std::vector<uint32_t> pixels = SyntheticPixels(40, 32);
    ImageBitsRef src;
    src.Attach(40, 32, pixels.data());
    ASSERT_EQ(HashPixels(src), 0xc232c5e0379907e8ull) << "the test picture itself changed";
    struct Case {
        int mode;
        int32_t width;
        int32_t height;
        uint64_t hash;
    };
    const Case cases[] = {
        {kScaleBilinear, 61, 45, 0x129ef6095a2b5a70ull},
        {kScaleBilinear, 37, 29, 0xde008ae4d0dd5e17ull},
        {kScaleBilinear, 13, 11, 0x5015441b0574b98eull},
        {kScaleBicubic, 61, 45, 0xcb40061b85c218bcull},
        {kScaleBicubic, 37, 29, 0x1b7c87c5f8e052eeull},
        {kScaleBicubic, 13, 11, 0x09478aaeb9637aa4ull},
    };
    for (const Case& c : cases) {
        GuardedImage dst(c.width, c.height, kUntouched);
        ASSERT_TRUE(Scale(c.mode, dst.View(), src, 3, 2, 30, 25));
        EXPECT_EQ(HashPixels(dst.View()), c.hash)
            << "mode " << c.mode << " onto " << c.width << " x " << c.height;
        EXPECT_TRUE(dst.GuardsIntact());
    }
}

}  // namespace
