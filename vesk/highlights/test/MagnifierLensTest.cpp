#include <Highlights/MagnifierLens.h>

#include <GraphicUtils/ImageBits.h>
#include <GraphicUtils/PixelFill.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace Highlights {
namespace {

using GraphicUtils::ImageBits;

constexpr uint32_t kColorRef = 0x00332211;       // red 0x11, green 0x22, blue 0x33
constexpr uint32_t kColorWord = 0x00112233;      // the same colour as a pixel word
constexpr uint32_t kOtherColorRef = 0x000000FF;  // red

ImageBits Image(int32_t width, int32_t height) {
    ImageBits image;
    image.width = width;
    image.height = height;
    image.Allocate();
    return image;
}

uint32_t At(const GraphicUtils::ImageBitsRef& image, int x, int y) {
    return image.pixels[static_cast<size_t>(y) * image.width + x];
}

uint32_t Alpha(uint32_t word) {
    return word >> 24;
}

// A lens built the way the plane builds it: diameter from the monitor, the
// geometry step, buffers, frame.
struct BuiltLens {
    MagnifierLens lens;
    ImageBits bitmap;

    BuiltLens(int monitorWidth, int monitorHeight, double size, bool round, uint32_t colorRef) {
        lens.SetDiameter(LensDiameterFor(monitorWidth, monitorHeight, size));
        lens.ApplyGeometry();
        if (lens.WorkSize() > 0 && lens.AllocateBuffers()) {
            bitmap = Image(lens.Diameter(), lens.Diameter());
            lens.DrawFrame(kLensRingWidth, round, colorRef, std::min(monitorWidth, monitorHeight));
        }
    }
};

TEST(MagnifierLensTest, HighlightColorWord_ColorRef_SwapsRedAndBlue) {
    EXPECT_EQ(HighlightColorWord(0x00FF0000u, 255), 0xFF0000FFu);
    EXPECT_EQ(HighlightColorWord(0x000000FFu, 0), 0x00FF0000u);
    EXPECT_EQ(HighlightColorWord(0xAB332211u, 0x180), 0x80112233u);
}

TEST(MagnifierLensTest, Geometry_TableOfSizes_GivesOddLensAroundTwiceTheSource) {
    struct Case {
        int width, height;
        double size;
        int mode;
        int diameterBefore, diameter, workSize, radius;
    };
    const Case cases[] = {
        {1920, 1080, 10, kLensModeUpscale2x, 108, 109, 57, 54},
        {1920, 1080, 2, kLensModeUpscale2x, 21, 21, 13, 10},
        {1920, 1080, 0, kLensModeUpscale2x, 0, 1, 0, 0},
        {1080, 1920, 10, kLensModeUpscale2x, 108, 109, 57, 54},  // the smaller side counts
        {1920, 1080, 10, kLensModeBilinear, 108, 109, 54, 54},
        {300, 300, 1, kLensModeUpscale2x, 3, 3, 4, 1},
    };
    for (const Case& c : cases) {
        MagnifierLens lens;
        lens.SetMode(c.mode);
        const int before = LensDiameterFor(c.width, c.height, c.size);
        EXPECT_EQ(before, c.diameterBefore) << c.size;
        lens.SetDiameter(before);
        lens.ApplyGeometry();
        EXPECT_EQ(lens.Diameter(), c.diameter) << c.size;
        EXPECT_EQ(lens.WorkSize(), c.workSize) << c.size;
        EXPECT_EQ(lens.LensCenter(), c.radius) << c.size;
        EXPECT_EQ(lens.OuterRadius(), c.radius) << c.size;
    }
}

TEST(MagnifierLensTest, LensDiameterFor_UnusableSizes_AreZeroOrCapped) {
    EXPECT_EQ(LensDiameterFor(1920, 1080, -5), 0);
    EXPECT_EQ(LensDiameterFor(1920, 1080, 0.05), 0);
    EXPECT_GT(LensDiameterFor(1920, 1080, 1e300), 0);  // no overflow into negatives
}

TEST(MagnifierLensTest, SetMode_OutOfRange_BecomesTheUpscale) {
    MagnifierLens lens;
    lens.SetMode(7);
    EXPECT_EQ(lens.Mode(), kLensModeUpscale2x);
    lens.SetMode(0);
    EXPECT_EQ(lens.Mode(), kLensModeNone);
}

TEST(MagnifierLensTest, RingFrame_Size10_BlackOutsideColourInsideClearCentre) {
    BuiltLens built(1920, 1080, 10, true, kColorRef);
    const MagnifierLens& lens = built.lens;
    const auto& mask = lens.FrameMask();
    ASSERT_EQ(mask.width, 109);
    const int c = 54;
    for (int r = 0; r <= 54; ++r) {
        uint32_t expected = 0;  // transparent centre
        if (r >= 51) {
            expected = 0xFF000000u;
        } else if (r >= 47) {
            expected = 0xFF000000u | kColorWord;
        }
        EXPECT_EQ(At(mask, c + r, c), expected) << "right, radius " << r;
        EXPECT_EQ(At(mask, c, c - r), expected) << "up, radius " << r;
    }
    // The circular cut runs under the black ring.
    EXPECT_EQ(lens.MaskRadius(), 48);
    EXPECT_EQ((lens.OuterRadius() + lens.MaskRadius()) >> 1, 51);
}

TEST(MagnifierLensTest, Dot_Size10_RingsRiseBySixToOpaqueWithWhiteCentre) {
    BuiltLens built(1920, 1080, 10, false, kColorRef);
    const auto& mask = built.lens.FrameMask();
    const int c = 54;
    // Ring n is two pixels thick; the pixel at c + k shows ring k - 1, the
    // outermost ring (alpha 0) reaches c + 55.
    EXPECT_EQ(At(mask, c + 55, c), kColorWord);
    EXPECT_EQ(At(mask, c + 54, c), 6u << 24 | kColorWord);
    EXPECT_EQ(At(mask, c + 53, c), 12u << 24 | kColorWord);
    // After 43 rings of step 6 the alpha is 255.
    EXPECT_EQ(At(mask, c + 13, c), 252u << 24 | kColorWord);
    EXPECT_EQ(At(mask, c + 12, c), 255u << 24 | kColorWord);
    EXPECT_EQ(At(mask, c + 3, c), 255u << 24 | kColorWord);
    // Centre disc of radius 2 in white (108 >= 0.04 * 1080).
    for (int k = -2; k <= 2; ++k) {
        EXPECT_EQ(At(mask, c + k, c), 0xFFFFFFFFu) << k;
        EXPECT_EQ(At(mask, c, c + k), 0xFFFFFFFFu) << k;
    }
    EXPECT_EQ(At(mask, 0, 0), 0u);
}

TEST(MagnifierLensTest, Dot_Size2_StepOf33AndCentreInTheColour) {
    BuiltLens built(1920, 1080, 2, false, kColorRef);
    const auto& mask = built.lens.FrameMask();
    ASSERT_EQ(mask.width, 21);
    const int c = 10;
    EXPECT_EQ(At(mask, c + 11, c), kColorWord);
    EXPECT_EQ(At(mask, c + 10, c), 33u << 24 | kColorWord);
    EXPECT_EQ(At(mask, c + 9, c), 66u << 24 | kColorWord);
    EXPECT_EQ(At(mask, c + 2, c), 0xFF000000u | kColorWord);  // 20 < 43.2: not white
}

TEST(MagnifierLensTest, Dot_LargeOnSmallMonitor_UsesTheSteeperStep) {
    // Radius 40 on a 400-pixel monitor is above 400 / 16: step trunc(153 / 20).
    BuiltLens built(400, 400, 20, false, kColorRef);
    const auto& mask = built.lens.FrameMask();
    ASSERT_EQ(built.lens.OuterRadius(), 40);
    EXPECT_EQ(At(mask, 40 + 40, 40), 7u << 24 | kColorWord);
}

TEST(MagnifierLensTest, Dot_RadiusOne_DrawsCentreWithoutFailing) {
    BuiltLens built(300, 300, 1, false, kColorRef);
    const auto& mask = built.lens.FrameMask();
    ASSERT_EQ(mask.width, 3);
    EXPECT_EQ(At(mask, 1, 1), 0xFF000000u | kColorWord);
}

// A capture whose pixels tell where they are: screen column in the low 12
// bits, screen row above, opaque. Rows are stored bottom-up.
ImageBits Capture(int left, int top, int width, int height) {
    ImageBits capture = Image(width, height);
    for (int r = 0; r < height; ++r) {
        const int screenY = top + height - 1 - r;
        for (int x = 0; x < width; ++x) {
            capture.pixels[static_cast<size_t>(r) * width + x] =
                0xFF000000u | static_cast<uint32_t>(screenY) << 12 |
                static_cast<uint32_t>(left + x);
        }
    }
    return capture;
}

uint32_t ScreenPixel(int x, int y) {
    return 0xFF000000u | static_cast<uint32_t>(y) << 12 | static_cast<uint32_t>(x);
}

// A lens of the given diameter before the geometry step, built with the ring
// frame, and the lens bitmap pixel that shows screen point (x, y) when the
// lens is centred on centre (the bitmap's rows run bottom-up).
struct Point {
    int x, y;
};
struct Rect {
    int left, top, right, bottom;
};

struct LensOfDiameter {
    MagnifierLens lens;
    ImageBits bitmap;

