#pragma once

#include <cstdint>

namespace quennic::util {

// A point of the desktop in physical pixels.
struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend constexpr bool operator==(const Point& a, const Point& b) noexcept {
        return a.x == b.x && a.y == b.y;
    }
    friend constexpr bool operator!=(const Point& a, const Point& b) noexcept { return !(a == b); }
};

// A rectangle of the desktop in physical pixels: its top-left corner and its
// size. It covers the columns x to x + width - 1 and the rows y to
// y + height - 1.
struct Rectangle {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    friend constexpr bool operator==(const Rectangle& a, const Rectangle& b) noexcept {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
    friend constexpr bool operator!=(const Rectangle& a, const Rectangle& b) noexcept {
        return !(a == b);
    }
};

}  // namespace quennic::util
