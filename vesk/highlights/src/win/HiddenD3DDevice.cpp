/*
 * Keeps a Direct3D 9Ex device on a hidden popup window, loading D3D9.DLL at run time and reaching
 * every system call through a Platform table of functions that tests can override. The constructor
 * fixes the table and runs Create, which acquires the library, the create entry, the window, the
 * D3D object, the device and an event query in that order. Present presents and waits, bounded, on
 * the query. A failed present rebuilds everything once, and a second failure makes the object give
 * up. The destructor runs Release and then DestroyHiddenWindow to undo Create.
 */
#include <Highlights/HiddenD3DDevice.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

#include "WindowsVersion.h"

namespace Highlights {

namespace {

constexpr wchar_t kLibraryName[] = L"D3D9.DLL";
constexpr char kCreate9ExName[] = "Direct3DCreate9Ex";
constexpr wchar_t kClassName[] = L"WindowClass__d3dveskLUMVANE";
constexpr wchar_t kWindowName[] = L"Hidden _d3d window";
// The back buffer and the hidden window both use this side, so they are the same size.
constexpr int kBackBufferSide = 10;

using Create9ExFunction = HRESULT(WINAPI*)(UINT, IDirect3D9Ex**);

// Direct system calls. create9Ex casts the looked-up FARPROC to the Direct3DCreate9Ex signature
// and passes D3D_SDK_VERSION.
HiddenD3DDevice::Platform RealPlatform() {
    HiddenD3DDevice::Platform real;
    real.loadLibrary = [](const wchar_t* name) { return LoadLibraryW(name); };
    real.getProcAddress = [](HMODULE library, const char* name) {
        return GetProcAddress(library, name);
    };
    real.freeLibrary = [](HMODULE library) { FreeLibrary(library); };
    real.create9Ex = [](FARPROC entry, IDirect3D9Ex** d3d) {
        return reinterpret_cast<Create9ExFunction>(reinterpret_cast<void*>(entry))(D3D_SDK_VERSION,
                                                                                   d3d);
    };
    real.createDevice = [](IDirect3D9Ex* d3d, HWND window, D3DPRESENT_PARAMETERS* parameters,
                           IDirect3DDevice9Ex** device) {
        return d3d->CreateDeviceEx(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                   D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED,
                                   parameters, nullptr, device);
    };
    real.presentEx = [](IDirect3DDevice9Ex* device) {
        return device->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
    };
    real.reset = [](IDirect3DDevice9Ex* device, D3DPRESENT_PARAMETERS* parameters) {
        return device->Reset(parameters);
    };
    real.release = [](IUnknown* object) { object->Release(); };
    real.createQuery = [](IDirect3DDevice9Ex* device, IDirect3DQuery9** query) {
        return device->CreateQuery(D3DQUERYTYPE_EVENT, query);
    };
    real.issueQuery = [](IDirect3DQuery9* query) { return query->Issue(D3DISSUE_END); };
    // S_FALSE means the event is not reached yet. With flush set, D3DGETDATA_FLUSH also sends the
    // queued commands to the device.
    real.queryDone = [](IDirect3DQuery9* query, bool flush) {
        return query->GetData(nullptr, 0, flush ? D3DGETDATA_FLUSH : 0);
    };
    return real;
}

std::mutex& PlatformMutex() {
    static std::mutex mutex;
    return mutex;
}

// Overrides stored by SetPlatformForTesting and read only under PlatformMutex. An empty member
// means the real call is used.
HiddenD3DDevice::Platform& TestPlatform() {
    static HiddenD3DDevice::Platform platform;
    return platform;
}

// The real calls, each replaced where the test platform has a member.
HiddenD3DDevice::Platform CurrentPlatform() {
    // The table is copied into mPlatform at construction, so SetPlatformForTesting affects only
    // devices constructed after it.
    HiddenD3DDevice::Platform platform = RealPlatform();
    std::lock_guard<std::mutex> lock(PlatformMutex());
    const HiddenD3DDevice::Platform& test = TestPlatform();
    if (test.loadLibrary)
        platform.loadLibrary = test.loadLibrary;
    if (test.getProcAddress)
        platform.getProcAddress = test.getProcAddress;
    if (test.freeLibrary)
        platform.freeLibrary = test.freeLibrary;
    if (test.create9Ex)
        platform.create9Ex = test.create9Ex;
    if (test.createDevice)
        platform.createDevice = test.createDevice;
    if (test.presentEx)
        platform.presentEx = test.presentEx;
    if (test.reset)
        platform.reset = test.reset;
    if (test.release)
        platform.release = test.release;
    if (test.createQuery)
        platform.createQuery = test.createQuery;
    if (test.issueQuery)
        platform.issueQuery = test.issueQuery;
    if (test.queryDone)
        platform.queryDone = test.queryDone;
    return platform;
}

}  // namespace

HiddenD3DDevice::HiddenD3DDevice() : mPlatform(CurrentPlatform()) {
    Create();
}

// The COM objects and the library go first, then the window the device was created on.
HiddenD3DDevice::~HiddenD3DDevice() {
    try {
        Release();
        DestroyHiddenWindow();
    } catch (...) {
        // A destructor raises nothing; the calls above report no failure.
    }
}

void HiddenD3DDevice::SetPlatformForTesting(Platform platform) {
    std::lock_guard<std::mutex> lock(PlatformMutex());
    // Replaces the whole override table, so members left empty here revert to the real calls.
    TestPlatform() = std::move(platform);
}

void HiddenD3DDevice::Create() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    // A D3D object means Create already succeeded, and calling it again does nothing.
    if (mD3D != nullptr) {
        return;
    }
    mLibrary = mPlatform.loadLibrary(kLibraryName);
    if (mLibrary == nullptr) {
        return;
    }
    mCreate9Ex = mPlatform.getProcAddress(mLibrary, kCreate9ExName);
    if (mCreate9Ex == nullptr) {
        mPlatform.freeLibrary(mLibrary);
        mLibrary = nullptr;
        return;
    }
    // From here on, each failure undoes in reverse only the steps that succeeded before it. Every
    // member is left null, so HasDevice is false and a later Create starts over.
    if (!EnsureHiddenWindow(instance)) {
        mCreate9Ex = nullptr;
        mPlatform.freeLibrary(mLibrary);
        mLibrary = nullptr;
        return;
    }
    IDirect3D9Ex* d3d = nullptr;
    // A failing result that still returned an object has that object released before the teardown.
    if (mPlatform.create9Ex(mCreate9Ex, &d3d) != S_OK || d3d == nullptr) {
        if (d3d != nullptr) {
            mPlatform.release(d3d);
        }
        DestroyHiddenWindow();
        mCreate9Ex = nullptr;
        mPlatform.freeLibrary(mLibrary);
        mLibrary = nullptr;
        return;
    }
    mD3D = d3d;

