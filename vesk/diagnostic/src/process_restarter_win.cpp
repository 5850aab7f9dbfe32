// The Windows side of the restart channel: the listening thread with its
// hidden window, the window procedure and the sending of requests.
#include <vesk/diagnostic/process_restarter.h>

#include <exception>
#include <utility>

#include <windows.h>

#include <utils/string_format.h>
#include <utils/thread_name.h>
#include <utils/utf8.h>
#include <vesk/platform/process.h>
#include <vesk/util/process_termination.h>
#include <vesk/util/suite_files.h>

#include "log.h"

namespace vesk::diagnostic {

namespace {

const wchar_t window_class_name[] = L"VeskTessaro_Hidden_Window_Class";
constexpr char thread_name[] = "ProcessRestarter win messages thread";
constexpr char routine_function[] = "vesk::diagnostic::ProcessRestarter::listening_routine";

// 100-nanosecond intervals between 1601 (FILETIME) and 1970.
constexpr std::int64_t unix_epoch_in_filetime = 116444736000000000;

std::int64_t system_time_since_1970() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER value{};
    value.LowPart = now.dwLowDateTime;
    value.HighPart = now.dwHighDateTime;
    return static_cast<std::int64_t>(value.QuadPart) - unix_epoch_in_filetime;
}

bool post_thread_quit(std::uint32_t thread_id) {
    return PostThreadMessageW(thread_id, WM_QUIT, 0, 0) != FALSE;
}

// A handle of the calling thread that can be waited on, or null.
std::shared_ptr<void> own_thread_handle() {
    HANDLE handle = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &handle,
                         SYNCHRONIZE, FALSE, 0)) {
        return nullptr;
    }
    return std::shared_ptr<void>(handle, [](void* owned) { CloseHandle(owned); });
}

bool start_detached(const std::string& executable_path) {
    // The Process object goes at once; the started program runs on.
    vesk::platform::Process process(executable_path);
    return process.start(true, {});
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_RESTART_COMPONENT: {
            auto* restarter =
                reinterpret_cast<ProcessRestarter*>(GetWindowLongPtrW(window, GWLP_USERDATA));
            if (restarter == nullptr) {
                VESK_DIAGNOSTIC_LOG(spdlog::level::err, "vesk::diagnostic::window_procedure",
                                    "Failed to GetWindowLongPtr with this_ from hwnd window");
                return 0;
            }
            // No exception may cross into the message dispatch.
            try {
                const auto type = static_cast<component_type>(
                    static_cast<std::int32_t>(static_cast<std::uint32_t>(wparam & 0xFFFFFFFFu)));
                restarter->serve_restart_request(type);
            } catch (const std::exception& error) {
                VESK_DIAGNOSTIC_LOG(
                    spdlog::level::err, "vesk::diagnostic::window_procedure",
                    utils::string::format("Restart request failed: %s", error.what()));
            } catch (...) {
                VESK_DIAGNOSTIC_LOG(spdlog::level::err, "vesk::diagnostic::window_procedure",
                                    "Restart request failed");
            }
            // The sender learns nothing.
            return 0;
        }
        default:
            return DefWindowProcW(window, message, wparam, lparam);
    }
}

}  // namespace

restarter_platform restarter_platform::system() {
    restarter_platform platform;
    platform.now = &system_time_since_1970;
    platform.kill = [](const std::string& name) { return vesk::util::platform::kill(name); };
    platform.start = &start_detached;
    platform.install_directory = &vesk::util::platform::install_directory_path;
    platform.post_quit = &post_thread_quit;
    return platform;
}

ProcessRestarter::~ProcessRestarter() {
    stop_listening();
}

bool ProcessRestarter::listen_channel() {
    std::lock_guard<std::mutex> hold(mutex_);
    if (listening_) {
        VESK_DIAGNOSTIC_LOG(spdlog::level::warn,
                            "vesk::diagnostic::ProcessRestarter::listen_channel",
                            "ProcessRestarter::listen_channel is already listening!");
        return false;
    }
    std::promise<bool> ready;
    std::future<bool> window_ready = ready.get_future();
    listening_ = true;
    try {
        thread_ = std::thread(&ProcessRestarter::listening_routine, this, std::move(ready));
    } catch (...) {
        listening_ = false;
        throw;
    }
    // Only a thread that owns a window can be stopped by closing it.
    if (!window_ready.get()) {
        thread_.join();
        thread_ = std::thread();
        thread_handle_.reset();
        listening_ = false;
        return false;
    }
    return true;
}

