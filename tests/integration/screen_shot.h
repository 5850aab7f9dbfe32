#pragma once

// The screen as it is, read from the screen DC; layered windows are
// included.

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace nollard::integration {

// The whole screen at the moment of construction.
class ScreenShot {
public:
    ScreenShot()
        : width_(GetSystemMetrics(SM_CXSCREEN)),
          height_(GetSystemMetrics(SM_CYSCREEN)),
          pixels_(static_cast<std::size_t>(width_) * height_) {
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width_;
        info.bmiHeader.biHeight = -height_;  // top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap != nullptr && memory != nullptr) {
            HGDIOBJ previous = SelectObject(memory, bitmap);
            BitBlt(memory, 0, 0, width_, height_, screen, 0, 0, SRCCOPY);
            SelectObject(memory, previous);
            std::memcpy(pixels_.data(), bits, pixels_.size() * sizeof(std::uint32_t));
        }
        if (bitmap != nullptr) {
            DeleteObject(bitmap);
        }
        if (memory != nullptr) {
            DeleteDC(memory);
        }
        ReleaseDC(nullptr, screen);
    }

    COLORREF At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) {
            return CLR_INVALID;
        }
        const std::uint32_t word = pixels_[static_cast<std::size_t>(y) * width_ + x];
        return RGB((word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF);
    }

    // The run of pixels of colour through (x, y), along row y or along
    // column x: its first and its last coordinate.
    std::pair<int, int> RunThrough(int x, int y, bool alongRow, COLORREF colour) const {
        auto is = [&](int at) { return (alongRow ? At(at, y) : At(x, at)) == colour; };
        int low = alongRow ? x : y;
        int high = low;
        while (is(low - 1)) {
            --low;
        }
        while (is(high + 1)) {
            ++high;
        }
        return {low, high};
    }

private:
    int width_;
    int height_;
    std::vector<std::uint32_t> pixels_;
};

}  // namespace nollard::integration
