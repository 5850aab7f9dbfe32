#pragma once

// Pixels of the screen as it is, read from the screen DC; layered windows are
// included.

#include <windows.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace nollard::integration {

// The screen, read a row (or a column) at a time when a pixel of it is first
// asked for, and kept: a test looks at a few points, and under Wine a read of
// the whole screen can take seconds on a loaded machine, time taken from the
// program under test.
class ScreenShot {
public:
    ScreenShot() : width_(GetSystemMetrics(SM_CXSCREEN)), height_(GetSystemMetrics(SM_CYSCREEN)) {}

    COLORREF At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) {
            return CLR_INVALID;
        }
        const std::vector<std::uint32_t>& row = Line(rows_, y, true);
        return row.empty() ? CLR_INVALID : Colour(row[static_cast<std::size_t>(x)]);
    }

    // The run of pixels of colour through (x, y), along row y or along
    // column x: its first and its last coordinate.
    std::pair<int, int> RunThrough(int x, int y, bool alongRow, COLORREF colour) const {
        const std::vector<std::uint32_t>& line =
            alongRow ? Line(rows_, y, true) : Line(columns_, x, false);
        const int size = static_cast<int>(line.size());
        auto is = [&](int at) { return at >= 0 && at < size && Colour(line[at]) == colour; };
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
    static COLORREF Colour(std::uint32_t word) {
        return RGB((word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF);
    }

    // Row `index` (or column), read from the screen the first time; empty
    // when it could not be read.
    const std::vector<std::uint32_t>& Line(std::map<int, std::vector<std::uint32_t>>& lines,
                                           int index, bool row) const {
        const auto found = lines.find(index);
        if (found != lines.end()) {
            return found->second;
        }
        std::vector<std::uint32_t>& line = lines[index];
        if (index < 0 || index >= (row ? height_ : width_)) {
            return line;
        }
        const int width = row ? width_ : 1;
        const int height = row ? 1 : height_;
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap != nullptr && memory != nullptr) {
            HGDIOBJ previous = SelectObject(memory, bitmap);
            if (BitBlt(memory, 0, 0, width, height, screen, row ? 0 : index, row ? index : 0,
                       SRCCOPY)) {
                const auto* words = static_cast<const std::uint32_t*>(bits);
                line.assign(words, words + static_cast<std::size_t>(width) * height);
            }
            SelectObject(memory, previous);
        }
        if (bitmap != nullptr) {
            DeleteObject(bitmap);
        }
        if (memory != nullptr) {
            DeleteDC(memory);
        }
        ReleaseDC(nullptr, screen);
        return line;
    }

    int width_;
    int height_;
    mutable std::map<int, std::vector<std::uint32_t>> rows_;
    mutable std::map<int, std::vector<std::uint32_t>> columns_;
};

}  // namespace nollard::integration
