#include <GraphicUtils/PixelFill.h>

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "TestImages.h"

namespace {

using GraphicUtils::FillPixels;
using GraphicUtils::FillPixelsRect;
using GraphicUtilsTest::GuardedImage;
using GraphicUtilsTest::Picture;

constexpr uint32_t kBlank = 0x55555555u;

TEST(PixelFill, FillPixels_WritesAlphaOverLow24BitsOfRgb) {
    struct Case {
        uint32_t rgb;
        uint32_t alpha;
        uint32_t word;
    };
    const Case cases[] = {
        {0x000000u, 178u, 0xB2000000u},
        {0x123456u, 255u, 0xFF123456u},
        {0xAB123456u, 0x10u, 0x10123456u},   // the top byte of rgb is dropped
        {0x00FFFFFFu, 0x1FFu, 0xFFFFFFFFu},  // only the low 8 bits of alpha
    };
    for (const Case& c : cases) {
        GuardedImage image(3, 2, kBlank);
        FillPixels(image.View().pixels, 3, 2, c.rgb, c.alpha);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                EXPECT_EQ(image.At(x, y), c.word) << std::hex << c.rgb << " " << c.alpha;
            }
        }
        EXPECT_TRUE(image.GuardsIntact());
    }
    FillPixels(nullptr, 3, 2, 0, 0);  // left alone
}

TEST(PixelFill, FillPixelsRect_Table_ClipsToTheBuffer) {
    struct Case {
        int32_t left, top, right, bottom;
        const char* expected;
    };
    // A 4 x 3 buffer; '#' marks the filled pixels.
    const Case cases[] = {
        {1, 1, 3, 2, "....\n.##.\n....\n"},
        {2, 0, 6, 3, "..##\n..##\n..##\n"},  // right past the width: columns 2 and 3
        {0, 2, 4, 9, "....\n....\n####\n"},  // bottom past the height
        {0, 0, 4, 3, "####\n####\n####\n"},
        {2, 1, 2, 3, "....\n....\n....\n"},   // empty width
        {4, 0, 9, 3, "....\n....\n....\n"},   // starts past the width
        {-1, 0, 2, 2, "....\n....\n....\n"},  // negative left
        {0, -1, 2, 2, "....\n....\n....\n"},  // negative top
        {3, 0, 1, 2, "....\n....\n....\n"},   // right < left
        {0, 2, 2, 1, "....\n....\n....\n"},   // bottom < top
    };
    for (const Case& c : cases) {
        GuardedImage image(4, 3, kBlank);
        FillPixelsRect(image.View().pixels, 4, 3, 0xABCDEFu, 0x80u, c.left, c.top, c.right,
                       c.bottom);
        EXPECT_EQ(Picture(image.View(),
                          [](uint32_t w) {
                              return w == 0x80ABCDEFu ? '#' : w == kBlank ? '.' : '?';
                          }),
                  c.expected)
            << c.left << "," << c.top << "," << c.right << "," << c.bottom;
        EXPECT_TRUE(image.GuardsIntact());
    }
}

}  // namespace
