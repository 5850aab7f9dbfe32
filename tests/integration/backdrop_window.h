/*
 * Shows a full-screen popup of one solid colour, created and pumped on a thread of its own. The
 * constructor blocks until that thread has tried to create the window. The destructor posts
 * WM_CLOSE, whose default handling destroys the window; WM_DESTROY then ends the message loop, and
 * the thread is joined.
 */
#pragma once

// A window of one colour over the whole screen, for what overlays let
// through to be told from what they draw.

#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace nollard::integration {

// Painted by a thread of its own; not topmost, so overlays lie above it.
class Backdrop {
public:
    explicit Backdrop(COLORREF colour) : colour_(colour) {
        thread_ = std::thread([this] { Run(); });
        std::unique_lock<std::mutex> hold(mutex_);
        // ready_ is set even when creation failed, so handle() may return null afterwards.
        started_.wait(hold, [this] { return ready_; });
    }
    Backdrop(const Backdrop&) = delete;
    Backdrop& operator=(const Backdrop&) = delete;
    ~Backdrop() {
        // A null window means Run never entered its loop, so join returns without any message.
        if (window_ != nullptr) {
            PostMessageW(window_, WM_CLOSE, 0, 0);
        }
        thread_.join();
    }
    HWND handle() const { return window_; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == WM_DESTROY) {
            // Ends GetMessageW in Run, which then unregisters the class and deletes the brush.
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

    void Run() {
        HBRUSH brush = CreateSolidBrush(colour_);
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        // The default erase handling fills the whole client area with this brush, so it must
        // outlive the window.
        windowClass.hbrBackground = brush;
        windowClass.lpszClassName = L"NollardHighlightsBackdrop";
        RegisterClassExW(&windowClass);
        window_ =
            CreateWindowExW(0, windowClass.lpszClassName, L"backdrop", WS_POPUP | WS_VISIBLE, 0, 0,
                            GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                            nullptr, GetModuleHandleW(nullptr), nullptr);
        if (window_ != nullptr) {
            UpdateWindow(window_);
        }
        {
            std::lock_guard<std::mutex> hold(mutex_);
            ready_ = true;
        }
        started_.notify_all();
        MSG msg;
        while (window_ != nullptr && GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        UnregisterClassW(windowClass.lpszClassName, GetModuleHandleW(nullptr));
        DeleteObject(brush);
    }

    COLORREF colour_;
    std::thread thread_;
    // Written before ready_ is set under mutex_, so the constructor reads it only after its wait.
    HWND window_ = nullptr;
    std::mutex mutex_;
    std::condition_variable started_;
    bool ready_ = false;
};

}  // namespace nollard::integration
