// Single-precision arithmetic here runs in exactly the order written, and the
// file is built without contraction into fused multiply-adds, so that every
// platform draws the same outlines.
#include <GraphicUtils/Canvas.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace GraphicUtils {

namespace {

// The top byte of a pixel word is its alpha: the alpha writers below replace only this byte and
// keep the other 24 bits, and SmoothCircle reads alphas from it.
constexpr uint32_t kAlphaMask = 0xFF000000u;

// Half the diagonal of a square of side r: the octant walks switch from rows
// to columns there. The constant is the float nearest the square root of 2.
int64_t HalfDiagonal(int32_t r) noexcept {
    // The product is truncated toward zero; for r = 10 it is 10 * 1.4142135 * 0.5 ≈ 7.07, so 7.
    return static_cast<int64_t>(static_cast<float>(r) * 1.4142135f * 0.5f);
}

// Rounds down, also for negative numerators.
int32_t FloorDiv256(int32_t v) noexcept {
    // For -300 this gives -((300 + 255) / 256) = -2, the floor of -1.17, where plain division
    // would give -1; -256 gives exactly -1.
    return v >= 0 ? v / 256 : -((-v + 255) / 256);
}

}  // namespace

void Canvas::SetPixel(int32_t x, int32_t y) noexcept {
    // Widens to 64 bits so that the bounds check in SetPixel64 serves both.
    SetPixel64(x, y);
}

void Canvas::SetPixel64(int64_t x, int64_t y) noexcept {
    // Pixels outside the canvas are dropped without notice, so callers may pass any coordinates.
    if (IsUsable() && x >= 0 && x < width && y >= 0 && y < height) {
        *At(x, y) = drawColor;
    }
}

// Fills the inclusive span a ... b of row y with color after clamping it to the canvas. With width
// 10, a = -5 and b = 3 fill columns 0 ... 3, and a span that clamps to a > b writes nothing.
void Canvas::FillRow(int64_t y, int64_t a, int64_t b, uint32_t color) noexcept {
    if (!IsUsable() || y < 0 || y >= height) {
        return;
    }
    a = std::max<int64_t>(a, 0);
    b = std::min<int64_t>(b, width - 1);
    if (a <= b) {
        std::fill_n(At(a, y), static_cast<size_t>(b - a + 1), color);
    }
}

// Works as FillRow does, but down column x: the inclusive span a ... b is clamped to the height
// and is empty when a > b.
void Canvas::FillColumn(int64_t x, int64_t a, int64_t b, uint32_t color) noexcept {
    if (!IsUsable() || x < 0 || x >= width) {
        return;
    }
    a = std::max<int64_t>(a, 0);
    b = std::min<int64_t>(b, height - 1);
    for (int64_t y = a; y <= b; ++y) {
        *At(x, y) = color;
    }
}

// alpha must already sit in the top byte, as drawColor & kAlphaMask does; the colour bytes of each
// pixel in the clamped span are kept.
void Canvas::SetAlphaRow(int64_t y, int64_t a, int64_t b, uint32_t alpha) noexcept {
    if (!IsUsable() || y < 0 || y >= height) {
        return;
    }
    a = std::max<int64_t>(a, 0);
    b = std::min<int64_t>(b, width - 1);
    uint32_t* p = At(0, y);
    for (int64_t x = a; x <= b; ++x) {
        p[x] = (p[x] & ~kAlphaMask) | alpha;
    }
}

void Canvas::SetAlphaColumn(int64_t x, int64_t a, int64_t b, uint32_t alpha) noexcept {
    if (!IsUsable() || x < 0 || x >= width) {
        return;
    }
    a = std::max<int64_t>(a, 0);
    b = std::min<int64_t>(b, height - 1);
    for (int64_t y = a; y <= b; ++y) {
        uint32_t* p = At(x, y);
        *p = (*p & ~kAlphaMask) | alpha;
    }
}

