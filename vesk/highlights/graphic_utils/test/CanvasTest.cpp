/*
 * Tests the circle drawing, rectangle clearing and single-pixel writes of Canvas on small guarded
 * images. Drawn makes a blank image and a Canvas with back colour 0 and draw colour kInk, then
 * runs one drawing call. It checks GuardsIntact after each shape, so every shape test also catches
 * writes off the canvas. Results are compared either as a '#'/'.' picture of the ink pixels or
 * word by word. Some tests fix the exact output for small radii; others compare two drawings, such
 * as stacked outlines or a clipped shape against the same shape on a larger canvas.
 */
#include <GraphicUtils/Canvas.h>

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "TestImages.h"

namespace {

using GraphicUtils::Canvas;
using GraphicUtilsTest::GuardedImage;
using GraphicUtilsTest::Picture;

// Only a pixel equal to this exact word prints as '#'; every other word prints as '.'.
constexpr uint32_t kInk = 0xFF112233u;

std::string Ink(const GuardedImage& image) {
    return Picture(image.View(), [](uint32_t w) { return w == kInk ? '#' : '.'; });
}

// Draws one shape on a blank canvas of the given size.
template <typename Draw>
std::string Drawn(int32_t width, int32_t height, Draw draw) {
    // Filled with 0, the same word as the canvas back colour, so any pixel that shows as '#' was
    // drawn.
    GuardedImage image(width, height, 0);
    Canvas canvas(image.View(), 0, kInk);
    draw(canvas);
    EXPECT_TRUE(image.GuardsIntact()) << "a write left the canvas";
    return Ink(image);
}

// In the octant table the top and bottom rows are single pixels and only the centre row reaches 7
// wide, while the midpoint table below has three rows of 7.
TEST(Canvas, FillCircle_Radius3_MatchesOctantTable) {
    EXPECT_EQ(Drawn(9, 9, [](Canvas& c) { c.FillCircle(4, 4, 3); }),
              ".........\n"
              "....#....\n"
              "..#####..\n"
              "..#####..\n"
              ".#######.\n"
              "..#####..\n"
              "..#####..\n"
              "....#....\n"
              ".........\n");
}

TEST(Canvas, FillCircleMidpoint_Radius3_MatchesMidpointTable) {
    EXPECT_EQ(Drawn(9, 9, [](Canvas& c) { c.FillCircleMidpoint(4, 4, 3); }),
              ".........\n"
              "...###...\n"
              "..#####..\n"
              ".#######.\n"
              ".#######.\n"
              ".#######.\n"
              "..#####..\n"
              "...###...\n"
              ".........\n");
}

// Thickness 1 still gives a ring two pixels wide. The centre row covers offsets -4, -3, 3 and 4,
// and the tips sit at offset 4 in rows 1 and 9.
TEST(Canvas, DrawCircle_Radius3_IsTwoPixelsThickReachingRadius4) {
    EXPECT_EQ(Drawn(11, 11, [](Canvas& c) { c.DrawCircle(5, 5, 3, 1); }),
              "...........\n"
              ".....#.....\n"
              "...#####...\n"
              "..###.###..\n"
              "..##...##..\n"
              ".##.....##.\n"
              "..##...##..\n"
              "..###.###..\n"
              "...#####...\n"
              ".....#.....\n"
              "...........\n");
}

// The EXPECT_NE makes sure the two single outlines differ, so the union really tests the second
// outline being stacked.
TEST(Canvas, DrawCircle_ThicknessStacksOutlinesInwards) {
    // Radius 3 and 2 together: the union of both outlines.
    const std::string both = Drawn(11, 11, [](Canvas& c) { c.DrawCircle(5, 5, 3, 2); });
    const std::string three = Drawn(11, 11, [](Canvas& c) { c.DrawCircle(5, 5, 3, 1); });
    const std::string two = Drawn(11, 11, [](Canvas& c) { c.DrawCircle(5, 5, 2, 1); });
    std::string united = three;
    for (size_t n = 0; n < united.size(); ++n) {
        if (two[n] == '#') {
            united[n] = '#';
        }
    }
    EXPECT_EQ(both, united);
    EXPECT_NE(two, three);
}

// The last check stacks radius 1 and radius 0; because the radius-0 outline is skipped, the result
// must equal thickness 1 alone.
TEST(Canvas, RadiusZero_SetsOnlyTheCentreOrNothing) {
    const std::string centre = "...\n.#.\n...\n";
    const std::string blank = "...\n...\n...\n";
    EXPECT_EQ(Drawn(3, 3, [](Canvas& c) { c.FillCircle(1, 1, 0); }), centre);
    EXPECT_EQ(Drawn(3, 3, [](Canvas& c) { c.FillCircleMidpoint(1, 1, 0); }), centre);
    // An outline of radius 0 is skipped rather than computed from 0 / 0.
    EXPECT_EQ(Drawn(3, 3, [](Canvas& c) { c.DrawCircle(1, 1, 0, 1); }), blank);
    EXPECT_EQ(Drawn(3, 3, [](Canvas& c) { c.DrawCircle(1, 1, 1, 2); }),
              Drawn(3, 3, [](Canvas& c) { c.DrawCircle(1, 1, 1, 1); }));
}

// The back colour is 0 and the draw colour is opaque black; only the centre changes, and its
// neighbours keep the fill word.
TEST(Canvas, SmoothCircle_RadiusZero_MakesCentreTransparentBlack) {
    // The centre lies on the exact radius, so it takes the back alpha.
    GuardedImage image(3, 3, 0x00FFFFFFu);
    Canvas canvas(image.View(), 0, 0xFF000000u);
    canvas.SmoothCircle(1, 1, 0, true, true);
    EXPECT_EQ(image.At(1, 1), 0u);
    EXPECT_EQ(image.At(0, 1), 0x00FFFFFFu);
    EXPECT_EQ(image.At(1, 0), 0x00FFFFFFu);
}

TEST(Canvas, NegativeRadius_DrawsNothing) {
    const std::string blank = "...\n...\n...\n";
    EXPECT_EQ(Drawn(3, 3, [](Canvas& c) { c.FillCircle(1, 1, -1); }), blank);
    EXPECT_EQ(Drawn(3, 3, [](Canvas& c) { c.FillCircleMidpoint(1, 1, -1); }), blank);
    GuardedImage image(3, 3, 0x00FFFFFFu);
    Canvas canvas(image.View(), 0, 0xFF000000u);
    canvas.SmoothCircle(1, 1, -1, true, true);
    EXPECT_EQ(Picture(image.View(), [](uint32_t w) { return w == 0x00FFFFFFu ? '.' : 'x'; }),
              blank);
}

// The expected word of the radius-4 mask over white, transparent pixels, by
// offset from the centre.
uint32_t SmoothMaskWord(int dx, int dy) {
    const int ax = dx < 0 ? -dx : dx;
    const int ay = dy < 0 ? -dy : dy;
    if (ax > 4 || ay > 4) {
        return 0x00FFFFFFu;  // outside the bounding square: untouched
    }
    // The mask is symmetric under mirroring and swapping the axes, so lo and hi fold each offset
    // into one octant. For example, (-1, 3) and (3, 1) give the same word except in the ay == 3
    // case below.
    const int lo = ax < ay ? ax : ay;
    const int hi = ax < ay ? ay : ax;
    // Offsets on the edge of the radius-4 square are cleared to the back colour 0.
    if (hi == 4) {
        return 0;
    }
    if (hi == 3 && lo == 3) {
        return 0;
    }
    if (hi == 3 && lo == 2) {
        return 0x99404040u;  // blended twice
    }
    if (hi == 3 && lo == 1) {
        // Blended once, then given the inside alpha where the row is inside.
        return ay == 3 ? 0xFFDADADAu : 0xDBDADADAu;
    }
    return 0xFFFFFFFFu;
}

// Compares all 121 pixels of an 11x11 canvas centred at (5, 5); with radius 4 the mask stays one
// pixel inside each edge.
TEST(Canvas, SmoothCircle_Radius4_MatchesMaskTable) {
    GuardedImage image(11, 11, 0x00FFFFFFu);
    Canvas canvas(image.View(), 0, 0xFF000000u);
    canvas.SmoothCircle(5, 5, 4, true, true);
    for (int y = 0; y < 11; ++y) {
        for (int x = 0; x < 11; ++x) {
            EXPECT_EQ(image.At(x, y), SmoothMaskWord(x - 5, y - 5))
                << "offset (" << x - 5 << ", " << y - 5 << ")";
        }
    }
    EXPECT_TRUE(image.GuardsIntact());
}

TEST(Canvas, SmoothCircle_WithoutFlags_KeepsOutsideAndPaintsInside) {
    // Against the mask with both flags: what it clears stays untouched, what
    // it gives the inside alpha becomes the draw colour, rim blends agree.
    GuardedImage masked(11, 11, 0x00FFFFFFu);
    GuardedImage plain(11, 11, 0x00FFFFFFu);
    Canvas(masked.View(), 0, 0xFF000000u).SmoothCircle(5, 5, 4, true, true);
    Canvas(plain.View(), 0, 0xFF000000u).SmoothCircle(5, 5, 4, false, false);
    int cleared = 0;
    for (int y = 0; y < 11; ++y) {
        for (int x = 0; x < 11; ++x) {
            const uint32_t m = masked.At(x, y);
            const uint32_t p = plain.At(x, y);
            // Pixels are sorted by the masked result. Where the mask gives alpha 255, the plain
            // call must paint the draw colour. Where the plain call leaves the fill, the mask
            // either left it too or cleared it. Any other pixel is a rim blend, and both calls
            // must agree on it.
            if ((m >> 24) == 255) {
                EXPECT_EQ(p, 0xFF000000u) << x << "," << y;
            } else if (p == 0x00FFFFFFu) {
                EXPECT_TRUE(m == 0x00FFFFFFu || m == 0) << x << "," << y;
                cleared += m == 0 ? 1 : 0;
            } else {
                EXPECT_EQ(p, m) << x << "," << y;
            }
        }
    }
    // Requires at least one cleared pixel, so the second class above is really exercised.
    EXPECT_GT(cleared, 0);
}

TEST(Canvas, SmoothCircle_RimPastTheEdge_IsClippedAndInsideUnchanged) {
    // The same mask with its centre one pixel from the corner: what lies on
    // the canvas matches the unclipped mask.
    GuardedImage image(8, 8, 0x00FFFFFFu);
    Canvas canvas(image.View(), 0, 0xFF000000u);
    // With the centre at (1, 1), only offsets of -1 to the left and above fit on the canvas; the
    // rest of the mask reaches past the edge and must be clipped.
    canvas.SmoothCircle(1, 1, 4, true, true);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(image.At(x, y), SmoothMaskWord(x - 1, y - 1)) << "(" << x << ", " << y << ")";
        }
    }
    EXPECT_TRUE(image.GuardsIntact());
}

