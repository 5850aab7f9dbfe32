/*
 * Tests the owning ImageBits and the non-owning ImageBitsRef view: allocation and its refusals,
 * attaching and releasing, clearing, clipped rectangle copies, alpha blits, centred copies,
 * upscale buffer sizing, and the row-band form of each transfer. Most tests write into a
 * GuardedImage, whose guard words reveal any write outside the buffer. They read from numbered
 * sources whose words name their own coordinates. One table of CopyCase rows drives both
 * CopyRectFrom and AlphaBlitFrom, and ExpectCopied checks every destination pixel: inside the
 * expected block it must equal the offset source pixel, and outside it must still be kBlank.
 */
#include <GraphicUtils/ImageBits.h>
#include <GraphicUtils/ImageBitsRef.h>

#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "TestImages.h"

namespace {

using GraphicUtils::ImageBits;
using GraphicUtils::ImageBitsRef;
using GraphicUtilsTest::GuardedImage;

// Source pixel (x, y) holds 0xAA000000 | y << 8 | x, so a copied word names
// where it came from.
GuardedImage NumberedSource(int32_t width, int32_t height) {
    GuardedImage image(width, height, 0);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // x fills the low byte and y the byte above it, so the words stay distinct only while
            // both are below 256. The sources built here are at most 16 pixels on a side.
            image.At(x, y) = 0xAA000000u | static_cast<uint32_t>(y << 8 | x);
        }
    }
    return image;
}

// Destinations are filled with this before each transfer, so a pixel still holding it was not
// written; ExpectCopied requires it everywhere outside the copied block.
constexpr uint32_t kBlank = 0x55555555u;

TEST(ImageBits, Allocate_ValidSize_GivesZeroedPixels) {
    ImageBits image;
    image.width = 3;
    image.height = 2;
    // Allocate sizes the buffer from the width and height set just before, and every new word must
    // come back zero.
    image.Allocate();
    ASSERT_FALSE(image.IsEmpty());
    for (int n = 0; n < 6; ++n) {
        EXPECT_EQ(image.pixels[n], 0u);
    }
}

TEST(ImageBits, Allocate_BadSizes_LeaveAnEmptyImage) {
    struct Case {
        int32_t width;
        int32_t height;
    };
    // Zero or negative sides, and sizes whose pixel count does not fit in int32 (65536 x 65536 is
    // 2^32), must each leave no buffer and reset width and height to 0 rather than keep the
    // requested size.
    const Case cases[] = {{0, 0},  {0, 5},   {5, 0},         {-1, 4},
                          {4, -1}, {-3, -3}, {65536, 65536}, {INT32_MAX, INT32_MAX}};
    for (const Case& c : cases) {
        ImageBits image;
        image.width = c.width;
        image.height = c.height;
        image.Allocate();
        EXPECT_TRUE(image.IsEmpty()) << c.width << " x " << c.height;
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_EQ(image.width, 0);
        EXPECT_EQ(image.height, 0);
    }
}

TEST(ImageBits, Allocate_Again_ReplacesThePixels) {
    ImageBits image;
    image.width = 2;
    image.height = 2;
    image.Allocate();
    image.pixels[0] = 7;
    // Only the width changes, to 4, so the second Allocate must give a fresh zeroed 4 x 2 buffer;
    // the 7 written at index 0 must not survive.
    image.width = 4;
    image.Allocate();
    ASSERT_FALSE(image.IsEmpty());
    EXPECT_EQ(image.pixels[0], 0u);  // and the old buffer was freed (ASan would say)
}

TEST(ImageBits, Attach_OnOwningBuffer_DoesNothing) {
    uint32_t foreign[4] = {};
    ImageBits image;
    // An ImageBits owns its pixels, so attaching a foreign buffer is ignored, both directly and
    // through an ImageBitsRef reference, and the image stays empty with a null pointer.
    image.Attach(2, 2, foreign);
    EXPECT_TRUE(image.IsEmpty());
    ImageBitsRef& asView = image;
    asView.Attach(2, 2, foreign);  // through the base: still the owning slot
    EXPECT_EQ(image.pixels, nullptr);
}

