/*
 * Gives the windowed-plane tests fakes for their platforms. The pointer state reads the fixture's
 * cursor and a fixed 1920 x 1080 primary screen, and its input injection reports success without
 * sending anything. The fade clock reads a static counter, and each test chooses its Direct3D
 * calls through D3DMode. TearDown passes empty platforms and clock to restore the defaults.
 */
#include "OverlayPlaneTestSupport.h"

#include <Highlights/HighlightPosition.h>

namespace Highlights::Testing {

// The clock counts 10000 ticks per millisecond, and it starts at a fixed large value.
std::atomic<std::int64_t> PlaneTestBase::sClock{130000000000000000LL};

HiddenD3DDevice::Platform D3DPlatformFor(D3DMode mode) {
    HiddenD3DDevice::Platform platform;
    // NoLibrary makes the library load fail, and NoEntryPoint makes only the entry-point lookup
    // fail; Real keeps the default platform.
    if (mode == D3DMode::NoLibrary) {
        platform.loadLibrary = [](const wchar_t*) -> HMODULE { return nullptr; };
    } else if (mode == D3DMode::NoEntryPoint) {
        platform.getProcAddress = [](HMODULE, const char*) -> FARPROC { return nullptr; };
    }
    return platform;
}

void PlaneTestBase::SetUp() {
    HighlightPosition& position = HighlightPosition::Instance();
    position.ResetForTesting();
    HighlightPosition::Platform platform;
    platform.getCursorPos = [this](POINT& p) {
        p = cursor;
        return true;
    };
    platform.primaryScreenSize = [] { return SIZE{1920, 1080}; };
    platform.sendInput = [](const INPUT&) { return 1u; };
    position.SetPlatformForTesting(platform);
    position.SetSyncSystemCursor(false);
    // The lambda reads sClock on every call, so AdvanceClockMs takes effect in the plane's fade.
    OverlayPlane::SetClockForTesting([] { return sClock.load(); });
    HiddenD3DDevice::SetPlatformForTesting(D3DPlatformFor(D3DMode::Real));
}

void PlaneTestBase::TearDown() {
    OverlayPlane::SetClockForTesting({});
    HiddenD3DDevice::SetPlatformForTesting({});
    HighlightPosition::Instance().SetPlatformForTesting({});
    HighlightPosition::Instance().ResetForTesting();
}

void PlaneTestBase::AdvanceClockMs(int ms) {
    sClock += static_cast<std::int64_t>(ms) * 10000;
}

DisplaysPtr OffScreenDisplays() {
    return MakeDisplays({{{-480, -240, -160, 0}, 1}, {{-160, -240, 0, -120}, 2}});
}

}  // namespace Highlights::Testing
