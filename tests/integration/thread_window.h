#pragma once

// A window on a thread of its own that records every message of interest it
// receives (WM_COPYDATA with its bytes), so that a test can wait for messages
// sent or posted by another process while its own thread does something else.

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nollard::integration {

struct Recorded {
    UINT message = 0;
    WPARAM wparam = 0;
    LPARAM lparam = 0;
    // WM_COPYDATA: the structure's tag and the bytes it carried.
    ULONG_PTR copyTag = 0;
    std::string copyBytes;
};

class ThreadWindow {
public:
    struct Options {
        std::wstring title = L"nollard test window";
        DWORD style = WS_OVERLAPPEDWINDOW;
        bool messageOnly = false;
        bool withMenuBar = false;
        bool visible = false;
        // The colour the window is painted in; CLR_INVALID for the system's.
        COLORREF background = CLR_INVALID;
        // Rectangles (client coordinates) painted over the background, in
        // order.
        struct Patch {
            RECT rect;
            COLORREF colour;
        };
        std::vector<Patch> patches;
        int x = 600;
        int y = 300;
        int width = 400;
        int height = 300;
    };

    explicit ThreadWindow(Options options) : options_(std::move(options)) {
        thread_ = std::thread([this] { Run(); });
        std::unique_lock<std::mutex> hold(mutex_);
        changed_.wait(hold, [this] { return started_; });
    }
    ThreadWindow() : ThreadWindow(Options{}) {}
    ThreadWindow(const ThreadWindow&) = delete;
    ThreadWindow& operator=(const ThreadWindow&) = delete;
    ~ThreadWindow() {
        Destroy();
        thread_.join();
    }

    HWND handle() const { return window_; }
    HMENU menuBar() const { return menuBar_; }
    LPARAM AsParameter() const { return reinterpret_cast<LPARAM>(window_); }

    // Destroys the window on its thread (the thread then ends).
    void Destroy() {
        if (window_ != nullptr && !closing_) {
            closing_ = true;
            PostMessageW(window_, WM_CLOSE, 0, 0);
        }
    }

    std::vector<Recorded> Received(UINT message) {
        std::lock_guard<std::mutex> hold(mutex_);
        std::vector<Recorded> selected;
        for (const Recorded& r : received_) {
            if (r.message == message) {
                selected.push_back(r);
            }
        }
        return selected;
    }
    std::vector<Recorded> All() {
        std::lock_guard<std::mutex> hold(mutex_);
        return received_;
    }

    // Waits until at least count messages of the kind have arrived.
    bool WaitFor(UINT message, std::size_t count, std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> hold(mutex_);
        return changed_.wait_for(hold, timeout, [&] {
            std::size_t seen = 0;
            for (const Recorded& r : received_) {
                seen += r.message == message ? 1 : 0;
            }
            return seen >= count;
        });
    }

    void Clear() {
        std::lock_guard<std::mutex> hold(mutex_);
        received_.clear();
    }

private:
    static constexpr wchar_t kClassName[] = L"NollardIntegrationWindow";
    // The restart channel's request, recorded and answered 0.
    static constexpr UINT kRestartRequest = 0x401;

    static bool Interesting(UINT message) {
        return message == WM_INITMENU || message == WM_INITMENUPOPUP || message == WM_SYSCOMMAND ||
               message == WM_APPCOMMAND || message == kRestartRequest || message == WM_COPYDATA ||
               (message >= 0x9F41 && message <= 0xA082);
    }

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        auto* self = reinterpret_cast<ThreadWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self != nullptr && Interesting(message)) {
            Recorded recorded;
            recorded.message = message;
            recorded.wparam = wparam;
            recorded.lparam = lparam;
            if (message == WM_COPYDATA) {
                // The data lives only while the message is handled.
                const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
                recorded.lparam = 0;
                recorded.copyTag = data->dwData;
                recorded.copyBytes.assign(static_cast<const char*>(data->lpData), data->cbData);
            }
            {
                std::lock_guard<std::mutex> hold(self->mutex_);
                self->received_.push_back(std::move(recorded));
            }
            self->changed_.notify_all();
            if (message == WM_COPYDATA) {
                return TRUE;
            }
            // Commands are recorded, not carried out.
            if (message == WM_SYSCOMMAND || message == WM_APPCOMMAND ||
                message == kRestartRequest || message >= 0x9F41) {
                return 0;
            }
        }
        if (self != nullptr && message == WM_ERASEBKGND && self->background_ != nullptr) {
            const HDC dc = reinterpret_cast<HDC>(wparam);
            RECT client{};
            GetClientRect(window, &client);
            FillRect(dc, &client, self->background_);
            // The stock DC brush takes each colour: no brush to own.
            for (const Options::Patch& patch : self->options_.patches) {
                SetDCBrushColor(dc, patch.colour);
                FillRect(dc, &patch.rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
            }
            return 1;
        }
        if (message == WM_CLOSE) {
            DestroyWindow(window);
            return 0;
        }
        if (message == WM_DESTROY) {
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

    void Run() {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kClassName;
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        RegisterClassExW(&windowClass);  // once per process; later calls fail harmlessly
        if (options_.background != CLR_INVALID) {
            background_ = CreateSolidBrush(options_.background);
        }
        if (options_.withMenuBar) {
            menuBar_ = CreateMenu();
            AppendMenuW(menuBar_, MF_STRING, 1, L"&File");
        }
        window_ = CreateWindowExW(0, kClassName, options_.title.c_str(), options_.style, options_.x,
                                  options_.y, options_.width, options_.height,
                                  options_.messageOnly ? HWND_MESSAGE : nullptr, menuBar_,
                                  GetModuleHandleW(nullptr), nullptr);
        if (window_ != nullptr) {
            SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
            // Messages from Nollard's process.
            for (UINT m = 0x9F41; m <= 0xA082; ++m) {
                ChangeWindowMessageFilterEx(window_, m, MSGFLT_ALLOW, nullptr);
            }
            ChangeWindowMessageFilterEx(window_, WM_COPYDATA, MSGFLT_ALLOW, nullptr);
            if (options_.visible) {
                ShowWindow(window_, SW_SHOW);
                UpdateWindow(window_);
            }
        }
        {
            std::lock_guard<std::mutex> hold(mutex_);
            started_ = true;
        }
        changed_.notify_all();
        MSG msg;
        while (window_ != nullptr && GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (background_ != nullptr) {
            DeleteObject(background_);
        }
    }

    Options options_;
    std::thread thread_;
    HWND window_ = nullptr;
    HMENU menuBar_ = nullptr;
    HBRUSH background_ = nullptr;
    bool closing_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool started_ = false;
    std::vector<Recorded> received_;
};

}  // namespace nollard::integration