void Canvas::BlendRim(int64_t x, int64_t y, uint32_t rimAlpha) noexcept {
    // Rim pixels off the canvas are skipped like every other write.
    if (!IsUsable() || x < 0 || x >= width || y < 0 || y >= height) {
        return;
    }
    uint32_t* p = At(x, y);
    const int32_t a = static_cast<int32_t>(rimAlpha);
    uint32_t word = rimAlpha << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t c = static_cast<int32_t>((*p >> shift) & 0xFFu);
        const int32_t b = static_cast<int32_t>((backColor >> shift) & 0xFFu);
        // Each low byte becomes floor((c * a - b * (255 - a)) / 256), clamped to 0 ... 255. With c
        // = 200, a = 128 and b = 0 that is 25600 / 256 = 100; with b = 255 it is floor(-6785 /
        // 256) = -27, clamped to 0.
        const int32_t v = std::clamp(FloorDiv256(c * a - b * (255 - a)), 0, 255);
        word |= static_cast<uint32_t>(v) << shift;
    }
    *p = word;
}

// Midpoint walk over one octant. Each step fills rows y0 ± y across ±x and rows y0 ± x across ±y,
// so the mirrored octants cover the disc, and a row filled twice gets the same colour. For r = 2
// the result is row y0 and rows y0 ± 1 spanning ±2, and rows y0 ± 2 spanning ±1.
void Canvas::FillCircleMidpoint(int32_t cx, int32_t cy, int32_t r) noexcept {
    if (r < 0 || !IsUsable() || OffCanvas(cx, cy, r)) {
        return;
    }
    // Coordinates in 64 bits: a centre near the 32-bit limits must not wrap.
    const int64_t x0 = cx;
    const int64_t y0 = cy;
    int64_t x = r;
    int64_t y = 0;
    int64_t d = 1 - static_cast<int64_t>(r);
    while (x >= y) {
        FillRow(y0 + y, x0 - x, x0 + x, drawColor);
        FillRow(y0 + x, x0 - y, x0 + y, drawColor);
        FillRow(y0 - y, x0 - x, x0 + x, drawColor);
        FillRow(y0 - x, x0 - y, x0 + y, drawColor);
        if (d < 0) {
            d = d + 2 * y + 3;
        } else {
            // 6 rather than the textbook 5: the outline is kept this way.
            d = d + 2 * (y - x) + 6;
            x = x - 1;
        }
        y = y + 1;
    }
}

// Walks columns i = 0, 1, ... while x, the height of the rim above column i, drops by at most one
// per step: it steps down once i² + x² exceeds r², tested as r2 - i² < x². Rows y0 ± i are filled
// between the side rim pixels, and columns x0 ± i from the band edge ±e out to the rim.
void Canvas::FillCircle(int32_t cx, int32_t cy, int32_t r) noexcept {
    if (r < 0 || !IsUsable() || OffCanvas(cx, cy, r)) {
        return;
    }
    const int64_t x0 = cx;
    const int64_t y0 = cy;
    // Example r = 3: e = 2. At i = 0 x stays 3; at i = 1, 9 - 1 < 9, so x = 2; at i = 2 x stays 2
    // because 9 - 4 is not below 4; the loop ends at i = 3.
    const int64_t e = HalfDiagonal(r);
    const int64_t top = y0 - e;
    const int64_t bottom = y0 + e;
    const int64_t r2 = static_cast<int64_t>(r) * r;
    int64_t x = r;
    int64_t q = r2;
    for (int64_t i = 0; i <= x; ++i) {
        if (r2 - i * i < q) {
            x = x - 1;
            q = x * x;
        }
        SetPixel64(x0 - i, y0 + x);
        SetPixel64(x0 + i, y0 + x);
        // Where y0 + x - 1 is below bottom, the column span is empty and the row fills alone cover
        // those pixels.
        FillColumn(x0 - i, bottom, y0 + x - 1, drawColor);
        FillColumn(x0 + i, bottom, y0 + x - 1, drawColor);
        SetPixel64(x0 - x, y0 + i);
        SetPixel64(x0 + x, y0 + i);
        FillRow(y0 + i, x0 - x + 1, x0 + x - 1, drawColor);
        SetPixel64(x0 - i, y0 - x);
        SetPixel64(x0 + i, y0 - x);
        FillColumn(x0 - i, y0 - x + 1, top, drawColor);
        FillColumn(x0 + i, y0 - x + 1, top, drawColor);
        SetPixel64(x0 - x, y0 - i);
        SetPixel64(x0 + x, y0 - i);
        FillRow(y0 - i, x0 - x + 1, x0 + x - 1, drawColor);
    }
}