    explicit LensOfDiameter(int diameter) {
        lens.SetDiameter(diameter);
        lens.ApplyGeometry();
        if (lens.AllocateBuffers()) {
            bitmap = Image(lens.Diameter(), lens.Diameter());
            lens.DrawFrame(kLensRingWidth, true, kColorRef, 0);
        }
    }
    uint32_t Shows(Point centre, int x, int y) const {
        const int c = lens.LensCenter();
        return At(bitmap, x - centre.x + c, c - (y - centre.y));
    }
};

TEST(MagnifierLensTest, LensDiameterFor_HugeSize_ClampedWhereTheLensStillShowsTheWholeMonitor) {
    // Size 4280 (request wParam 428000) on a 1920 x 1080 monitor would be a
    // lens of 46224 pixels.
    EXPECT_EQ(LensDiameterLimit(1920, 1080), 4424);
    EXPECT_EQ(LensDiameterFor(1920, 1080, 4280), 4424);
    EXPECT_EQ(LensDiameterFor(1080, 1920, 1e300), 4424);
    EXPECT_EQ(LensDiameterFor(1920, 1080, 400), 4320) << "below the limit nothing changes";

    // A 40 x 24 monitor at (16, 16) inside a captured desktop of 72 x 56:
    // wherever on the monitor the centre lies, the clamped lens shows every
    // monitor pixel as a lens of twice its size does. (At the capture's own
    // right or top edge the two can differ: the copy drops the capture's last
    // column or row only when the source square does not also hang over the
    // opposite edge.)
    constexpr Rect kMonitor{16, 16, 56, 40};
    const ImageBits capture = Capture(0, 0, 72, 56);
    LensOfDiameter clamped(LensDiameterFor(40, 24, 1e6));
    LensOfDiameter larger(2 * LensDiameterLimit(40, 24));
    ASSERT_FALSE(clamped.bitmap.IsEmpty());
    ASSERT_FALSE(larger.bitmap.IsEmpty());
    ASSERT_LT(clamped.lens.Diameter(), larger.lens.Diameter());
    const Point centres[] = {{kMonitor.left, kMonitor.top},
                             {kMonitor.right - 1, kMonitor.bottom - 1},
                             {kMonitor.right - 1, kMonitor.top},
                             {kMonitor.left, kMonitor.bottom - 1},
                             {30, 25}};
    for (const Point centre : centres) {
        clamped.lens.Render(capture, 0, 56, centre.x, centre.y, true, clamped.bitmap);
        larger.lens.Render(capture, 0, 56, centre.x, centre.y, true, larger.bitmap);
        int differing = 0;
        for (int y = kMonitor.top; y < kMonitor.bottom; ++y) {
            for (int x = kMonitor.left; x < kMonitor.right; ++x) {
                differing += clamped.Shows(centre, x, y) != larger.Shows(centre, x, y);
            }
        }
        EXPECT_EQ(differing, 0) << "centre " << centre.x << ", " << centre.y;
        // The pixel farthest from the centre shows the picture, not the frame.
        const int farX = centre.x == kMonitor.left ? kMonitor.right - 1 : kMonitor.left;
        const int farY = centre.y == kMonitor.top ? kMonitor.bottom - 1 : kMonitor.top;
        EXPECT_EQ(clamped.Shows(centre, farX, farY), larger.Shows(centre, farX, farY));
        EXPECT_EQ(Alpha(clamped.Shows(centre, farX, farY)), 255u);
        EXPECT_NE(clamped.Shows(centre, farX, farY), 0xFF000000u | kColorWord);
    }
}

TEST(MagnifierLensTest, Render_InsideTheCapture_TakesTheSquareAroundTheCentre) {
    BuiltLens built(1920, 1080, 10, true, kColorRef);
    const ImageBits capture = Capture(100, 50, 400, 300);
    built.lens.Render(capture, 100, 350, 300, 200, true, built.bitmap);
    const auto& work = built.lens.WorkImage();
    ASSERT_EQ(work.width, 57);
    // Row 0 of the square is its bottom row on screen (rows run bottom-up).
    EXPECT_EQ(At(work, 0, 0), ScreenPixel(300 - 28, 200 + 27));
    EXPECT_EQ(At(work, 56, 56), ScreenPixel(300 + 28, 200 - 29));
    EXPECT_EQ(At(work, 28, 28), ScreenPixel(300, 199));
}

TEST(MagnifierLensTest, Render_OverTheRightEdge_StopsAtTheNextToLastColumn) {
    BuiltLens built(1920, 1080, 10, true, kColorRef);
    const ImageBits capture = Capture(0, 0, 200, 200);
    // The square reaches columns 170 ... 226 of a 200-wide capture.
    built.lens.Render(capture, 0, 200, 198, 100, true, built.bitmap);
    const auto& work = built.lens.WorkImage();
    EXPECT_EQ(At(work, 0, 10), ScreenPixel(170, 127 - 10));
    EXPECT_EQ(At(work, 28, 10), ScreenPixel(198, 127 - 10));
    // Column 199, the capture's last, and everything beyond stay black.
    for (int x = 199 - 170; x < 57; ++x) {
        EXPECT_EQ(At(work, x, 10), 0xFF000000u) << x;
    }
}

TEST(MagnifierLensTest, Render_OverTheLeftAndBottomEdges_ShiftsTheCopyAndFillsBlack) {
    BuiltLens built(1920, 1080, 10, true, kColorRef);
    const ImageBits capture = Capture(0, 0, 200, 200);
    // Centre (10, 190): 18 columns left of the capture and 18 rows below its
    // bottom (the first rows of the bottom-up square).
    built.lens.Render(capture, 0, 200, 10, 190, true, built.bitmap);
    const auto& work = built.lens.WorkImage();
    EXPECT_EQ(At(work, 17, 30), 0xFF000000u);
    EXPECT_EQ(At(work, 30, 17), 0xFF000000u);
    EXPECT_EQ(At(work, 18, 18), ScreenPixel(0, 199));
    EXPECT_EQ(At(work, 56, 56), ScreenPixel(38, 161));
}

TEST(MagnifierLensTest, Render_UniformCapture_EnlargedPictureInsideTheFrame) {
    BuiltLens built(1920, 1080, 10, true, kColorRef);
    ImageBits capture = Image(400, 400);
    GraphicUtils::FillPixels(capture.pixels, 400, 400, 0x646464, 255);
    auto& lens = built.bitmap;
    GraphicUtils::FillPixels(lens.pixels, lens.width, lens.height, 0xABCDEF, 0x7F);  // stale
    built.lens.Render(capture, 0, 400, 200, 200, true, lens);
    const int c = 54;
    // Picture: opaque, near the captured grey of 100 (the upscale gives 100,
    // 106 and 109 inside a uniform area).
    for (int dx : {0, 1, 10, 25, 40}) {
        const uint32_t p = At(lens, c + dx, c);
        EXPECT_EQ(Alpha(p), 255u) << dx;
        EXPECT_GE(p & 0xFF, 100u) << dx;
        EXPECT_LE(p & 0xFF, 109u) << dx;
        EXPECT_EQ(p & 0xFF, (p >> 16) & 0xFF) << dx;
    }
    EXPECT_EQ(At(lens, c + 48, c), 0xFF000000u | kColorWord);
    EXPECT_EQ(At(lens, c + 53, c), 0xFF000000u);
    // Outside the circle nothing is left of the stale bitmap.
    EXPECT_EQ(At(lens, 0, 0), 0u);
    EXPECT_EQ(At(lens, 108, 108), 0u);
    EXPECT_EQ(At(lens, 4, 4), 0u);
}

TEST(MagnifierLensTest, Render_PointerDot_ShowsOnlyTheDot) {
    BuiltLens built(1920, 1080, 10, false, kColorRef);
    ImageBits capture = Image(400, 400);
    GraphicUtils::FillPixels(capture.pixels, 400, 400, 0x646464, 255);
    auto& lens = built.bitmap;
    built.lens.Render(capture, 0, 400, 200, 200, false, lens);
    const int c = 54;
    EXPECT_EQ(At(lens, c, c), 0xFFFFFFFFu);
    EXPECT_EQ(At(lens, c + 12, c), 0xFF000000u | kColorWord);
    // Alpha 12 premultiplied: each byte (b * 12) >> 8.
    const uint32_t premultiplied =
        (0x11u * 12 >> 8) << 16 | (0x22u * 12 >> 8) << 8 | (0x33u * 12 >> 8);
    EXPECT_EQ(At(lens, c + 53, c), 12u << 24 | premultiplied);
    EXPECT_EQ(At(lens, c + 55, c), 0u);
    EXPECT_EQ(At(lens, 0, 0), 0u);
}

TEST(MagnifierLensTest, DrawFrame_NewColour_ReplacesTheRing) {
    BuiltLens built(1920, 1080, 10, true, kColorRef);
    built.lens.DrawFrame(kLensRingWidth, true, kOtherColorRef, 1080);
    EXPECT_EQ(At(built.lens.FrameMask(), 54 + 48, 54), 0xFFFF0000u);
}

TEST(MagnifierLensTest, Render_EmptyCapture_ShowsBlackInsideTheFrame) {
    BuiltLens built(1920, 1080, 10, true, kColorRef);
    const ImageBits capture;  // the capture bitmap could not be made
    built.lens.Render(capture, 0, 1080, 500, 500, true, built.bitmap);
    const uint32_t centre = At(built.bitmap, 54, 54);
    EXPECT_EQ(Alpha(centre), 255u);
    EXPECT_EQ(centre & 0xFFFFFF, 0u);
}

TEST(MagnifierLensTest, SizeZero_BuildsNothing) {
    MagnifierLens lens;
    lens.SetDiameter(LensDiameterFor(1920, 1080, 0));
    lens.ApplyGeometry();
    EXPECT_EQ(lens.WorkSize(), 0);
    ImageBits bitmap;
    EXPECT_FALSE(lens.IsReady(bitmap));
    // Rendering without buffers leaves the bitmap alone.
    ImageBits one = Image(1, 1);
    one.pixels[0] = 0x12345678u;
    lens.Render(ImageBits(), 0, 0, 0, 0, true, one);
    EXPECT_EQ(one.pixels[0], 0x12345678u);
}

// A capture with edges, gradients, flat areas and noise in every byte
// (alpha included: a screen copy's alpha bytes are whatever the driver left).
ImageBits BusyCapture(int width, int height) {
    ImageBits capture = Image(width, height);
    uint32_t state = 5;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state = state * 1103515245u + 12345u;
            uint32_t pixel;
            if (x < width / 3 && y < height / 2) {
                pixel = 0xFF808080u;
            } else if (x > 2 * width / 3) {
                pixel = state;
            } else {
                const uint32_t blue = ((x / 8 + y / 8) % 2) != 0 ? 220u : 30u;
                const uint32_t green = static_cast<uint32_t>(3 * x + y) & 0xFFu;
                pixel = (state & 0xFF000000u) | ((state >> 8) & 0x3Fu) << 16 | green << 8 | blue;
            }
            capture.pixels[static_cast<size_t>(y) * width + x] = pixel;
        }
    }
    return capture;
}

