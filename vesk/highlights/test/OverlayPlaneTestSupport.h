#pragma once

// Shared set-up of the windowed-plane tests: the pointer state with a fake
// cursor and no injected input, the system cursor left alone, a fade clock
// the test steps by hand, the Direct3D calls chosen per test, and waits on
// conditions with generous time-outs.

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include <Highlights/HiddenD3DDevice.h>
#include <Highlights/OverlayPlane.h>

#include "HighlightsTestSupport.h"

namespace Highlights::Testing {

// Which Direct3D the planes of a test get.
enum class D3DMode { Real, NoLibrary, NoEntryPoint };
HiddenD3DDevice::Platform D3DPlatformFor(D3DMode mode);

class PlaneTestBase : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The fade's clock: frozen until advanced, so the fade stays in its first
    // phase until the test moves time on.
    static void AdvanceClockMs(int ms);

    // Polls condition until it holds or timeout passed.
    template <class Condition>
    static bool WaitFor(Condition condition,
                        std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // The cursor the first start point comes from, in screen coordinates.
    POINT cursor{-380, -140};  // client (100, 100) on monitor A

    static std::atomic<std::int64_t> sClock;
};

// Two monitors left of and above the real screen, so no real pointer ever
// crosses the overlay: A 320 x 240 at (-480, -240) and B 160 x 120 at
// (-160, -240). Bounds (-480, -240, 0, 0) (the union always holds the
// origin); client = screen + (480, 240).
DisplaysPtr OffScreenDisplays();

// Buffer pixel at client (x, row counted bottom-up).
inline std::uint32_t BufferPixel(const OverlayPlane::CommonState& state, int x, int row) {
    return state.pixels[static_cast<std::size_t>(row) * state.bufferWidth + x];
}

inline int CountPixels(const OverlayPlane::CommonState& state, std::uint32_t value) {
    int count = 0;
    for (std::uint32_t p : state.pixels) {
        count += p == value;
    }
    return count;
}

}  // namespace Highlights::Testing
