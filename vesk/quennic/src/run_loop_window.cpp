#include <quennic/util/run_loop_window.h>

#include <mutex>
#include <utility>

#include <windows.h>

#include <quennic/util/exception.h>

#include "kit_window_procedure.h"

namespace quennic::util {
namespace {

constexpr char kWindowClassName[] = "QuennicRunLoopWindow";

// Registers the kit's window class once per process. A failed registration
// is tried again by the next window.
void RegisterKitWindowClass() {
    static std::mutex registering;
    static bool registered = false;
    std::lock_guard<std::mutex> hold(registering);
    if (registered) {
        return;
    }
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &detail::KitWindowProcedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kWindowClassName;
    if (RegisterClassExA(&windowClass) == 0) {
        const DWORD error = GetLastError();
        if (error != ERROR_CLASS_ALREADY_EXISTS) {
            ThrowSystemError(QUENNIC_HERE, static_cast<std::int32_t>(error));
        }
    }
    registered = true;
}

HWND CreateKitWindow(DWORD extendedStyle, DWORD style, HWND parent) {
    RegisterKitWindowClass();
    const HWND window = CreateWindowExA(extendedStyle, kWindowClassName, "", style, 0, 0, 0, 0,
                                        parent, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window == nullptr) {
        ThrowSystemError(QUENNIC_HERE, static_cast<std::int32_t>(GetLastError()));
    }
    return window;
}

}  // namespace

RunLoopWindow RunLoopWindow::CreateMessageWindow() {
    return RunLoopWindow(CreateKitWindow(0, 0, HWND_MESSAGE));
}

RunLoopWindow RunLoopWindow::CreateTopLevelWindow() {
    // Not WS_VISIBLE: the window is never shown. The tool-window style keeps
    // it out of the task bar and the Alt+Tab list should anything show it.
    return RunLoopWindow(CreateKitWindow(WS_EX_TOOLWINDOW, WS_POPUP, nullptr));
}

RunLoopWindow::RunLoopWindow(RunLoopWindow&& other) noexcept
    : handle(std::exchange(other.handle, nullptr)) {}

RunLoopWindow& RunLoopWindow::operator=(RunLoopWindow&& other) noexcept {
    if (this != &other) {
        RunLoopWindow old(std::move(*this));
        handle = std::exchange(other.handle, nullptr);
    }
    return *this;
}

RunLoopWindow::~RunLoopWindow() {
    if (handle != nullptr) {
        DestroyWindow(static_cast<HWND>(handle));
    }
}

}  // namespace quennic::util
