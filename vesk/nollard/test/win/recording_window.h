#pragma once

// A window of the test's own thread that records the messages it receives.

#include <windows.h>

#include <cstdint>
#include <vector>

namespace Nollard::testing {

struct Received {
    UINT message = 0;
    WPARAM wparam = 0;
    LPARAM lparam = 0;
};

class RecordingWindow {
public:
    // style: the window's style; parent: for a child window; menu: a menu bar
    // (or a child's id).
    explicit RecordingWindow(DWORD style = WS_OVERLAPPEDWINDOW, HWND parent = nullptr,
                             HMENU menu = nullptr) {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kClassName;
        RegisterClassExW(&windowClass);  // a second registration fails harmlessly
        window_ = CreateWindowExW(0, kClassName, L"recording", style, 0, 0, 200, 100, parent, menu,
                                  GetModuleHandleW(nullptr), this);
    }
    RecordingWindow(const RecordingWindow&) = delete;
    RecordingWindow& operator=(const RecordingWindow&) = delete;
    ~RecordingWindow() { Destroy(); }

    HWND handle() const { return window_; }
    void Destroy() {
        if (window_ != nullptr && IsWindow(window_)) {
            DestroyWindow(window_);
        }
    }

    // The recorded messages of interest, after dispatching what is queued.
    std::vector<Received> Messages(std::initializer_list<UINT> of) {
        Pump();
        std::vector<Received> selected;
        for (const Received& r : received_) {
            for (UINT m : of) {
                if (r.message == m) {
                    selected.push_back(r);
                }
            }
        }
        return selected;
    }

    static void Pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                continue;
            }
            DispatchMessageW(&msg);
        }
    }

private:
    static constexpr wchar_t kClassName[] = L"NollardTestRecordingWindow";

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<RecordingWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self != nullptr) {
            self->received_.push_back(Received{message, wparam, lparam});
        }
        // The commands are only recorded, never carried out.
        if (message == WM_SYSCOMMAND || message == WM_APPCOMMAND) {
            return 0;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

    HWND window_ = nullptr;
    std::vector<Received> received_;
};

}  // namespace Nollard::testing
