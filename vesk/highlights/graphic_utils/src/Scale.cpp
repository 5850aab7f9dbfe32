// Single-precision arithmetic here runs in exactly the order written, and the
// file is built without contraction into fused multiply-adds, so that every
// platform produces the same bytes.
#include <GraphicUtils/Scale.h>

#include <algorithm>
#include <cstddef>

namespace GraphicUtils {

namespace {

// Byte c (0 blue, 1 green, 2 red) of pixel (x, y).
inline int32_t ByteAt(const ImageBitsRef& image, int64_t x, int64_t y, int c) noexcept {
    // y is 64-bit, so the row offset y * width is formed in 64 bits before it is added to the
    // pixel pointer.
    const auto* bytes = reinterpret_cast<const uint8_t*>(image.pixels + y * image.width + x);
    return bytes[c];
}

inline uint8_t ClampByte(int32_t v) noexcept {
    // The cubic can overshoot, so its result may fall outside 0..255 before it is stored as a
    // byte.
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// The integer part of a sample position, kept on the rectangle's last cell:
// for destinations wider than about 2^23 pixels the float position of the last
// pixel can round up to the rectangle's size.
inline int32_t CellIndex(float position, int32_t cells) noexcept {
    return std::min(static_cast<int32_t>(position), cells - 1);
}

// Destination pixel (j, i) samples the source at (j * w / dst.width, i * h / dst.height) from (x,
// y) and mixes the four pixels of that cell by its fractions. Only bytes 0 to 2 are written, so
// dst keeps its own alpha bytes. Example: w = 4 and dst.width = 8 give fx = 0.5; for j = 3, u =
// 1.5, k = 1 and q = p = 0.5, so columns x + 1 and x + 2 count equally.
void ScaleBilinear(ImageBitsRef& dst, const ImageBitsRef& src, int32_t x, int32_t y, int32_t w,
                   int32_t h) noexcept {
    const float fx = static_cast<float>(w) / static_cast<float>(dst.width);
    const float fy = static_cast<float>(h) / static_cast<float>(dst.height);
    for (int32_t i = 0; i < dst.height; ++i) {
        const float v = static_cast<float>(i) * fy;
        const int32_t l = static_cast<int32_t>(v);
        const float b = v - static_cast<float>(l);
        const float a = 1.0f - b;
        // The row index stops at the last cell, so the m + 1 neighbour is at most row y + h. Scale
        // only calls this when y + h is below src.height.
        const int64_t m = static_cast<int64_t>(y) + std::min(l, h - 1);
        auto* out = reinterpret_cast<uint8_t*>(dst.pixels + static_cast<int64_t>(i) * dst.width);
        for (int32_t j = 0; j < dst.width; ++j) {
            const float u = static_cast<float>(j) * fx;
            const int32_t k = static_cast<int32_t>(u);
            const float q = u - static_cast<float>(k);
            const float p = 1.0f - q;
            const int64_t n = static_cast<int64_t>(x) + std::min(k, w - 1);
            for (int c = 0; c < 3; ++c) {
                const float s00 = static_cast<float>(ByteAt(src, n, m, c));
                const float s10 = static_cast<float>(ByteAt(src, n + 1, m, c));
                const float s01 = static_cast<float>(ByteAt(src, n, m + 1, c));
                const float s11 = static_cast<float>(ByteAt(src, n + 1, m + 1, c));
                // The weights p*a, q*a, p*b and q*b add up to 1, so the sum stays within the byte
                // range apart from float rounding, which the checks below catch.
                float value = s00 * p * a;
                value = value + s10 * q * a;
                value = value + s01 * p * b;
                value = value + s11 * q * b;
                uint8_t stored;
                if (value > 255.0f) {
                    stored = 255;
                } else if (value < 0.0f) {
                    stored = 0;
                } else {
                    // The cast truncates toward zero, so a value of 254.9 is stored as 254.
                    stored = static_cast<uint8_t>(value);
                }
                out[static_cast<size_t>(j) * 4 + c] = stored;
            }
        }
    }
}

// Samples positions the same way as the bilinear path, with a 4x4 neighbourhood. Columns col - 1
// to col + 2 of each of rows r - 1 to r + 2 go through Cubic at fx, then the four row results go
// through Cubic at fy. This is why Scale asks for one spare pixel left of and above the rectangle
// and two right of and below it.
void ScaleBicubic(ImageBitsRef& dst, const ImageBitsRef& src, int32_t x, int32_t y, int32_t w,
                  int32_t h) noexcept {
    const float fw = static_cast<float>(w) / static_cast<float>(dst.width);
    const float fh = static_cast<float>(h) / static_cast<float>(dst.height);
    for (int32_t i = 0; i < dst.height; ++i) {
        const float t = fh * static_cast<float>(i);
        const int32_t ti = static_cast<int32_t>(t);
        const float fy = t - static_cast<float>(ti);
        const int64_t r = static_cast<int64_t>(y) + CellIndex(t, h);
        auto* out = reinterpret_cast<uint8_t*>(dst.pixels + static_cast<int64_t>(i) * dst.width);
        for (int32_t j = 0; j < dst.width; ++j) {
            const float s = fw * static_cast<float>(j);
            const int32_t si = static_cast<int32_t>(s);
            const float fx = s - static_cast<float>(si);
            const int64_t col = static_cast<int64_t>(x) + CellIndex(s, w);
            for (int c = 0; c < 3; ++c) {
                int32_t rows[4];
                for (int k = 0; k < 4; ++k) {
                    const int64_t row = r - 1 + k;
                    rows[k] = Cubic(ByteAt(src, col - 1, row, c), ByteAt(src, col, row, c),
                                    ByteAt(src, col + 1, row, c), ByteAt(src, col + 2, row, c), fx);
                }
                out[static_cast<size_t>(j) * 4 + c] =
                    ClampByte(Cubic(rows[0], rows[1], rows[2], rows[3], fy));
            }
        }
    }
}

}  // namespace

// Returns q1 plus terms in f, f squared and f cubed. Their coefficients are built from differences
// to q1 with truncating integer division, and each term is cut to an integer on its own. At f = 0
// every term vanishes and the result is q1. Example: with q0 to q3 all 100, d = 0, e = (0 + 1) / 2
// = 0 and g = (0 + 3) / 6 = 0, so every coefficient is 0 and the result is 100 for any f.
int32_t Cubic(int32_t q0, int32_t q1, int32_t q2, int32_t q3, float f) noexcept {
    const int32_t d = q0 - q1;
    const int32_t e = (q2 - q1 + 1) / 2;
    const int32_t g = (q3 - q1 + 3) / 6;
    const float f2 = f * f;
    const float f3 = f2 * f;
    return q1 + static_cast<int32_t>(static_cast<float>(q2 - q1 - (d + 1) / 3 - g) * f) +
           static_cast<int32_t>(static_cast<float>(g - (d + 3) / 6 - e) * f3) +
           static_cast<int32_t>(static_cast<float>(e + (d + 1) / 2) * f2);
}

bool Scale(int mode, ImageBitsRef& dst, const ImageBitsRef& src, int32_t x, int32_t y, int32_t w,
           int32_t h) noexcept {
    // A non-empty dst also keeps the resamplers from dividing by a zero dst.width or dst.height.
    if (dst.IsEmpty() || src.IsEmpty()) {
        return false;
    }
    if (x < 0 || x >= src.width || y < 0 || y >= src.height) {
        return false;
    }
    // The sums are in 64 bits, so an x + w near the 32-bit limit cannot wrap to a small value. The
    // ends must lie strictly inside src because each cell also reads the pixel one past it.
    const int64_t right = static_cast<int64_t>(x) + w;
    const int64_t bottom = static_cast<int64_t>(y) + h;
    if (right >= src.width || bottom >= src.height) {
        return false;
    }
    // Both resamplers read the pixel right of and below each cell, so a
    // rectangle without cells would read past the source.
    if (w < 1 || h < 1) {
        return false;
    }
    if (mode == kScaleBilinear) {
        ScaleBilinear(dst, src, x, y, w, h);
        return true;
    }
    if (mode == kScaleBicubic) {
        // The bicubic path reads from col - 1 and r - 1 up to col + 2 and r + 2. It therefore
        // needs x and y of at least 1 and two more columns and rows past the rectangle.
        if (x < 1 || y < 1 || right + 2 > src.width || bottom + 2 > src.height) {
            return false;
        }
        ScaleBicubic(dst, src, x, y, w, h);
        return true;
    }
    // An unknown mode returns false and leaves dst as it was.
    return false;
}

}  // namespace GraphicUtils