// Frame by frame, the lens with the fast upscale and the banded composition
// (split over threads, wide vectors where the processor has them) gives every
// pixel of the lens drawn the plain way (the reference path, which shares
// none of the banded routines), over moves that reach the capture's edges
// and corners, hang over them and leave the capture altogether; for the
// magnifier and for the pointer dot.
TEST(MagnifierLensTest, Render_FastUpscale_MatchesTheReferenceFrameByFrame) {
    const int left = 100;
    const int top = 50;
    const int width = 400;
    const int height = 260;
    const ImageBits capture = BusyCapture(width, height);
    const int right = left + width - 1;
    const int bottom = top + height - 1;
    // Sizes 10, 40 and 50 on a 1080-pixel monitor: work squares 57, 219 and
    // 273, the last taller than the capture. The larger two are framed in
    // bands of rows on the three threads, the largest upscaled in bands too.
    for (const auto& [size, round] :
         {std::pair{10.0, true}, {40.0, true}, {50.0, true}, {10.0, false}, {50.0, false}}) {
        BuiltLens fast(1920, 1080, size, round, kColorRef);
        BuiltLens reference(1920, 1080, size, round, kColorRef);
        ASSERT_FALSE(fast.bitmap.IsEmpty()) << size;
        fast.lens.SetUpscaleThreads(3);
        reference.lens.UseReferenceUpscale(true);
        const int half = fast.lens.WorkSize() / 2;
        std::vector<std::pair<int, int>> moves = {
            {left + width / 2, top + height / 2},
            {left, top},
            {right, top},
            {right, bottom},
            {left, bottom},
            {left + half, top + half},
            {right - half, bottom - half},
            {left - half - 1, top + height / 2},
            {right + half + 1, top + height / 2},
            {left + width / 2, bottom + half + 1},
            {left - 3 * width, top - 3 * height},
        };
        // Pixel by pixel across the right and bottom edges, where a square
        // that hangs over stops one column or row short of the capture.
        for (int step = -1; step <= 1; ++step) {
            moves.emplace_back(right - half + step, top + height / 3);
            moves.emplace_back(left + width / 3, bottom - half + step);
            moves.emplace_back(left + half + step, top + half + step);
        }
        for (const auto& [x, y] : moves) {
            fast.lens.Render(capture, left, top + height, x, y, round, fast.bitmap);
            reference.lens.Render(capture, left, top + height, x, y, round, reference.bitmap);
            const size_t count = static_cast<size_t>(fast.bitmap.width) * fast.bitmap.height;
            size_t differing = 0;
            for (size_t n = 0; n < count; ++n) {
                differing += fast.bitmap.pixels[n] != reference.bitmap.pixels[n];
            }
            EXPECT_EQ(differing, 0u)
                << "size " << size << (round ? " lens" : " dot") << ", centre " << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace Highlights