// Draws thickness concentric outlines of radius r, r - 1, ..., stopping before radius 0; a
// thickness of 0 or less draws nothing.
void Canvas::DrawCircle(int32_t cx, int32_t cy, int32_t r, int32_t thickness) noexcept {
    // Each outline reaches one pixel beyond its radius.
    if (!IsUsable() || OffCanvas(cx, cy, static_cast<int64_t>(r) + 1)) {
        return;
    }
    const int64_t x0 = cx;
    const int64_t y0 = cy;
    for (int64_t k = 0; k < thickness; ++k) {
        const int64_t q = r - k;
        // An outline of radius 0 would divide 0 by 0; it sets no pixel.
        if (q <= 0) {
            break;
        }
        const float qf = static_cast<float>(q);
        const float q2 = static_cast<float>(q * q);
        // Each column u gets the height h = trunc(q * sqrt(1 - u² / q²)) and two pixels, h and h +
        // 1, below the centre, mirrored through the centre above. At u = 0, h = q, so pixel y0 + q
        // + 1 is set; at u = ±q, h = 0.
        for (int64_t u = -q; u <= q; ++u) {
            const int64_t h =
                static_cast<int64_t>(qf * std::sqrt(1.0f - static_cast<float>(u * u) / q2));
            SetPixel64(x0 + u, y0 + h);
            SetPixel64(x0 + u, y0 + h + 1);
            SetPixel64(x0 - u, y0 - h);
            SetPixel64(x0 - u, y0 - h - 1);
        }
        // A second walk runs along rows l within ±e for the side arcs, where the outline is steep.
        // s is about the square root of 2: for q = 10, sqrt(200) / 10 gives e = trunc(10 /
        // 1.4142135) = 7.
        const float s = static_cast<float>(std::sqrt(static_cast<double>(2 * q * q))) / qf;
        const int64_t e = static_cast<int64_t>(qf / s);
        for (int64_t l = -e; l <= e; ++l) {
            const int64_t w =
                static_cast<int64_t>(qf * std::sqrt(1.0f - static_cast<float>(l * l) / q2));
            SetPixel64(x0 + w, y0 + l);
            SetPixel64(x0 + w + 1, y0 + l);
            SetPixel64(x0 - w, y0 - l);
            SetPixel64(x0 - w - 1, y0 - l);
        }
    }
}