    // Kept in a member because Reset during recovery in Present needs the same parameters.
    mPresentParameters = D3DPRESENT_PARAMETERS{};
    mPresentParameters.BackBufferWidth = kBackBufferSide;
    mPresentParameters.BackBufferHeight = kBackBufferSide;
    mPresentParameters.BackBufferCount = 1;
    mPresentParameters.Windowed = TRUE;
    mPresentParameters.hDeviceWindow = mWindow;
    mPresentParameters.SwapEffect =
        IsWindowsVersionOrLater(6, 2) ? D3DSWAPEFFECT_DISCARD : D3DSWAPEFFECT_FLIPEX;

    IDirect3DDevice9Ex* device = nullptr;
    if (mPlatform.createDevice(mD3D, mWindow, &mPresentParameters, &device) == S_OK &&
        device != nullptr) {
        mDevice = device;
        ShowWindow(mWindow, SW_HIDE);
        IDirect3DQuery9* query = nullptr;
        // A device without the event query still works. PresentAndWait then returns right after
        // PresentEx without waiting.
        if (mPlatform.createQuery(mDevice, &query) == S_OK) {
            mPresentDone = query;
        } else if (query != nullptr) {
            mPlatform.release(query);
        }
        return;
    }
    // A failed device creation also drops the D3D object, the window and the library, so no
    // half-built state remains.
    if (device != nullptr) {
        mPlatform.release(device);
    }
    mDevice = nullptr;
    mPlatform.release(mD3D);
    mD3D = nullptr;
    DestroyHiddenWindow();
    mCreate9Ex = nullptr;
    mPlatform.freeLibrary(mLibrary);
    mLibrary = nullptr;
}

