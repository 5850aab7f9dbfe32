#pragma once

// A small Direct3D 9Ex device on a hidden 10 x 10 window, presented once
// before every layered-window update of an overlay. The overlays draw the same
// way whatever it reports; the check only keeps a presenting device alive next
// to them. Direct3D 9 is loaded at run time, so a system without it (or
// without its 9Ex entry point) simply has no device.
//
// Life: without device -> with device (Create) -> re-created once after each
// failed present -> given up after a present that the re-creation does not
// cure; a given-up object answers Present with true and touches Direct3D no
// more. An object that never got a device stays so (Present returns false).
//
// Each present is carried out before Present returns (up to a bound): the
// plane hands its picture to the layered window right after, and under Wine
// both go to the X server over one connection shared by the process; an X
// error read by Direct3D's own rendering thread while the plane's thread waits
// there for a reply deadlocks both in Xlib, and every later window creation in
// the process with them.
//
// Threads: built on the main thread inside a plane factory; Present runs on
// the plane's worker. A window can only be destroyed by the thread that made
// it, so the hidden window is destroyed directly by its own thread and
// otherwise closed with a posted WM_CLOSE (handled by DefWindowProcW on that
// thread). A re-creation on the thread that owns the window reuses it, so no
// re-creation leaves a window behind.

#include <windows.h>

#include <d3d9.h>

#include <functional>

namespace Highlights {

class HiddenD3DDevice {
public:
    // The calls into the Direct3D library; tests replace them to reach the
    // failure paths no real driver shows on demand. Empty members mean the
    // real calls. The pointers handed out by replacements are never
    // dereferenced except through these same calls.
    struct Platform {
        std::function<HMODULE(const wchar_t* name)> loadLibrary;
        std::function<FARPROC(HMODULE library, const char* name)> getProcAddress;
        std::function<void(HMODULE library)> freeLibrary;
        // Direct3DCreate9Ex through the entry point found above.
        std::function<HRESULT(FARPROC create9Ex, IDirect3D9Ex** d3d)> create9Ex;
        std::function<HRESULT(IDirect3D9Ex* d3d, HWND window, D3DPRESENT_PARAMETERS* parameters,
                              IDirect3DDevice9Ex** device)>
            createDevice;
        std::function<HRESULT(IDirect3DDevice9Ex* device)> presentEx;
        std::function<HRESULT(IDirect3DDevice9Ex* device, D3DPRESENT_PARAMETERS* parameters)> reset;
        std::function<void(IUnknown* object)> release;
        // The event query that tells when the device has carried out the
        // commands issued before it: made with the device, issued after
        // each present, then polled (S_FALSE while not yet; flush pushes the
        // device's commands on).
        std::function<HRESULT(IDirect3DDevice9Ex* device, IDirect3DQuery9** query)> createQuery;
        std::function<HRESULT(IDirect3DQuery9* query)> issueQuery;
        std::function<HRESULT(IDirect3DQuery9* query, bool flush)> queryDone;
    };

    // How long Present waits at most for the device to carry out a present.
    static constexpr int kPresentWaitMs = 500;

    HiddenD3DDevice();
    ~HiddenD3DDevice();
    HiddenD3DDevice(const HiddenD3DDevice&) = delete;
    HiddenD3DDevice& operator=(const HiddenD3DDevice&) = delete;

    // Loads the library and creates the hidden window and the device; every
    // failure leaves the object without a device.
    void Create();
    // Releases the device and the Direct3D object and unloads the library.
    // The hidden window stays for the next Create on the same thread.
    void Release();
    // Presents once; true when the present succeeded or the object has given
    // up. A failed present re-creates the device once and presents again. A
    // present that succeeded is carried out by the device before this returns
    // (or kPresentWaitMs has passed: a device that misses the bound once is
    // not waited for again).
    bool Present();

    bool HasDevice() const { return mD3D != nullptr && mDevice != nullptr; }
    bool HasGivenUp() const { return mGivenUp; }
    HWND WindowForTesting() const { return mWindow; }

    // The calls used by objects constructed from now on (the real ones for
    // empty members).
    static void SetPlatformForTesting(Platform platform);

private:
    void DestroyHiddenWindow();
    // PresentEx, and on success the wait for the device to carry it out.
    HRESULT PresentAndWait();
    bool EnsureHiddenWindow(HINSTANCE instance);

    IDirect3D9Ex* mD3D = nullptr;
    HMODULE mLibrary = nullptr;
    FARPROC mCreate9Ex = nullptr;
    D3DPRESENT_PARAMETERS mPresentParameters{};
    IDirect3DDevice9Ex* mDevice = nullptr;
    // Made with the device; without it the presents are not waited for.
    IDirect3DQuery9* mPresentDone = nullptr;
    bool mGivenUp = false;
    // The hidden window and the thread that made it.
    HWND mWindow = nullptr;
    DWORD mWindowThread = 0;
    Platform mPlatform;
};

}  // namespace Highlights