TEST(Canvas, Shapes_CrossingEachEdge_AreClippedToTheCanvas) {
    struct Case {
        const char* name;
        int32_t cx;
        int32_t cy;
    };
    // Centres past each edge and each corner of a 12 x 10 canvas.
    const Case cases[] = {{"left", -2, 5},   {"right", 13, 5},     {"top", 6, -2},
                          {"bottom", 6, 11}, {"top-left", -1, -1}, {"bottom-right", 12, 10}};
    // On the 52x50 canvas every shape fits whole. For example, the left case's centre moves to x =
    // 18, and even a reach of 8 past it stays at x = 10 or more. The bottom-right case reaches at
    // most x = 40 and y = 38.
    for (const Case& c : cases) {
        // The same shape on a canvas 20 pixels larger on each side, cut back.
        const auto check = [&](const char* shape, auto draw) {
            GuardedImage small(12, 10, 0);
            GuardedImage large(52, 50, 0);
            Canvas onSmall(small.View(), 0, kInk);
            Canvas onLarge(large.View(), 0, kInk);
            draw(onSmall, c.cx, c.cy);
            draw(onLarge, c.cx + 20, c.cy + 20);
            for (int y = 0; y < 10; ++y) {
                for (int x = 0; x < 12; ++x) {
                    // ASSERT_EQ returns only from this lambda, so the first mismatch ends this
                    // shape's comparison while the next shape is still checked.
                    ASSERT_EQ(small.At(x, y), large.At(x + 20, y + 20))
                        << shape << " " << c.name << " at (" << x << ", " << y << ")";
                }
            }
            EXPECT_TRUE(small.GuardsIntact()) << shape << " " << c.name;
        };
        check("FillCircle", [](Canvas& cv, int x, int y) { cv.FillCircle(x, y, 7); });
        check("FillCircleMidpoint",
              [](Canvas& cv, int x, int y) { cv.FillCircleMidpoint(x, y, 7); });
        check("DrawCircle", [](Canvas& cv, int x, int y) { cv.DrawCircle(x, y, 7, 3); });
        check("SmoothCircle", [](Canvas& cv, int x, int y) {
            // Both colours get alphas different from the 0 background, so every pixel the mask
            // writes shows up in the comparison.
            cv.backColor = 0x10000000u;
            cv.drawColor = 0xF0000000u;
            cv.SmoothCircle(x, y, 7, true, true);
        });
    }
}