TEST(ImageBits, Release_FreesAndEmpties_MoveHandsOver) {
    ImageBits first;
    first.width = 2;
    first.height = 2;
    first.Allocate();
    uint32_t* words = first.pixels;
    // The move hands the buffer pointer to second and leaves first empty. Release called through
    // the base reference then still frees it as the owner and empties second.
    ImageBits second(std::move(first));
    EXPECT_TRUE(first.IsEmpty());
    EXPECT_EQ(second.pixels, words);
    ImageBitsRef& asView = second;
    asView.Release();  // the owning slot frees
    EXPECT_TRUE(second.IsEmpty());
}

TEST(ImageBitsRef, Attach_TakesOnlyCompleteNonEmptyViews) {
    uint32_t words[6] = {};
    struct Case {
        int32_t width;
        int32_t height;
        uint32_t* pixels;
        bool taken;
    };
    // Only the first row has positive sides and a non-null pointer. Every other row must leave the
    // view exactly as the earlier 1 x 1 Attach set it, which the else branch checks by pointer and
    // width.
    const Case cases[] = {{3, 2, words, true},    {0, 2, words, false},  {3, 0, words, false},
                          {3, 2, nullptr, false}, {-3, 2, words, false}, {3, -2, words, false}};
    for (const Case& c : cases) {
        uint32_t previous[1] = {};
        ImageBitsRef view;
        view.Attach(1, 1, previous);
        view.Attach(c.width, c.height, c.pixels);
        if (c.taken) {
            EXPECT_EQ(view.pixels, c.pixels);
            EXPECT_EQ(view.width, c.width);
            EXPECT_EQ(view.height, c.height);
        } else {
            EXPECT_EQ(view.pixels, previous) << c.width << " x " << c.height;
            EXPECT_EQ(view.width, 1);
        }
    }
    ImageBitsRef view;
    view.Attach(3, 2, words);
    view.Release();
    EXPECT_TRUE(view.IsEmpty());
    EXPECT_EQ(view.width, 0);
}

TEST(ImageBitsRef, Clear_ZeroesEveryWord) {
    GuardedImage image(5, 3, kBlank);
    image.View().Clear();
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(image.At(x, y), 0u);
        }
    }
    // Clear must stay inside the image and not spill into the 64 guard words on either side.
    EXPECT_TRUE(image.GuardsIntact());
    ImageBitsRef empty;
    empty.Clear();  // no buffer, nothing to do
}

// One transfer request with its expected return value. Rows that expect nothing written carry a
// zero-sized block, so ExpectCopied then demands kBlank everywhere.
struct CopyCase {
    const char* name;
    int32_t dstW, dstH, dstX, dstY;
    int32_t srcW, srcH, srcX, srcY, w, h;
    bool result;
    // The copied block: destination origin, size, and source origin.
    int32_t toX, toY, cols, rows, fromX, fromY;
};

