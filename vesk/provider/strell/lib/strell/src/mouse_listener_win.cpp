// The mouse listener's own raw-input thread: a message-only window
// registered for raw mouse input in sink mode, whose WM_INPUT feeds
// OnMouseMove with the cursor position and the system time.

#include <quorvane/strell/mouse_listener.h>

#include <cstdint>
#include <vector>

#include <windows.h>

#include <quennic/util/caught_exception.h>
#include <quennic/util/exception.h>
#include <quennic/util/run_loop_window.h>
#include <quennic/util/system_run_loop.h>
#include <quorvane/strell/cursor.h>
#include <utils/string_format.h>

namespace quorvane::strell {

// The window procedure of the own thread's run loop; the user data is the
// listener.
struct MouseListenerRawInput {
    static std::intptr_t WndProc(void* window, unsigned message, std::uintptr_t wParam,
                                 std::intptr_t lParam, void* userData) {
        if (message != WM_INPUT) {
            return DefWindowProcA(static_cast<HWND>(window), message, wParam, lParam);
        }
        const auto input = reinterpret_cast<HRAWINPUT>(lParam);
        UINT size = 0;
        // A failed query answers (UINT)-1 and leaves the size at 0.
        if (GetRawInputData(input, RID_INPUT, nullptr, &size, sizeof(RAWINPUTHEADER)) != 0 ||
            size == 0) {
            QUORVANE_STRELL_LOG(spdlog::level::warn, "MouseListener::WndProc",
                                utils::string::format("GetRawInputData (...) == %u", size));
            return 0;
        }
        std::vector<std::uint8_t> data(size, 0);
        if (GetRawInputData(input, RID_INPUT, data.data(), &size, sizeof(RAWINPUTHEADER)) != size) {
            QUORVANE_STRELL_LOG(spdlog::level::warn, "MouseListener::WndProc",
                                utils::string::format("GetRawInputData (...) == %u", size));
            return 0;
        }
        const auto* header = reinterpret_cast<const RAWINPUTHEADER*>(data.data());
        if (header->dwType == RIM_TYPEMOUSE) {
            // The record itself is not used: the cursor position already has
            // the system's acceleration applied.
            static_cast<MouseListener*>(userData)->OnMouseMove(Cursor::GetInstance()->GetPosition(),
                                                               quennic::util::TimeSpec::Now());
        }
        return 0;
    }

    // The raw mouse input registration of the thread's window, removed again
    // when the thread leaves its loop.
    class InputDevice {
    public:
        explicit InputDevice(HWND window) {
            RAWINPUTDEVICE device{};
            device.usUsagePage = 0x01;  // generic desktop
            device.usUsage = 0x02;      // mouse
            device.dwFlags = RIDEV_INPUTSINK;
            device.hwndTarget = window;
            if (!RegisterRawInputDevices(&device, 1, sizeof(device))) {
                const auto error = static_cast<std::int32_t>(GetLastError());
                throw quennic::util::Exception(
                    error, quennic::util::Exception::SystemErrorMessage(error),
                    quennic::util::SourceLocation{__FILE__, __LINE__,
                                                  "MouseListener::Run::InputDevice::InputDevice"});
            }
        }
        ~InputDevice() {
            RAWINPUTDEVICE device{};
            device.usUsagePage = 0x01;
            device.usUsage = 0x02;
            device.dwFlags = RIDEV_REMOVE;
            device.hwndTarget = nullptr;
            RegisterRawInputDevices(&device, 1, sizeof(device));
        }
        InputDevice(const InputDevice&) = delete;
        InputDevice& operator=(const InputDevice&) = delete;
    };
};

void MouseListener::Run() {
    try {
        lastPosition = Cursor::GetInstance()->GetPosition();
        lastDelta = Offset{};
        lastTime = quennic::util::TimeSpec::Now();
        quennic::util::RunLoopWindow window = quennic::util::RunLoopWindow::CreateMessageWindow();
        quennic::util::SystemRunLoop runLoop("MouseListener",
                                             quennic::util::RunLoop::FIFOJobExecutionPolicy{},
                                             &MouseListenerRawInput::WndProc, this, window);
        MouseListenerRawInput::InputDevice registration(static_cast<HWND>(window.GetHandle()));
        runLoop.Start();
    } catch (...) {
        QUORVANE_STRELL_LOG(
            spdlog::level::err, "MouseListener::Run",
            utils::string::format("%s\n", quennic::util::DescribeCaughtException().c_str()));
    }
}

void MouseListener::StopOwnThread() {
    quennic::util::SystemRunLoop::QuitThread(*this);
}

}  // namespace quorvane::strell
