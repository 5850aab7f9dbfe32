#pragma once

// Scopes for the GDI handles the planes' paints and captures take: each one
// gives its handle back when the scope ends, whatever happened in between.

#include <windows.h>

namespace Highlights {

// The screen's DC (of the desktop window).
struct ScreenDc {
    HWND desktop = GetDesktopWindow();
    HDC dc = GetDC(desktop);
    ScreenDc() = default;
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;
    ~ScreenDc() {
        if (dc != nullptr) {
            ReleaseDC(desktop, dc);
        }
    }
};

// A memory DC compatible with another DC; dc is empty when it cannot be made.
struct MemoryDc {
    HDC dc;
    explicit MemoryDc(HDC compatibleWith) : dc(CreateCompatibleDC(compatibleWith)) {}
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    ~MemoryDc() {
        if (dc != nullptr) {
            DeleteDC(dc);
        }
    }
};

// An object selected into a DC for one scope.
struct Selection {
    HDC dc;
    HGDIOBJ previous;
    Selection(HDC target, HGDIOBJ object)
        : dc(target),
          previous(target != nullptr && object != nullptr ? SelectObject(target, object)
                                                          : nullptr) {}
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    ~Selection() {
        if (previous != nullptr && previous != HGDI_ERROR) {
            SelectObject(dc, previous);
        }
    }
    bool ok() const { return previous != nullptr && previous != HGDI_ERROR; }
};

// BeginPaint to EndPaint of a window.
struct PaintScope {
    HWND window;
    PAINTSTRUCT paint{};
    HDC dc;
    explicit PaintScope(HWND target) : window(target), dc(BeginPaint(target, &paint)) {}
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    ~PaintScope() { EndPaint(window, &paint); }
};

}  // namespace Highlights
