/*
 * Tests the pure drawing helpers, which write 32-bit pixels into a buffer whose rows run
 * bottom-up, so client y maps to buffer row height - y. Dimmed pixels are black with the alpha in
 * the top byte. A vignette hole is cut as a disc of kKeyPixel, and a rectangle highlight clears to
 * kKeyPixel combined with the alpha. Later vignette draws refill only the previous hole's square
 * grown by a margin.
 */
#include <Highlights/PlaneDrawing.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace Highlights {
namespace {

constexpr std::uint32_t kKeyPixel = 0x00FFFFFF;

std::uint32_t Black(int alpha) {
    // Alpha goes in the top byte and the colour bits stay zero; for example, Black(178) is
    // 0xB2000000.
    return static_cast<std::uint32_t>(alpha) << 24;
}

// A buffer in the planes' layout: rows bottom-up, addressed here by buffer
// row.
struct TestBuffer {
    // The default fill matches neither Black nor kKeyPixel, so untouched pixels stand out.
    TestBuffer(int w, int h, std::uint32_t fill = 0x12345678)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
    PixelBuffer View() { return PixelBuffer{pixels.data(), width, height}; }
    std::uint32_t At(int x, int row) const {
        return pixels[static_cast<std::size_t>(row) * width + x];
    }
    int Count(std::uint32_t value) const {
        int count = 0;
        for (std::uint32_t p : pixels) {
            count += p == value;
        }
        return count;
    }
    int width;
    int height;
    std::vector<std::uint32_t> pixels;
};

TEST(PlaneDrawingTest, TargetAlpha_AboveByteRange_FallsBackTo178) {
    const struct {
        unsigned alpha;
        int expected;
    } cases[] = {{0, 0}, {1, 1}, {255, 255}, {256, 178}, {0xFFFFFFFFu, 178}};
    for (const auto& c : cases) {
        EXPECT_EQ(TargetAlphaFor(c.alpha), c.expected) << "alpha " << c.alpha;
    }
}

TEST(PlaneDrawingTest, HoleRadius_HalfThePercentOfTheSmallerSide_Truncated) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        int w, h;
        double size;
        int expected;
    } cases[] = {
        {1920, 1080, 20, 108},
        {1080, 1920, 20, 108},
        {1920, 1080, 100, 540},
        {300, 400, 1, 1},
        {1920, 1080, 0, 0},
        {1920, 1080, -50, 0},
        {1920, 1080, nan, 0},
        {1920, 1080, 4.2e9, kMaxHoleRadius},  // a request's largest size cannot overflow
    };
    // For 1920 x 1080 at size 20, the smaller side is 1080, 20% of it is 216, and half is 108. At
    // 300 x 400, 1% is 3 and half of that truncates to 1. Negative or NaN sizes give 0, and huge
    // sizes clamp to kMaxHoleRadius.
    for (const auto& c : cases) {
        EXPECT_EQ(HoleRadius(c.w, c.h, c.size), c.expected)
            << c.w << "x" << c.h << " size " << c.size;
    }
}

TEST(PlaneDrawingTest, DrawVignette_WithoutSize_DimsEveryPixelWithoutHole) {
    // The blank screen (size 0, alpha 255) and a vignette whose request size
    // was below 100 percent (size 0) at its own alpha.
    for (int alpha : {255, 120}) {
        TestBuffer buffer(64, 48);
        const HoleSquare start = StartHoleSquare(0, 0, 64, 48, {20, 20}, 0);
        DrawVignette(buffer.View(), 48, true, start, {20, 20}, 0, 0.0, alpha);
        EXPECT_EQ(buffer.Count(Black(alpha)), 64 * 48) << "alpha " << alpha;
    }
}

TEST(PlaneDrawingTest, DrawVignette_RadiusOne_CutsOneTransparentPixel) {
    TestBuffer buffer(40, 30);
    const int radius = HoleRadius(300, 400, 1.0);
    ASSERT_EQ(radius, 1);
    const HoleSquare hole =
        DrawVignette(buffer.View(), 30, true, StartHoleSquare(0, 0, 40, 30, {7, 9}, radius), {7, 9},
                     radius, 1.0, 178);
    EXPECT_EQ(buffer.Count(kKeyPixel), 1);
    // Client y 9 is buffer row 30 - 9 = 21, which matches centerRow.
    EXPECT_EQ(buffer.At(7, 30 - 9), kKeyPixel);  // row = bottom - y
    EXPECT_EQ(buffer.Count(Black(178)), 40 * 30 - 1);
    EXPECT_EQ(hole.centerColumn, 7);
    EXPECT_EQ(hole.centerRow, 21);
}