void ProcessRestarter::listening_routine(std::promise<bool> ready) {
    bool reported = false;
    try {
        VESK_DIAGNOSTIC_LOG(spdlog::level::debug, routine_function,
                            "Started ProcessRestarter window messages thread");
        utils::set_current_thread_name(thread_name);
        thread_handle_ = own_thread_handle();
        thread_id_ = GetCurrentThreadId();

        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = &window_procedure;
        window_class.hInstance = instance;
        window_class.lpszClassName = window_class_name;
        // A second registration in this process fails; the class stays usable.
        RegisterClassW(&window_class);

        const std::wstring name = utils::string::from_utf8(component_window_name(own_type_));
        // Top-level, so that FindWindowW of another process finds it; never shown.
        const HWND window = CreateWindowExW(0, window_class_name, name.c_str(), 0, 0, 0, 0, 0,
                                            nullptr, nullptr, instance, nullptr);
        if (window == nullptr) {
            VESK_DIAGNOSTIC_LOG(spdlog::level::err, routine_function,
                                "Failed to create a hidden window");
            reported = true;
            ready.set_value(false);
            return;
        }
        // Processes of another integrity level may send the request.
        ChangeWindowMessageFilterEx(window, WM_RESTART_COMPONENT, MSGFLT_ALLOW, nullptr);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        window_ = window;
        reported = true;
        ready.set_value(true);

        MSG message{};
        while (listening_) {
            if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
                break;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // The loop can also end before the window went (listening cleared
        // between the close request and its dispatch).
        if (IsWindow(window)) {
            DestroyWindow(window);
        }
        window_ = nullptr;
        VESK_DIAGNOSTIC_LOG(spdlog::level::debug, routine_function,
                            "Stopped ProcessRestarter window messages thread");
    } catch (const std::exception& error) {
        VESK_DIAGNOSTIC_LOG(spdlog::level::err, routine_function,
                            utils::string::format("Listening failed: %s", error.what()));
    } catch (...) {
        VESK_DIAGNOSTIC_LOG(spdlog::level::err, routine_function, "Listening failed");
    }
    if (!reported) {
        ready.set_value(false);
    }
}

void ProcessRestarter::stop_listening() {
    std::lock_guard<std::mutex> hold(mutex_);
    if (!listening_) {
        VESK_DIAGNOSTIC_LOG(spdlog::level::warn,
                            "vesk::diagnostic::ProcessRestarter::stop_listening",
                            "ProcessRestarter::stop_listening is not working!");
        return;
    }
    close_hidden_window();
    listening_ = false;
    // The listening thread never takes the mutex, so joining under it is safe.
    if (thread_.joinable()) {
        thread_.join();
    }
    thread_ = std::thread();
    thread_handle_.reset();
}

void ProcessRestarter::close_hidden_window() {
    // The window procedure destroys the window, whose WM_DESTROY ends the loop.
    // A null window must not be posted to: that message would land in the
    // caller's own queue.
    const auto window = static_cast<HWND>(window_.load());
    if (window != nullptr && PostMessageW(window, WM_CLOSE, 0, 0)) {
        return;
    }
    // The window is gone already (someone else closed it, which ends the
    // loop as well): wake the loop directly, but only while the thread still
    // runs. The id is safe to use only while the handle is held: the id of a
    // thread that is gone may name another thread, of any process.
    const HANDLE thread = thread_handle_.get();
    if (platform_.post_quit && thread != nullptr &&
        WaitForSingleObject(thread, 0) == WAIT_TIMEOUT) {
        platform_.post_quit(thread_id_);
    }
}

void ProcessRestarter::send_restart_request(component_type peer) {
    const std::string name = component_window_name(peer);
    const HWND window = FindWindowW(nullptr, utils::string::from_utf8(name).c_str());
    if (window == nullptr) {
        return;
    }
    // Bounded: a peer that hangs must not hold the caller (the watchdog)
    // forever. The peer normally ends this process before it answers.
    DWORD_PTR answer = 0;
    const LRESULT sent = SendMessageTimeoutW(
        window, WM_RESTART_COMPONENT, static_cast<WPARAM>(static_cast<std::int32_t>(own_type_)), 0,
        SMTO_ABORTIFHUNG, static_cast<UINT>(platform_.send_timeout.count()), &answer);
    const char* function = "vesk::diagnostic::ProcessRestarter::send_restart_request";
    if (sent == 0) {
        VESK_DIAGNOSTIC_LOG(
            spdlog::level::warn, function,
            utils::string::format("Restart request to %s window was not answered (error %lu)",
                                  name.c_str(), static_cast<unsigned long>(GetLastError())));
    }
    VESK_DIAGNOSTIC_LOG(spdlog::level::debug, function,
                        utils::string::format("Sent restart request to %s window", name.c_str()));
}

}  // namespace vesk::diagnostic
