/*
 * Drives HiddenD3DDevice through a Direct3D fake that records loads, presents, resets, releases
 * and query polls, and answers with whatever results each case sets. Each case installs
 * FakeD3D::Platform() through SetPlatformForTesting before it constructs a device, and the
 * fixture's TearDown clears that setting again. The last case installs nothing, so it meets the
 * real Direct3D. The checks cover a missing library or entry point, creation on a ten-pixel hidden
 * window, re-creation after a failed present, giving up when the retried present fails too, and
 * the wait on a query after each present.
 */
#include <Highlights/HiddenD3DDevice.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace Highlights {
namespace {

// Window class the cases search for; they count and compare windows of this class instead of
// reading the device's state.
constexpr wchar_t kHiddenClass[] = L"WindowClass__d3dveskLUMVANE";

// Counts the hidden windows of this process (top-level, visible or not).
int CountHiddenWindows() {
    // FindWindowExW with a null parent walks the top-level windows of the class, each search
    // starting after the previous hit; windows of other processes add the comparison's 0 instead
    // of 1.
    int count = 0;
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, kHiddenClass, nullptr)) != nullptr) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        count += process == GetCurrentProcessId();
    }
    return count;
}

// A Direct3D that is never touched: the objects are tokens handed back to
// the same fake calls, which record what happens and answer as told.
struct FakeD3D {
    // The lambdas capture this, so the FakeD3D must outlive the device that calls them and must
    // stay in place once Platform() is taken. The objects handed out are addresses of the int
    // tokens below; they are only compared, never dereferenced.
    HiddenD3DDevice::Platform Platform() {
        HiddenD3DDevice::Platform p;
        p.loadLibrary = [this](const wchar_t*) {
            ++loads;
            return library;
        };
        p.getProcAddress = [this](HMODULE, const char*) { return entry; };
        p.freeLibrary = [this](HMODULE) { ++frees; };
        p.create9Ex = [this](FARPROC, IDirect3D9Ex** d3d) {
            *d3d = reinterpret_cast<IDirect3D9Ex*>(&d3dToken);
            return create9ExResult;
        };
        p.createDevice = [this](IDirect3D9Ex*, HWND window, D3DPRESENT_PARAMETERS* parameters,
                                IDirect3DDevice9Ex** device) {
            deviceWindows.push_back(window);
            swapEffect = parameters->SwapEffect;
            backBufferWidth = parameters->BackBufferWidth;
            *device = reinterpret_cast<IDirect3DDevice9Ex*>(&deviceToken);
            return S_OK;
        };
        // Answers are consumed front first, one per call, and S_OK is returned once the list is
        // empty; e.g. {D3DERR_DEVICELOST, S_OK} makes the first present fail and the second
        // succeed.
        p.presentEx = [this](IDirect3DDevice9Ex*) {
            const HRESULT result = presentResults.empty() ? S_OK : presentResults.front();
            if (!presentResults.empty()) {
                presentResults.erase(presentResults.begin());
            }
            ++presents;
            return result;
        };
        p.reset = [this](IDirect3DDevice9Ex*, D3DPRESENT_PARAMETERS*) {
            ++resets;
            return resetResult;
        };
        // The query's releases are counted apart, so releases counts only the device and the
        // Direct3D object.
        p.release = [this](IUnknown* object) {
            if (object == reinterpret_cast<IUnknown*>(&queryToken)) {
                ++queryReleases;
            } else {
                ++releases;
            }
        };
        p.createQuery = [this](IDirect3DDevice9Ex*, IDirect3DQuery9** query) {
            *query = createQueryResult == S_OK ? reinterpret_cast<IDirect3DQuery9*>(&queryToken)
                                               : nullptr;
            return createQueryResult;
        };
        // Recording the present count at issue time shows whether the query was issued after the
        // present it waits for.
        p.issueQuery = [this](IDirect3DQuery9*) {
            calls.push_back("issue after present " + std::to_string(presents));
            return S_OK;
        };
        // With pollsUntilDone = 3 the polls answer S_FALSE three times and then S_OK, so four
        // polls are logged; a negative value is never decremented and keeps answering S_FALSE.
        p.queryDone = [this](IDirect3DQuery9*, bool flush) {
            calls.push_back(flush ? "poll flush" : "poll");
            if (pollsUntilDone == 0) {
                return S_OK;
            }
            if (pollsUntilDone > 0) {
                --pollsUntilDone;
            }
            return S_FALSE;
        };
        return p;
    }