TEST(PlaneDrawingTest, DrawVignette_Hole_IsADiscInTheKeyColourWithItsSquareReturned) {
    TestBuffer buffer(100, 80);
    const HoleSquare hole =
        DrawVignette(buffer.View(), 80, true, HoleSquare{}, {50, 30}, 10, 20.0, 200);
    const int row = 80 - 30;
    EXPECT_EQ(buffer.At(50, row), kKeyPixel);
    // A distance of 9 lies inside radius 10 and 12 lies outside; the diagonal (8, 8) is about 11.3
    // away, so it stays dimmed even though it is inside the square.
    EXPECT_EQ(buffer.At(50 + 9, row), kKeyPixel);
    EXPECT_EQ(buffer.At(50, row - 9), kKeyPixel);
    EXPECT_EQ(buffer.At(50 + 12, row), Black(200));
    EXPECT_EQ(buffer.At(50 + 8, row + 8), Black(200));  // outside the disc, inside its square
    // The returned square is the centre plus or minus the radius on each axis.
    EXPECT_EQ(hole.left, 40);
    EXPECT_EQ(hole.right, 60);
    EXPECT_EQ(hole.top, row - 10);
    EXPECT_EQ(hole.bottom, row + 10);
    EXPECT_EQ(hole.radius, 10);
    EXPECT_EQ(hole.radiusAgain, 10);
}

TEST(PlaneDrawingTest, DrawVignette_AfterTheFade_RefillsOnlyTheLastHoleSquareWithItsMargin) {
    TestBuffer buffer(120, 100);
    HoleSquare hole = DrawVignette(buffer.View(), 100, true, HoleSquare{}, {30, 50}, 10, 20.0, 90);
    // Mark everything dimmed so the refill's reach shows.
    const std::uint32_t sentinel = 0x01020304;
    for (auto& p : buffer.pixels) {
        if (p == Black(90)) {
            p = sentinel;
        }
    }
    // With the first-draw flag false, only the previous square grown by 7 is refilled: columns
    // 13..46 and rows 33..66. Pixels outside it keep the sentinel.
    hole = DrawVignette(buffer.View(), 100, false, hole, {90, 50}, 10, 20.0, 90);
    // The old square (20..40 by 40..60) plus 7 on each side is refilled:
    // the old hole is gone.
    EXPECT_EQ(buffer.At(30, 50), Black(90));
    EXPECT_EQ(buffer.At(13, 33), Black(90));  // corner of the grown square
    EXPECT_EQ(buffer.At(46, 66), Black(90));  // right and bottom exclusive: 47, 67
    EXPECT_EQ(buffer.At(47, 50), sentinel);
    EXPECT_EQ(buffer.At(12, 50), sentinel);
    EXPECT_EQ(buffer.At(30, 67), sentinel);
    // The new hole is cut.
    EXPECT_EQ(buffer.At(90, 50), kKeyPixel);
    EXPECT_EQ(hole.centerColumn, 90);
}

TEST(PlaneDrawingTest, DrawRectangle_AnchorEqualsCorner_DimsEverything) {
    TestBuffer buffer(50, 40);
    // An anchor equal to the corner gives an empty rectangle, so every pixel is dimmed.
    DrawRectangleHighlight(buffer.View(), 40, true, RefillArea{0, 50, 0, 40}, {10, 10}, {10, 10},
                           150);
    EXPECT_EQ(buffer.Count(Black(150)), 50 * 40);
}

TEST(PlaneDrawingTest, DrawRectangle_EitherDirection_ClearsTheSameRectangle) {
    const struct {
        PlanePoint anchor, corner;
    } cases[] = {{{10, 5}, {30, 20}}, {{30, 20}, {10, 5}}, {{10, 20}, {30, 5}}};
    for (const auto& c : cases) {
        TestBuffer buffer(50, 40);
        DrawRectangleHighlight(buffer.View(), 40, false, RefillArea{0, 50, 0, 40}, c.anchor,
                               c.corner, 150);
        // Columns 10..29, buffer rows 40-20 .. 40-5-1.
        EXPECT_EQ(buffer.Count(kKeyPixel | Black(150)), 20 * 15);
        EXPECT_EQ(buffer.At(10, 20), kKeyPixel | Black(150));
        EXPECT_EQ(buffer.At(29, 34), kKeyPixel | Black(150));
        EXPECT_EQ(buffer.At(30, 25), Black(150));
        EXPECT_EQ(buffer.At(15, 35), Black(150));
        EXPECT_EQ(buffer.Count(Black(150)), 50 * 40 - 20 * 15);
    }
}

TEST(PlaneDrawingTest, DrawRectangle_AlphaZero_LeavesEveryPixelTransparent) {
    TestBuffer buffer(30, 20);
    // With alpha 0 the top byte of every pixel is 0, whatever colour was written.
    DrawRectangleHighlight(buffer.View(), 20, true, RefillArea{0, 30, 0, 20}, {5, 5}, {15, 12}, 0);
    for (std::uint32_t p : buffer.pixels) {
        ASSERT_EQ(p >> 24, 0u);
    }
}

TEST(PlaneDrawingTest, Draw_WithoutBuffer_DoesNothing) {
    // Nothing is written to an empty buffer, but the square is still computed: centerRow is 10 - 4
    // = 6.
    const HoleSquare hole = DrawVignette(PixelBuffer{}, 10, true, HoleSquare{}, {3, 4}, 5, 10, 10);
    EXPECT_EQ(hole.centerRow, 6);
    DrawRectangleHighlight(PixelBuffer{}, 10, true, RefillArea{}, {1, 1}, {5, 5}, 10);
}

}  // namespace
}  // namespace Highlights