TEST(Canvas, Shapes_WhollyOutside_WriteNothing) {
    const std::string blank = "....\n....\n....\n";
    const auto none = [&](auto draw) { EXPECT_EQ(Drawn(4, 3, draw), blank); };
    none([](Canvas& c) { c.FillCircle(-10, 1, 5); });
    none([](Canvas& c) { c.FillCircleMidpoint(2, 20, 5); });
    none([](Canvas& c) { c.DrawCircle(20, 20, 5, 2); });
    // A huge disc far away, and centres at the 32-bit limits.
    none([](Canvas& c) { c.FillCircle(INT32_MIN, INT32_MIN, INT32_MAX); });
    none([](Canvas& c) { c.FillCircleMidpoint(INT32_MAX, 1, 3); });
    none([](Canvas& c) { c.DrawCircle(INT32_MAX, INT32_MAX, 100, 101); });
    none([](Canvas& c) { c.SmoothCircle(INT32_MIN, 0, 1000, true, true); });
}

TEST(Canvas, ClearOutsideRect_KeepsOnlyTheRectangle) {
    struct Case {
        int32_t left, top, right, bottom;
        const char* expected;
    };
    // Right and bottom are exclusive ends: {2, 1, 4, 3} keeps columns 2 and 3 of rows 1 and 2, and
    // {5, 2, 100, 100} keeps only column 5 of rows 2 and 3.
    const Case cases[] = {
        {2, 1, 4, 3, "......\n..##..\n..##..\n......\n"},
        {0, 0, 6, 4, "######\n######\n######\n######\n"},
        // Bands starting beyond the canvas clear nothing; a rectangle past the
        // canvas keeps what lies on it.
        {-3, -3, 9, 9, "######\n######\n######\n######\n"},
        // An inverted rectangle keeps nothing.
        {4, 3, 2, 1, "......\n......\n......\n......\n"},
        {5, 2, 100, 100, "......\n......\n.....#\n.....#\n"},
    };
    for (const Case& c : cases) {
        GuardedImage image(6, 4, kInk);
        Canvas canvas(image.View(), 0, kInk);
        canvas.ClearOutsideRect(c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(Ink(image), c.expected)
            << c.left << "," << c.top << "," << c.right << "," << c.bottom;
        EXPECT_TRUE(image.GuardsIntact());
    }
}

TEST(Canvas, ClearOutsideRect_OnTenByTen_LeavesTheSixBySixBlock) {
    GuardedImage image(10, 10, kInk);
    // The back colour 0x01020304 is what fills the cleared pixels, which tells it apart from a
    // plain zeroing.
    Canvas canvas(image.View(), 0x01020304u, 0);
    canvas.ClearOutsideRect(2, 2, 8, 8);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 2 && x < 8 && y >= 2 && y < 8;
            EXPECT_EQ(image.At(x, y), inside ? kInk : 0x01020304u) << x << "," << y;
        }
    }
}

// The three off-canvas calls each miss the 2x2 canvas by one step, so only (1, 1) is set.
TEST(Canvas, SetPixel_OffCanvas_IsIgnored) {
    EXPECT_EQ(Drawn(2, 2,
                    [](Canvas& c) {
                        c.SetPixel(-1, 0);
                        c.SetPixel(2, 0);
                        c.SetPixel(0, 2);
                        c.SetPixel(1, 1);
                    }),
              "..\n.#\n");
}

}  // namespace