    // By default every step succeeds; each case changes only the answer it studies, e.g. entry
    // becomes nullptr to make the lookup fail.
    HMODULE library = reinterpret_cast<HMODULE>(&libraryToken);
    FARPROC entry = reinterpret_cast<FARPROC>(static_cast<INT_PTR>(0x1234));
    HRESULT create9ExResult = S_OK;
    std::vector<HRESULT> presentResults;
    HRESULT resetResult = S_OK;
    HRESULT createQueryResult = S_OK;
    // Polls answered "not yet" before the present counts as carried out;
    // below 0: never.
    int pollsUntilDone = 0;
    int loads = 0, frees = 0, presents = 0, resets = 0, releases = 0, queryReleases = 0;
    std::vector<std::string> calls;  // the query's, in order
    std::vector<HWND> deviceWindows;
    D3DSWAPEFFECT swapEffect{};
    UINT backBufferWidth = 0;
    int libraryToken = 0, d3dToken = 0, deviceToken = 0, queryToken = 0;
};

class HiddenD3DDeviceTest : public ::testing::Test {
protected:
    // Restores the default platform so one case's process-wide setting does not reach the next
    // case.
    void TearDown() override { HiddenD3DDevice::SetPlatformForTesting({}); }
    FakeD3D fake;
};

TEST_F(HiddenD3DDeviceTest, MissingLibraryOrEntryPoint_NoDeviceAndPresentFailsWithoutRetrying) {
    // Each failure gets its own fresh FakeD3D; the fixture's fake is not used here.
    for (bool noLibrary : {true, false}) {
        FakeD3D d3d;
        if (noLibrary) {
            d3d.library = nullptr;
        } else {
            d3d.entry = nullptr;
        }
        HiddenD3DDevice::SetPlatformForTesting(d3d.Platform());
        const int windowsBefore = CountHiddenWindows();
        {
            HiddenD3DDevice device;
            EXPECT_FALSE(device.HasDevice());
            EXPECT_FALSE(device.Present());
            EXPECT_FALSE(device.Present());
            // Two Present calls but a single load: an object that could not make its device does
            // not try again. frees is 0 when nothing was loaded, and 1 when the library loaded but
            // lacked the entry point.
            EXPECT_EQ(d3d.loads, 1) << "an object without device retried";
            EXPECT_EQ(d3d.frees, noLibrary ? 0 : 1);
            // Checked while the object still lives: a failed creation leaves no hidden window.
            EXPECT_EQ(CountHiddenWindows(), windowsBefore);
        }
    }
}

TEST_F(HiddenD3DDeviceTest, Create_BuildsATenPixelDeviceOnItsHiddenWindow) {
    HiddenD3DDevice::SetPlatformForTesting(fake.Platform());
    HiddenD3DDevice device;
    ASSERT_TRUE(device.HasDevice());
    ASSERT_EQ(fake.deviceWindows.size(), 1u);
    // The window createDevice received must be the device's own. It must be hidden and ten pixels
    // wide, matching the back buffer width.
    const HWND window = fake.deviceWindows[0];
    EXPECT_EQ(window, device.WindowForTesting());
    EXPECT_FALSE(IsWindowVisible(window));
    RECT rect{};
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.right - rect.left, 10);
    EXPECT_EQ(fake.backBufferWidth, 10u);
    EXPECT_TRUE(device.Present());
    EXPECT_EQ(fake.presents, 1);
}