// Worked clips: "wide request" reads from column 2 of a 5-wide source, so 100 columns clamp to 5 -
// 2 = 3. "narrow destination" starts at column 1 of 4, so 6 columns clamp to 3. "tall request"
// clamps 100 rows to 5 - 1 = 4. "huge size" from (1, 1) of an 8 x 8 source onto 4 x 4 clamps
// INT32_MAX to min(4, 7) = 4. A source origin at the source edge, or any negative origin, returns
// false, while a destination origin at the destination edge returns true and writes nothing.
const CopyCase kCopyCases[] = {
    {"inside", 8, 8, 1, 2, 6, 6, 1, 1, 3, 2, true, 1, 2, 3, 2, 1, 1},
    {"srcX at source width", 8, 8, 0, 0, 5, 5, 5, 0, 2, 2, false, 0, 0, 0, 0, 0, 0},
    {"srcY at source height", 8, 8, 0, 0, 5, 5, 0, 5, 2, 2, false, 0, 0, 0, 0, 0, 0},
    {"negative srcX", 8, 8, 0, 0, 5, 5, -1, 0, 2, 2, false, 0, 0, 0, 0, 0, 0},
    {"negative dstX", 8, 8, -1, 0, 5, 5, 0, 0, 2, 2, false, 0, 0, 0, 0, 0, 0},
    {"negative dstY", 8, 8, 0, -1, 5, 5, 0, 0, 2, 2, false, 0, 0, 0, 0, 0, 0},
    {"wide request on 5-wide source", 8, 8, 0, 0, 5, 3, 2, 0, 100, 2, true, 0, 0, 3, 2, 2, 0},
    {"tall request clamped to source", 4, 9, 0, 0, 3, 5, 0, 1, 2, 100, true, 0, 0, 2, 4, 0, 1},
    {"narrow destination", 4, 4, 1, 0, 8, 8, 0, 0, 6, 2, true, 1, 0, 3, 2, 0, 0},
    {"short destination", 4, 3, 0, 1, 8, 8, 0, 0, 2, 6, true, 0, 1, 2, 2, 0, 0},
    {"destination past the image", 4, 4, 4, 0, 8, 8, 0, 0, 2, 2, true, 0, 0, 0, 0, 0, 0},
    {"zero size", 4, 4, 0, 0, 8, 8, 0, 0, 0, 0, true, 0, 0, 0, 0, 0, 0},
    {"huge size clamps", 4, 4, 0, 0, 8, 8, 1, 1, INT32_MAX, INT32_MAX, true, 0, 0, 4, 4, 1, 1},
};

// Pixel (x, y) inside the block must equal source (fromX + x - toX, fromY + y - toY). For
// "inside", destination (1, 2) holds source (1, 1), and destination (3, 3) holds source (3, 2).
// ASSERT stops at the first wrong pixel, so one bad case does not flood the log.
void ExpectCopied(const CopyCase& c, const GuardedImage& dst, const GuardedImage& src) {
    for (int32_t y = 0; y < c.dstH; ++y) {
        for (int32_t x = 0; x < c.dstW; ++x) {
            const bool inBlock =
                x >= c.toX && x < c.toX + c.cols && y >= c.toY && y < c.toY + c.rows;
            const uint32_t expected =
                inBlock ? src.At(c.fromX + x - c.toX, c.fromY + y - c.toY) : kBlank;
            ASSERT_EQ(dst.At(x, y), expected) << c.name << " at (" << x << ", " << y << ")";
        }
    }
}

TEST(ImageBitsRef, CopyRectFrom_Table_ClipsOrRefuses) {
    for (const CopyCase& c : kCopyCases) {
        // Each case gets a fresh source and destination, so a stray write from one case cannot
        // pass for a correct result in the next.
        GuardedImage src = NumberedSource(c.srcW, c.srcH);
        GuardedImage dst(c.dstW, c.dstH, kBlank);
        EXPECT_EQ(dst.View().CopyRectFrom(c.dstX, c.dstY, src.View(), c.srcX, c.srcY, c.w, c.h),
                  c.result)
            << c.name;
        ExpectCopied(c, dst, src);
        EXPECT_TRUE(dst.GuardsIntact()) << c.name;
    }
}

TEST(ImageBitsRef, AlphaBlitFrom_Table_WalksLikeCopyRectFrom) {
    // Opaque numbered sources are copied unchanged, so the walk is the same.
    for (const CopyCase& c : kCopyCases) {
        GuardedImage src = NumberedSource(c.srcW, c.srcH);
        for (int32_t y = 0; y < c.srcH; ++y) {
            for (int32_t x = 0; x < c.srcW; ++x) {
                // With alpha forced to 255, AlphaBlitFrom must copy each word unchanged, as the
                // alpha 255 case below shows. The same expected blocks and results from the copy
                // table therefore apply.
                src.At(x, y) |= 0xFF000000u;
            }
        }
        GuardedImage dst(c.dstW, c.dstH, kBlank);
        EXPECT_EQ(dst.View().AlphaBlitFrom(c.dstX, c.dstY, src.View(), c.srcX, c.srcY, c.w, c.h),
                  c.result)
            << c.name;
        ExpectCopied(c, dst, src);
        EXPECT_TRUE(dst.GuardsIntact()) << c.name;
    }
}

