/*
 * Draws the dim layer of a highlight plane into a 32-bit pixel buffer: either a vignette with a
 * round hole or a rectangle highlight, with the hole or rectangle filled with the plane's colour
 * key. Each draw first lays down black at the given alpha, over the whole buffer on a full redraw
 * or otherwise only over the last shape's square grown by a margin, and then punches the new
 * shape. Buffer rows count down from the client bottom, so row = clientBottom − y. DrawVignette
 * returns the square it used, and the caller passes that square back as lastHole on the next
 * partial redraw.
 */
#include <Highlights/PlaneDrawing.h>

#include <GraphicUtils/Canvas.h>
#include <GraphicUtils/ImageBitsRef.h>
#include <GraphicUtils/PixelFill.h>

#include <algorithm>
#include <cmath>

namespace Highlights {

namespace {

// Pixels added on every side of a partial refill before clipping to the buffer.
constexpr std::int32_t kRefillMargin = 7;

std::int32_t Clamp32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// Black at alpha over columns left ... right - 1, rows top ... bottom - 1,
// each side widened by the margin and clipped to the buffer.
void RefillGrown(const PixelBuffer& buffer, std::int64_t left, std::int64_t top, std::int64_t right,
                 std::int64_t bottom, int alpha) {
    // Each edge is grown and then clipped: with left = 3 the fill starts at max(0, 3 − 7) = 0, and
    // with right = width − 2 it ends at width.
    GraphicUtils::FillPixelsRect(
        buffer.pixels, buffer.width, buffer.height, 0, static_cast<std::uint32_t>(alpha),
        Clamp32(std::max<std::int64_t>(0, left - kRefillMargin)),
        Clamp32(std::max<std::int64_t>(0, top - kRefillMargin)),
        Clamp32(std::min<std::int64_t>(buffer.width, right + kRefillMargin)),
        Clamp32(std::min<std::int64_t>(buffer.height, bottom + kRefillMargin)));
}

}  // namespace

// Alpha must fit one byte, so any larger value falls back to 178 (for example 300 → 178, while 255
// stays 255).
int TargetAlphaFor(unsigned alpha) {
    return alpha <= 255 ? static_cast<int>(alpha) : 178;
}

// The radius is half of sizePercent percent of the monitor's shorter side, truncated: 1920 × 1080
// at 20% gives 1080 × 0.2 × 0.5 = 108. Results under 1 give 0, and large ones are capped at
// kMaxHoleRadius.
std::int32_t HoleRadius(std::int32_t monitorWidth, std::int32_t monitorHeight, double sizePercent) {
    const double side = static_cast<double>(std::min(monitorWidth, monitorHeight));
    const double radius = side * sizePercent / 100.0 * 0.5;
    if (!(radius >= 1.0)) {
        return 0;  // also for a NaN size
    }
    if (radius >= kMaxHoleRadius) {
        return kMaxHoleRadius;
    }
    return static_cast<std::int32_t>(std::trunc(radius));
}

// The starting square spans the whole client rectangle, so the first partial refill that uses it
// covers everything.
HoleSquare StartHoleSquare(std::int32_t clientLeft, std::int32_t clientTop,
                           std::int32_t clientRight, std::int32_t clientBottom, PlanePoint center,
                           std::int32_t radius) {
    HoleSquare hole;
    hole.left = clientLeft;
    hole.right = clientRight;
    hole.top = clientTop;
    hole.bottom = clientBottom;
    hole.centerColumn = center.x;
    // Flips the centre into buffer rows, saturating at the int32 range.
    hole.centerRow = Clamp32(static_cast<std::int64_t>(clientBottom) - center.y);
    hole.radius = radius;
    hole.radiusAgain = radius;
    return hole;
}

HoleSquare DrawVignette(const PixelBuffer& buffer, std::int32_t clientBottom, bool fullRedraw,
                        const HoleSquare& lastHole, PlanePoint center, std::int32_t radius,
                        double sizePercent, int alpha) {
    if (fullRedraw) {
        GraphicUtils::FillPixels(buffer.pixels, buffer.width, buffer.height, 0,
                                 static_cast<std::uint32_t>(alpha));
    } else {
        RefillGrown(buffer, lastHole.left, lastHole.top, lastHole.right, lastHole.bottom, alpha);
    }

    // Flips to buffer rows in 64 bits: with clientBottom 1080 and y 100, the row is 980.
    const std::int64_t row = static_cast<std::int64_t>(clientBottom) - center.y;
    HoleSquare hole;
    hole.left = Clamp32(static_cast<std::int64_t>(center.x) - radius);
    hole.right = Clamp32(static_cast<std::int64_t>(center.x) + radius);
    hole.top = Clamp32(row - radius);
    hole.bottom = Clamp32(row + radius);
    hole.centerColumn = center.x;
    hole.centerRow = Clamp32(row);
    hole.radius = radius;
    hole.radiusAgain = radius;

    // A size at or near zero draws no hole, but the square is still returned so that the next
    // refill covers it.
    if (sizePercent > 0.00001 && buffer.pixels != nullptr) {
        GraphicUtils::ImageBitsRef image;
        image.Attach(buffer.width, buffer.height, buffer.pixels);
        // The canvas gets black at the plane alpha and the colour key at alpha 0 over the attached
        // buffer.
        GraphicUtils::Canvas canvas(image,
                                    GraphicUtils::MakePixel(0, static_cast<std::uint32_t>(alpha)),
                                    GraphicUtils::MakePixel(kPlaneColorKey, 0));
        // Below a radius of 2 the hole is a single pixel.
        if (radius >= 2) {
            canvas.FillCircle(hole.centerColumn, hole.centerRow, radius);
        } else {
            canvas.SetPixel(hole.centerColumn, hole.centerRow);
        }
    }
    return hole;
}

// Refills like DrawVignette, then fills the rectangle between anchor and corner, taken in either
// order, with the colour key. As with RefillGrown, right and bottom are end bounds.
void DrawRectangleHighlight(const PixelBuffer& buffer, std::int32_t clientBottom, bool fullRedraw,
                            const RefillArea& refill, PlanePoint anchor, PlanePoint corner,
                            int alpha) {
    if (fullRedraw) {
        GraphicUtils::FillPixels(buffer.pixels, buffer.width, buffer.height, 0,
                                 static_cast<std::uint32_t>(alpha));
    } else {
        RefillGrown(buffer, refill.left, refill.top, refill.right, refill.bottom, alpha);
    }
    // Both rows are flipped in 64 bits before being ordered and clamped.
    const std::int64_t anchorRow = static_cast<std::int64_t>(clientBottom) - anchor.y;
    const std::int64_t cornerRow = static_cast<std::int64_t>(clientBottom) - corner.y;
    GraphicUtils::FillPixelsRect(buffer.pixels, buffer.width, buffer.height, kPlaneColorKey,
                                 static_cast<std::uint32_t>(alpha), std::min(anchor.x, corner.x),
                                 Clamp32(std::min(anchorRow, cornerRow)),
                                 std::max(anchor.x, corner.x),
                                 Clamp32(std::max(anchorRow, cornerRow)));
}

}  // namespace Highlights