TEST_F(HiddenD3DDeviceTest, FailedPresent_CuredByReCreation_KeepsTheCheckGoing) {
    HiddenD3DDevice::SetPlatformForTesting(fake.Platform());
    HiddenD3DDevice device;
    const int windows = CountHiddenWindows();
    // The failing present triggers a re-creation, and the present tried again within the same call
    // uses the S_OK; that call still reports false. The next Present finds the list empty and
    // succeeds.
    fake.presentResults = {D3DERR_DEVICELOST, S_OK};
    EXPECT_FALSE(device.Present());
    EXPECT_FALSE(device.HasGivenUp());
    // A second load shows the library was loaded again for the new Direct3D object. On the same
    // thread the re-created device is given the same window, and no extra window of the class
    // appears.
    EXPECT_EQ(fake.loads, 2);
    EXPECT_EQ(fake.releases, 2) << "the old device and Direct3D object are released";
    EXPECT_EQ(CountHiddenWindows(), windows) << "a re-creation left a hidden window behind";
    EXPECT_EQ(fake.deviceWindows.back(), fake.deviceWindows.front());
    EXPECT_TRUE(device.Present());
}

TEST_F(HiddenD3DDeviceTest, PresentFailingAfterReCreation_GivesUpForGood) {
    HiddenD3DDevice::SetPlatformForTesting(fake.Platform());
    HiddenD3DDevice device;
    // The present tried again after re-creation fails as well, and that makes the device give up.
    fake.presentResults = {D3DERR_DEVICELOST, D3DERR_DEVICELOST};
    EXPECT_FALSE(device.Present());
    EXPECT_TRUE(device.HasGivenUp());
    const int presents = fake.presents;
    const int loads = fake.loads;
    // Once it has given up, Present reports true without presenting or loading, as the unchanged
    // counters show.
    EXPECT_TRUE(device.Present());
    EXPECT_TRUE(device.Present());
    EXPECT_EQ(fake.presents, presents) << "a given-up check touched Direct3D";
    EXPECT_EQ(fake.loads, loads);
}

TEST_F(HiddenD3DDeviceTest, PresentModeChangedAfterReCreation_ResetsAndGivesUpOnlyWhenResetFails) {
    // After re-creation the retried present reports S_PRESENT_MODE_CHANGED, which leads to exactly
    // one reset; the device gives up only when that reset fails.
    for (HRESULT resetResult : {S_OK, D3DERR_INVALIDCALL}) {
        FakeD3D d3d;
        d3d.resetResult = resetResult;
        HiddenD3DDevice::SetPlatformForTesting(d3d.Platform());
        HiddenD3DDevice device;
        d3d.presentResults = {D3DERR_DEVICELOST, S_PRESENT_MODE_CHANGED};
        EXPECT_FALSE(device.Present());
        EXPECT_EQ(d3d.resets, 1);
        EXPECT_EQ(device.HasGivenUp(), resetResult != S_OK);
    }
}