// Draws the disc with blended rim pixels. clearOutside paints backColor between the rim and the
// bounding square, and keepInside replaces only the alpha of interior pixels instead of filling
// them with drawColor. The walk follows FillCircle, with lo and hi the squared radii x² and (x +
// 1)².
void Canvas::SmoothCircle(int32_t cx, int32_t cy, int32_t r, bool clearOutside,
                          bool keepInside) noexcept {
    if (r < 0 || !IsUsable() || OffCanvas(cx, cy, r)) {
        return;
    }
    const int64_t x0 = cx;
    const int64_t y0 = cy;
    const int64_t e = HalfDiagonal(r);
    const int64_t top = y0 - e;
    const int64_t bottom = y0 + e;
    const int64_t r64 = r;
    const uint32_t backAlpha = backColor >> 24;
    const uint32_t drawAlpha = drawColor >> 24;
    // spread is the absolute difference of the two alphas. The rim alpha moves from drawAlpha
    // toward backAlpha as a rises.
    const int64_t spread = backAlpha < drawAlpha ? drawAlpha - backAlpha : backAlpha - drawAlpha;
    const uint32_t insideAlpha = drawColor & kAlphaMask;

    const auto clearRow = [&](int64_t y, int64_t a, int64_t b) {
        if (clearOutside) {
            FillRow(y, a, b, backColor);
        }
    };
    const auto insideRow = [&](int64_t y, int64_t a, int64_t b) {
        if (keepInside) {
            SetAlphaRow(y, a, b, insideAlpha);
        } else {
            FillRow(y, a, b, drawColor);
        }
    };
    const auto insideColumn = [&](int64_t x, int64_t a, int64_t b) {
        if (keepInside) {
            SetAlphaColumn(x, a, b, insideAlpha);
        } else {
            FillColumn(x, a, b, drawColor);
        }
    };

    int64_t x = r64;
    int64_t lo = r64 * r64;
    int64_t hi = (r64 + 1) * (r64 + 1);
    for (int64_t i = 0; i <= x; ++i) {
        const int64_t s = r64 * r64 - i * i;
        if (s < lo) {
            // When the rim row steps inward, the row it leaves lies outside the disc from column
            // ±i outward, so that part is cleared before x changes.
            clearRow(y0 + x, x0 - r64, x0 - i);
            clearRow(y0 + x, x0 + i, x0 + r64);
            clearRow(y0 - x, x0 - r64, x0 - i);
            clearRow(y0 - x, x0 + i, x0 + r64);
            x = x - 1;
            // hi - lo becomes 2x + 1. x never drops below 0, because that would need r² < 0 at i =
            // 0, so the division below never divides by zero.
            hi = lo;
            lo = x * x;
        }
        // Coverage of the rim pixel: its share of the ring between the two
        // squared radii, rounded, scaled to the spread of the two alphas.
        const int64_t a = (spread * (hi - s) + (hi - lo) / 2) / (hi - lo);
        // With backAlpha 0, drawAlpha 255, r = 10 and i = 3 (so x = 9): lo = 81, hi = 100 and s =
        // 91, so a = (255 * 9 + 9) / 19 = 121 and rimAlpha = 255 - 121 = 134.
        const uint32_t rimAlpha =
            static_cast<uint32_t>(backAlpha < drawAlpha ? backAlpha + spread - a : drawAlpha + a) &
            0xFFu;

        BlendRim(x0 - i, y0 + x, rimAlpha);
        BlendRim(x0 + i, y0 + x, rimAlpha);
        insideColumn(x0 - i, bottom, y0 + x - 1);
        insideColumn(x0 + i, bottom, y0 + x - 1);

        BlendRim(x0 - x, y0 + i, rimAlpha);
        clearRow(y0 + i, x0 - r64, x0 - x - 1);
        BlendRim(x0 + x, y0 + i, rimAlpha);
        clearRow(y0 + i, x0 + x + 1, x0 + r64);
        insideRow(y0 + i, x0 - x + 1, x0 + x - 1);

        BlendRim(x0 - i, y0 - x, rimAlpha);
        BlendRim(x0 + i, y0 - x, rimAlpha);
        insideColumn(x0 - i, y0 - x + 1, top);
        insideColumn(x0 + i, y0 - x + 1, top);

        BlendRim(x0 - x, y0 - i, rimAlpha);
        clearRow(y0 - i, x0 - r64, x0 - x - 1);
        BlendRim(x0 + x, y0 - i, rimAlpha);
        clearRow(y0 - i, x0 + x + 1, x0 + r64);
        insideRow(y0 - i, x0 - x + 1, x0 + x - 1);
    }
}

// Keeps the rectangle left ... right - 1 by top ... bottom - 1 and paints every other canvas pixel
// backColor.
void Canvas::ClearOutsideRect(int32_t left, int32_t top, int32_t right, int32_t bottom) noexcept {
    if (!IsUsable()) {
        return;
    }
    // Rows above top and from bottom on are cleared whole; the rows between
    // lose their columns left of left and from right on. Bands that start
    // beyond the canvas clear nothing.
    const int64_t keepTop = std::clamp<int64_t>(top, 0, height);
    const int64_t keepBottom = std::clamp<int64_t>(bottom, keepTop, height);
    const int64_t keepLeft = std::clamp<int64_t>(left, 0, width);
    // Clamping right up to keepLeft, and bottom up to keepTop, makes an inverted rectangle keep
    // nothing. With left 10 and right 5 on a canvas 100 wide, the two fills cover columns 0 ... 9
    // and 10 ... 99.
    const int64_t keepRight = std::clamp<int64_t>(right, keepLeft, width);
    for (int64_t y = 0; y < height; ++y) {
        if (y < keepTop || y >= keepBottom) {
            FillRow(y, 0, width - 1, backColor);
        } else {
            FillRow(y, 0, keepLeft - 1, backColor);
            FillRow(y, keepRight, width - 1, backColor);
        }
    }
}

}  // namespace GraphicUtils