TEST(ImageBitsRef, AlphaBlitFrom_WritesPremultipliedIgnoringDestination) {
    struct Case {
        uint32_t source;
        uint32_t destination;
        uint32_t expected;
    };
    // Each colour byte becomes (c * alpha) >> 8 and the alpha byte is kept, whatever the
    // destination held. At alpha 254, 255 * 254 = 64770 and 64770 >> 8 = 253 (0xFD). At alpha 1,
    // 255 >> 8 = 0, leaving only the alpha byte.
    const Case cases[] = {
        // alpha 128 on red 255, green 128, blue 64: (c * 128) >> 8
        {0x80FF8040u, 0xFFFFFFFFu, 0x807F4020u}, {0x80FF8040u, 0x00000000u, 0x807F4020u},
        {0x00FF8040u, 0x12345678u, 0x12345678u},  // alpha 0: untouched
        {0xFFFF8040u, 0x12345678u, 0xFFFF8040u},  // alpha 255: copied
        {0x01FFFFFFu, 0x12345678u, 0x01000000u}, {0xFEFFFFFFu, 0x12345678u, 0xFEFDFDFDu},
    };
    for (const Case& c : cases) {
        GuardedImage src(1, 1, c.source);
        GuardedImage dst(1, 1, c.destination);
        ASSERT_TRUE(dst.View().AlphaBlitFrom(0, 0, src.View(), 0, 0, 1, 1));
        EXPECT_EQ(dst.At(0, 0), c.expected) << std::hex << c.source << " over " << c.destination;
    }
}

// A mostly transparent row, as a lens's frame has them: the few visible
// pixels sit at the ends and in the middle of blocks of eight and in the
// tail; every transparent one leaves the destination as it was.
TEST(ImageBitsRef, AlphaBlitFrom_SparseVisiblePixels_EachBlendedTheRestUntouched) {
    // 29 pixels make three blocks of eight plus a tail of five. So x 7 and 8 straddle the first
    // block boundary, x 20 sits inside the third block and x 27 falls in the tail.
    constexpr int32_t kWidth = 29;
    constexpr uint32_t kDestination = 0x12345678u;
    struct Visible {
        int32_t x;
        uint32_t source;
        uint32_t expected;
    };
    const Visible visible[] = {
        {7, 0xFFFF8040u, 0xFFFF8040u},
        {8, 0x80FF8040u, 0x807F4020u},
        {20, 0x01FFFFFFu, 0x01000000u},
        {27, 0xFEFFFFFFu, 0xFEFDFDFDu},
    };
    // The source background has alpha 0, so every pixel except the four visible ones must leave
    // the destination word as it was.
    GuardedImage src(kWidth, 1, 0x00FFFFFFu);
    GuardedImage dst(kWidth, 1, kDestination);
    for (const Visible& v : visible) {
        src.View().pixels[v.x] = v.source;
    }
    ASSERT_TRUE(dst.View().AlphaBlitFrom(0, 0, src.View(), 0, 0, kWidth, 1));
    for (int32_t x = 0; x < kWidth; ++x) {
        uint32_t expected = kDestination;
        for (const Visible& v : visible) {
            // Takes the expected word of the visible entry at this x, if any; the x values differ,
            // so at most one entry matches.
            expected = v.x == x ? v.expected : expected;
        }
        EXPECT_EQ(dst.At(x, 0), expected) << "x " << x;
    }
}

TEST(ImageBitsRef, CopyRectFrom_EmptyImages_AreRefused) {
    GuardedImage some(2, 2, kBlank);
    ImageBitsRef empty;
    // An empty view must be refused whether it is the destination or the source, for each
    // transfer.
    EXPECT_FALSE(empty.CopyRectFrom(0, 0, some.View(), 0, 0, 1, 1));
    EXPECT_FALSE(some.View().CopyRectFrom(0, 0, empty, 0, 0, 1, 1));
    EXPECT_FALSE(some.View().AlphaBlitFrom(0, 0, empty, 0, 0, 1, 1));
    EXPECT_FALSE(some.View().CopyCenteredFrom(0, 0, empty));
}