TEST_F(HiddenD3DDeviceTest, ReCreationOnAnotherThread_ClosesTheFirstThreadsWindow) {
    HiddenD3DDevice::SetPlatformForTesting(fake.Platform());
    // The device is made on a thread that pumps messages, as the main thread
    // does, and re-created on this one, as a plane's worker does.
    std::unique_ptr<HiddenD3DDevice> device;
    // The promise hands the window over, and it also orders the owner thread's write of device
    // before this thread reads it.
    std::promise<HWND> made;
    std::atomic<bool> stop{false};
    std::thread owner([&] {
        device = std::make_unique<HiddenD3DDevice>();
        made.set_value(device->WindowForTesting());
        // Dispatching messages here lets the first window, which belongs to this thread, be closed
        // on it; Win32 destroys a window only from the thread that created it.
        while (!stop) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageW(&message);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    const HWND first = made.get_future().get();
    ASSERT_TRUE(IsWindow(first));
    fake.presentResults = {D3DERR_DEVICELOST, S_OK};
    // Re-created on this thread, the device needs a window of this thread, so the second window
    // differs from the first.
    EXPECT_FALSE(device->Present());
    const HWND second = device->WindowForTesting();
    EXPECT_NE(second, first);
    EXPECT_TRUE(IsWindow(second));
    // The first window is closed on the owner thread, not at once, so the case polls every 5 ms
    // for up to 20 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (IsWindow(first) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(IsWindow(first)) << "the first thread's hidden window was left behind";
    stop = true;
    owner.join();
    // The owner thread is joined first; destroying the device here, on the thread that made the
    // second window, must remove that window.
    device.reset();
    EXPECT_FALSE(IsWindow(second));
}

// The plane hands its picture to the layered window right after Present;
// under Wine that must not run beside the device's own rendering of the
// present (both talk to the X server over one shared connection).
TEST_F(HiddenD3DDeviceTest, Present_ReturnsOnceTheDeviceHasCarriedItOut) {
    // Three "not yet" answers before done: the first poll flushes, and Present returns only after
    // the fourth poll answers S_OK.
    fake.pollsUntilDone = 3;
    HiddenD3DDevice::SetPlatformForTesting(fake.Platform());
    {
        HiddenD3DDevice device;
        EXPECT_TRUE(device.Present());
        const std::vector<std::string> expected = {"issue after present 1", "poll flush", "poll",
                                                   "poll", "poll"};
        EXPECT_EQ(fake.calls, expected);
    }
    // Checked after the scope has ended, once the device has been destroyed.
    EXPECT_EQ(fake.queryReleases, 1) << "the query was not released with the device";
}

// A device whose query never answers is waited for once, up to the bound;
// every later paint would otherwise lose that time again.
TEST_F(HiddenD3DDeviceTest, Present_DeviceNeverCarriesItOut_WaitsOnceNoLongerThanTheBound) {
    // -1 makes every poll answer S_FALSE, so the query never reports the present as carried out.
    fake.pollsUntilDone = -1;
    HiddenD3DDevice::SetPlatformForTesting(fake.Platform());
    HiddenD3DDevice device;
    const auto timed = [&device] {
        const auto asked = std::chrono::steady_clock::now();
        EXPECT_TRUE(device.Present());
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - asked)
            .count();
    };
    const auto firstMs = timed();
    // The first call must wait at least kPresentWaitMs, and must end within 5000 ms more.
    EXPECT_GE(firstMs, HiddenD3DDevice::kPresentWaitMs) << "the present was not waited for";
    EXPECT_LT(firstMs, HiddenD3DDevice::kPresentWaitMs + 5000) << "the wait overran its bound";

    // After one timed-out wait the device stops using the query. The second Present neither issues
    // nor polls it and returns sooner, yet it still presents, making two presents in all.
    const std::size_t callsAfterFirst = fake.calls.size();
    const auto secondMs = timed();
    EXPECT_LT(secondMs, HiddenD3DDevice::kPresentWaitMs)
        << "waited again for a query that never answers";
    EXPECT_EQ(fake.calls.size(), callsAfterFirst) << "the query was issued or polled again";
    EXPECT_EQ(fake.presents, 2);
}

TEST_F(HiddenD3DDeviceTest, Present_NoQuery_PresentsWithoutWaiting) {
    // A failed createQuery still leaves a device, which presents without issuing or polling
    // anything.
    fake.createQueryResult = D3DERR_NOTAVAILABLE;
    HiddenD3DDevice::SetPlatformForTesting(fake.Platform());
    HiddenD3DDevice device;
    ASSERT_TRUE(device.HasDevice());
    EXPECT_TRUE(device.Present());
    EXPECT_EQ(fake.presents, 1);
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(HiddenD3DDeviceTest, RealDirect3D_CreatesAndPresentsUnderWine) {
    // Wine's Direct3D 9Ex runs over the X server's GL (Mesa on Xvfb).
    HiddenD3DDevice device;
    // No platform is set, and the previous TearDown has cleared any fake, so this device uses the
    // real Direct3D. Two presents in a row must succeed without giving up.
    ASSERT_TRUE(device.HasDevice());
    EXPECT_FALSE(IsWindowVisible(device.WindowForTesting()));
    EXPECT_TRUE(device.Present());
    EXPECT_TRUE(device.Present());
    EXPECT_FALSE(device.HasGivenUp());
}

}  // namespace
}  // namespace Highlights
