#pragma once

// The pictures of the vignette and rectangle planes, drawn into a plain 32-bit
// pixel buffer (the planes' back buffer, rows bottom-up: a client row y is
// buffer row clientBottom - y here, as the planes have always placed it).
// No window is needed, so this builds and is tested on every platform.

#include <cstdint>

namespace Highlights {

struct PlanePoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct PixelBuffer {
    std::uint32_t* pixels = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The planes' colour key (white): pixels of this colour are fully transparent
// on screen.
constexpr std::uint32_t kPlaneColorKey = 0xFFFFFF;

// The fade's target alpha: alpha itself up to 255, else 178.
int TargetAlphaFor(unsigned alpha);

// The hole radius: half of sizePercent percent of the monitor's smaller side,
// truncated. Sizes that give no positive radius give 0; the radius is capped
// at kMaxHoleRadius, beyond any desktop, so the geometry cannot overflow.
constexpr std::int32_t kMaxHoleRadius = 1 << 16;
std::int32_t HoleRadius(std::int32_t monitorWidth, std::int32_t monitorHeight, double sizePercent);

// The hole as last drawn, in buffer coordinates (rows bottom-up): its square
// (right and bottom as drawn, the refill adds a margin), its centre and its
// radius twice.
struct HoleSquare {
    std::int32_t left = 0;
    std::int32_t right = 0;
    std::int32_t top = 0;
    std::int32_t bottom = 0;
    std::int32_t centerColumn = 0;
    std::int32_t centerRow = 0;
    std::int32_t radius = 0;
    std::int32_t radiusAgain = 0;
};

// The hole square at a start: the whole client area, so that the first
// refill covers everything.
HoleSquare StartHoleSquare(std::int32_t clientLeft, std::int32_t clientTop,
                           std::int32_t clientRight, std::int32_t clientBottom, PlanePoint center,
                           std::int32_t radius);

// One vignette paint: refills the whole buffer (fullRedraw) or the last hole's
// square grown by 7 pixels with black at alpha, then cuts the hole at center
// (client coordinates) in the key colour with alpha 0 when sizePercent is
// above 0.00001 (radius below 2: the centre pixel only). Returns the new
// hole square.
HoleSquare DrawVignette(const PixelBuffer& buffer, std::int32_t clientBottom, bool fullRedraw,
                        const HoleSquare& lastHole, PlanePoint center, std::int32_t radius,
                        double sizePercent, int alpha);

// The area a rectangle paint refills (left, right, top, bottom).
struct RefillArea {
    std::int32_t left = 0;
    std::int32_t right = 0;
    std::int32_t top = 0;
    std::int32_t bottom = 0;
};

// One rectangle paint: refills the refill area grown by 7 pixels (the whole
// buffer when fullRedraw) with black at alpha, then fills the rectangle
// between anchor and corner (client coordinates; right and bottom exclusive)
// with the key colour at alpha.
void DrawRectangleHighlight(const PixelBuffer& buffer, std::int32_t clientBottom, bool fullRedraw,
                            const RefillArea& refill, PlanePoint anchor, PlanePoint corner,
                            int alpha);

}  // namespace Highlights