TEST(ImageBitsRef, CopyCenteredFrom_TakesTheInteriorOrItsCentre) {
    struct Case {
        int32_t dstSize;
        int32_t first;  // first source column and row copied
        int32_t count;  // columns and rows copied
    };
    // 16 x 16 source: its interior is columns and rows 3 ... 12. With room to
    // spare the interior lands at the destination corner.
    const Case cases[] = {{10, 3, 10}, {7, 4, 7}, {12, 3, 10}};
    for (const Case& c : cases) {
        GuardedImage src = NumberedSource(16, 16);
        GuardedImage dst(c.dstSize, c.dstSize, kBlank);
        ASSERT_TRUE(dst.View().CopyCenteredFrom(0, 0, src.View())) << c.dstSize;
        // The centred result is checked as a plain copy of a count x count block from source
        // (first, first) to the destination corner.
        const CopyCase expect{"centred", c.dstSize, c.dstSize, 0,       0,       16,
                              16,        0,         0,         0,       0,       true,
                              0,         0,         c.count,   c.count, c.first, c.first};
        ExpectCopied(expect, dst, src);
        EXPECT_TRUE(dst.GuardsIntact());
    }
}

TEST(ImageBitsRef, CopyCenteredFrom_NegativeDestination_IsRefused) {
    GuardedImage src = NumberedSource(16, 16);
    GuardedImage dst(10, 10, kBlank);
    EXPECT_FALSE(dst.View().CopyCenteredFrom(-1, 0, src.View()));
    EXPECT_FALSE(dst.View().CopyCenteredFrom(0, -1, src.View()));
    // A refused call must leave the destination untouched.
    EXPECT_EQ(dst.At(0, 0), kBlank);
}

TEST(ImageBits, AllocateUpscaleBuffers_SizesTheThreeBuffers) {
    ImageBits small;
    ImageBits work;
    ImageBits result;
    // Non-positive sizes return false and leave the buffers unallocated.
    EXPECT_FALSE(small.AllocateUpscaleBuffers(work, result, 0, 5));
    EXPECT_FALSE(small.AllocateUpscaleBuffers(work, result, 5, -1));
    EXPECT_TRUE(small.IsEmpty());
    ASSERT_TRUE(small.AllocateUpscaleBuffers(work, result, 5, 4));
    // For a 5 x 4 request the three buffers must come out 11 x 10, 16 x 14 and 16 x 14.
    EXPECT_EQ(std::make_pair(small.width, small.height), std::make_pair(11, 10));
    EXPECT_EQ(std::make_pair(work.width, work.height), std::make_pair(16, 14));
    EXPECT_EQ(std::make_pair(result.width, result.height), std::make_pair(16, 14));
    EXPECT_FALSE(small.IsEmpty() || work.IsEmpty() || result.IsEmpty());
    // Too large to allocate: still true, and the images are empty.
    EXPECT_TRUE(small.AllocateUpscaleBuffers(work, result, 60000, 60000));
    EXPECT_TRUE(small.IsEmpty());
    EXPECT_TRUE(work.IsEmpty());
    EXPECT_TRUE(result.IsEmpty());
}

