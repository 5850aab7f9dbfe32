#pragma once

#include <cstdint>

#include <GraphicUtils/ImageBitsRef.h>

namespace GraphicUtils {

// A drawing target laid over the pixels of an image for one drawing
// operation; it owns nothing. Pixel words as ImageBitsRef describes them;
// x grows to the right and y downwards.
//
// To set a pixel stores drawColor into it when it lies on the canvas. A span
// (a row over columns a ... b, or a column over rows a ... b, both inclusive)
// is clipped to the canvas and writes nothing when a > b. Nothing is ever
// written outside the canvas.
class Canvas {
public:
    Canvas() = default;
    Canvas(const ImageBitsRef& image, uint32_t back, uint32_t draw) noexcept
        : pixels(image.pixels),
          width(image.width),
          height(image.height),
          backColor(back),
          drawColor(draw) {}

    // Sets (x, y) to drawColor when it lies on the canvas.
    void SetPixel(int32_t x, int32_t y) noexcept;

    // Filled disc in drawColor by midpoint rasterisation. Radius 0 sets the
    // centre only; a negative radius draws nothing.
    void FillCircleMidpoint(int32_t cx, int32_t cy, int32_t r) noexcept;

    // Filled disc in drawColor walked by octant spans. Radius 0 sets the centre
    // only; a negative radius draws nothing.
    void FillCircle(int32_t cx, int32_t cy, int32_t r) noexcept;

    // thickness concentric outlines in drawColor of radius r, r - 1, ...; each
    // is two pixels thick and reaches one pixel beyond its radius. Outlines of
    // radius 0 or below set nothing.
    void DrawCircle(int32_t cx, int32_t cy, int32_t r, int32_t thickness) noexcept;

    // Anti-aliased circle mask of radius r. With clearOutside, the pixels of
    // the bounding square outside the circle become backColor. Rim pixels get
    // a coverage alpha between the alphas of backColor and drawColor, their
    // colour blended towards backColor. With keepInside the pixels inside take
    // drawColor's alpha and keep their colour; without it they become
    // drawColor. A negative radius draws nothing.
    void SmoothCircle(int32_t cx, int32_t cy, int32_t r, bool clearOutside,
                      bool keepInside) noexcept;

    // Every pixel outside columns left ... right - 1 and rows top ... bottom - 1
    // becomes backColor.
    void ClearOutsideRect(int32_t left, int32_t top, int32_t right, int32_t bottom) noexcept;

    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t backColor = 0;
    uint32_t drawColor = 0;

private:
    [[nodiscard]] bool IsUsable() const noexcept {
        return pixels != nullptr && width > 0 && height > 0;
    }
    [[nodiscard]] uint32_t* At(int64_t x, int64_t y) const noexcept {
        return pixels + y * width + x;
    }
    // True when nothing within reach of (x, y) lies on the canvas; the walks
    // of a shape wholly off the canvas are skipped, however large it is.
    [[nodiscard]] bool OffCanvas(int64_t x, int64_t y, int64_t reach) const noexcept {
        return x + reach < 0 || x - reach >= width || y + reach < 0 || y - reach >= height;
    }
    void SetPixel64(int64_t x, int64_t y) noexcept;
    void FillRow(int64_t y, int64_t a, int64_t b, uint32_t color) noexcept;
    void FillColumn(int64_t x, int64_t a, int64_t b, uint32_t color) noexcept;
    void SetAlphaRow(int64_t y, int64_t a, int64_t b, uint32_t alpha) noexcept;
    void SetAlphaColumn(int64_t x, int64_t a, int64_t b, uint32_t alpha) noexcept;
    void BlendRim(int64_t x, int64_t y, uint32_t rimAlpha) noexcept;
};

}  // namespace GraphicUtils