void HiddenD3DDevice::Release() {
    if (mPresentDone != nullptr) {
        mPlatform.release(mPresentDone);
        mPresentDone = nullptr;
    }
    if (mDevice != nullptr) {
        mPlatform.release(mDevice);
        mDevice = nullptr;
    }
    if (mD3D != nullptr) {
        mPlatform.release(mD3D);
        mD3D = nullptr;
    }
    if (mLibrary != nullptr) {
        mPlatform.freeLibrary(mLibrary);
        mLibrary = nullptr;
    }
    mCreate9Ex = nullptr;
}

// Once given up, it returns true without presenting. For example, if the present fails, Create
// rebuilds, and the retry gives S_PRESENT_MODE_CHANGED, a successful Reset leaves mGivenUp false
// and the next call presents normally. A failed Reset makes every later call return true.
bool HiddenD3DDevice::Present() {
    if (mGivenUp) {
        return true;
    }
    if (mD3D == nullptr || mDevice == nullptr) {
        return false;
    }
    if (PresentAndWait() == S_OK) {
        return true;
    }
    // Any result other than S_OK, including S_PRESENT_MODE_CHANGED, rebuilds the whole chain once.
    // This call then returns false whatever the retry gives.
    Release();
    Create();
    if (!HasDevice()) {
        return false;
    }
    const HRESULT again = PresentAndWait();
    if (again == S_PRESENT_MODE_CHANGED) {
        if (mPlatform.reset(mDevice, &mPresentParameters) != S_OK) {
            mGivenUp = true;
        }
    } else if (again != S_OK) {
        mGivenUp = true;
    }
    return false;
}

// Returns the result of PresentEx itself. The wait only delays the return and never changes the
// result.
HRESULT HiddenD3DDevice::PresentAndWait() {
    const HRESULT presented = mPlatform.presentEx(mDevice);
    if (presented != S_OK || mPresentDone == nullptr ||
        mPlatform.issueQuery(mPresentDone) != S_OK) {
        return presented;
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kPresentWaitMs);
    // The first poll pushes the present to the device; an error (a lost
    // device) ends the wait as well as the answer that it is done.
    bool flush = true;
    while (mPlatform.queryDone(mPresentDone, flush) == S_FALSE) {
        if (std::chrono::steady_clock::now() >= deadline) {
            // A query that does not answer within the bound is not waited
            // for again: every later paint would lose the same time.
            mPlatform.release(mPresentDone);
            mPresentDone = nullptr;
            break;
        }
        flush = false;
        std::this_thread::yield();
    }
    return presented;
}

// The window is reused only on the thread that created it and only while it still exists.
// Otherwise it is destroyed and a new one is made on the calling thread.
bool HiddenD3DDevice::EnsureHiddenWindow(HINSTANCE instance) {
    if (mWindow != nullptr) {
        if (mWindowThread == GetCurrentThreadId() && IsWindow(mWindow)) {
            return true;
        }
        DestroyHiddenWindow();
    }
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(5));
    windowClass.lpszClassName = kClassName;
    // Fails when the class exists already; the existing class serves.
    RegisterClassExW(&windowClass);
    mWindow = CreateWindowExW(0, kClassName, kWindowName, WS_POPUP, 0, 0, kBackBufferSide,
                              kBackBufferSide, nullptr, nullptr, instance, nullptr);
    // Records the creating thread, because only that thread may call DestroyWindow on it.
    mWindowThread = mWindow != nullptr ? GetCurrentThreadId() : 0;
    return mWindow != nullptr;
}

void HiddenD3DDevice::DestroyHiddenWindow() {
    if (mWindow == nullptr) {
        return;
    }
    if (mWindowThread == GetCurrentThreadId()) {
        DestroyWindow(mWindow);
    } else {
        // Only the owning thread can destroy it; DefWindowProcW destroys the
        // window there on WM_CLOSE. A window whose thread has ended is gone
        // already and the post just fails.
        PostMessageW(mWindow, WM_CLOSE, 0, 0);
    }
    // Cleared even when only a WM_CLOSE was posted, so this object never uses the old handle
    // again.
    mWindow = nullptr;
    mWindowThread = 0;
}

}  // namespace Highlights