// Calls over bands of destination rows that cover the image write and return
// what the whole call does, for transfers clipped on every side, shifted, or
// rejected; bands of one row, uneven bands and bands reaching past the image.
TEST(ImageBitsRef, RowBands_EverySplit_MatchTheWholeCall) {
    // A 23 x 19 source against a 17 x 16 destination, so rectangles can overrun either image.
    const std::vector<uint32_t> pixels = GraphicUtilsTest::SyntheticPixels(23, 19);
    ImageBitsRef src;
    // Attach takes a non-const pointer; this view is only passed as the source of the transfers
    // below.
    src.Attach(23, 19, const_cast<uint32_t*>(pixels.data()));
    struct Rect {
        int32_t dstX, dstY, srcX, srcY, w, h;
    };
    // The rectangles cover a full-size copy, an interior copy, and one clipped on the right and
    // bottom. They also include one starting at the source's last pixel, one whose srcX equals the
    // source width and is refused, and one clipped by the destination corner. CopyCenteredFrom
    // uses only dstX and dstY.
    const Rect rects[] = {
        {0, 0, 0, 0, 23, 19}, {2, 3, 1, 4, 10, 9}, {5, 9, 7, 2, 40, 40},
        {0, 0, 22, 18, 5, 5}, {3, 1, 23, 0, 4, 4}, {14, 14, 0, 0, 9, 9},
    };
    // Adjacent boundaries give [first, end) row ranges, from one band for the whole image down to
    // one band per row. The last split runs from -4 to 40, past both edges of the 16 rows, so
    // bands must clip to the image.
    const std::vector<std::vector<int32_t>> splits = {
        {0, 16},
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
        {0, 5, 6, 16},
        {-4, 7, 40}};
    enum class Kind { kCopy, kBlit, kCentred, kClear };
    for (Kind kind : {Kind::kCopy, Kind::kBlit, Kind::kCentred, Kind::kClear}) {
        for (const Rect& r : rects) {
            GuardedImage whole(17, 16, kBlank);
            // Clear returns nothing, so for kClear the expected result stays true and only the
            // pixels are compared.
            bool wholeResult = true;
            switch (kind) {
                case Kind::kCopy:
                    wholeResult =
                        whole.View().CopyRectFrom(r.dstX, r.dstY, src, r.srcX, r.srcY, r.w, r.h);
                    break;
                case Kind::kBlit:
                    wholeResult =
                        whole.View().AlphaBlitFrom(r.dstX, r.dstY, src, r.srcX, r.srcY, r.w, r.h);
                    break;
                case Kind::kCentred:
                    wholeResult = whole.View().CopyCenteredFrom(r.dstX, r.dstY, src);
                    break;
                case Kind::kClear:
                    whole.View().Clear();
                    break;
            }
            for (const auto& split : splits) {
                GuardedImage banded(17, 16, kBlank);
                for (size_t n = 0; n + 1 < split.size(); ++n) {
                    const int32_t first = split[n];
                    const int32_t end = split[n + 1];
                    bool result = true;
                    switch (kind) {
                        case Kind::kCopy:
                            result = banded.View().CopyRectRows(r.dstX, r.dstY, src, r.srcX, r.srcY,
                                                                r.w, r.h, first, end);
                            break;
                        case Kind::kBlit:
                            result = banded.View().AlphaBlitRows(r.dstX, r.dstY, src, r.srcX,
                                                                 r.srcY, r.w, r.h, first, end);
                            break;
                        case Kind::kCentred:
                            result =
                                banded.View().CopyCenteredRows(r.dstX, r.dstY, src, first, end);
                            break;
                        case Kind::kClear:
                            banded.View().ClearRows(first, end);
                            break;
                    }
                    // Every band, including one holding no rows of the transfer, must return what
                    // the whole call returned, such as false for the refused rectangle.
                    EXPECT_EQ(result, wholeResult);
                }
                EXPECT_TRUE(banded.GuardsIntact());
                for (int32_t y = 0; y < 16; ++y) {
                    for (int32_t x = 0; x < 17; ++x) {
                        // ASSERT stops at the first differing pixel, since one wrong band would
                        // otherwise report many.
                        ASSERT_EQ(banded.At(x, y), whole.At(x, y))
                            << "kind " << static_cast<int>(kind) << ", rect " << r.dstX << ","
                            << r.dstY << " from " << r.srcX << "," << r.srcY << ", split of "
                            << split.size() - 1 << " bands, pixel " << x << "," << y;
                    }
                }
            }
        }
    }
}

}  // namespace
