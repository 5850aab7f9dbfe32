#include <nollard/win/main_window.h>

#include <exception>
#include <type_traits>
#include <variant>

#include <Highlights/HighlightPosition.h>
#include <Highlights/HighlightsController.h>
#include <nollard/messages.h>
#include <nollard/win/process_globals.h>
#include <quorvane/nollard/edges_hits_processor.h>
#include <utils/string_format.h>

#include "log.h"

namespace Nollard {

static_assert(kMouseEventWheel == MOUSEEVENTF_WHEEL && kMouseEventHWheel == MOUSEEVENTF_HWHEEL,
              "mouse_event flags");
static_assert(kKeyEventUnicode == KEYEVENTF_UNICODE, "SendInput flag");
static_assert(kWindowMessageClose == WM_CLOSE && kWindowMessageQuit == WM_QUIT,
              "standard messages");

namespace {

// The system-menu flag of WM_INITMENUPOPUP, in lParam's high word.
constexpr LPARAM kSystemMenuPopup = 0x10000;

HWND AsWindow(WindowHandle handle) {
    return reinterpret_cast<HWND>(handle);
}

ListenerSet& SetOf(ListenerKind kind) {
    switch (kind) {
        case ListenerKind::lockKeys:
            return g_lockKeyListeners;
        case ListenerKind::inputEvents:
            return g_inputEventListeners;
        case ListenerKind::deviceKeys:
            break;
    }
    return g_deviceKeyListeners;
}

const char* KindName(ListenerKind kind) {
    switch (kind) {
        case ListenerKind::lockKeys:
            return "Lock-key";
        case ListenerKind::inputEvents:
            return "Input-event";
        case ListenerKind::deviceKeys:
            break;
    }
    return "Device-key";
}

// The process's edge-hit bridge, which takes its own lock inside.
class BridgeWindows : public EdgeHitWindows {
public:
    void Add(WindowHandle window) override {
        Quorvane::Nollard::edges_hits.add_window(AsWindow(window));
    }
    void Remove(WindowHandle window) override {
        Quorvane::Nollard::edges_hits.remove_window(AsWindow(window));
    }
};

void SendOneInput(INPUT input) {
    SendInput(1, &input, sizeof input);
}

// The highlight requests each call one operation of the process-wide
// controller (a reference taken for the call) with the process's display
// snapshot; the position requests call the pointer state.
struct HighlightRequestRunner {
    static Highlights::HighlightPosition& Position() {
        return Highlights::HighlightPosition::Instance();
    }
    void operator()(const HighlightStartVignette& start) const {
        Highlights::GetHighlightsController()->StartVignette(g_displays, start.size, start.alpha);
    }
    void operator()(const HighlightStartMagnifier& start) const {
        Highlights::GetHighlightsController()->StartMagnifier(g_displays, start.size, start.colour,
                                                              0);
    }
    void operator()(const HighlightStartPointerDot& start) const {
        Highlights::GetHighlightsController()->StartPointerDot(g_displays, start.size, start.colour,
                                                               0);
    }
    void operator()(const HighlightStartBlankScreen&) const {
        Highlights::GetHighlightsController()->StartBlankScreen(g_displays);
    }
    void operator()(const HighlightStartCursor&) const {
        Highlights::GetHighlightsController()->StartCursor(g_displays);
    }
    void operator()(const HighlightStartAnnotation& start) const {
        Highlights::GetHighlightsController()->StartAnnotation(g_displays, start.size,
                                                               start.penColour);
    }
    void operator()(const HighlightStartRectangle& start) const {
        Highlights::GetHighlightsController()->StartRectangle(g_displays, start.alpha);
    }
    void operator()(const HighlightStop&) const {
        Highlights::GetHighlightsController()->StopCurrentFeature();
    }
    void operator()(const HighlightDestroy&) const {
        Highlights::GetHighlightsController()->DestroyCurrentFeature();
    }
    void operator()(const HighlightDestroyKeepAnnotation&) const {
        Highlights::GetHighlightsController()->DestroyCurrentFeatureKeepAnnotation();
    }
    void operator()(const HighlightMove& move) const {
        Highlights::GetHighlightsController()->UpdatePositionDelta(move.dx, move.dy);
    }
    void operator()(const HighlightFreeze& freeze) const {
        Highlights::GetHighlightsController()->SetHighlightFreeze(freeze.on);
    }
    void operator()(const HighlightResetAnnotation&) const {
        Highlights::GetHighlightsController()->ResetAnnotationCoordinates();
    }
    void operator()(const PositionStartAtCenter& request) const {
        Position().SetStartAtCenter(request.on);
    }
    void operator()(const PositionSyncCursor& request) const {
        Position().SetSyncSystemCursor(request.on);
    }
    void operator()(const PositionResetToCenter& request) const {
        Position().ResetToCenterRequest(g_displays, request.conditional);
    }
    void operator()(const PositionSetFromCursor&) const { Position().SetFromCursor(); }
    void operator()(const PositionMoveCursor& move) const {
        Position().MoveCursorBy(move.dx, move.dy);
    }
};

struct RequestRunner {
    void operator()(const InjectWheel& wheel) const {
        mouse_event(wheel.flags, 0, 0, static_cast<DWORD>(wheel.delta), 0);
    }
    void operator()(const InjectKeybdEvent& key) const {
        keybd_event(key.virtualKey, key.scanCode, key.flags, 0);
    }
    void operator()(const InjectNothing&) const {}
    void operator()(const InjectKeyboardInput& key) const {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key.virtualKey;
        input.ki.wScan = key.scanCode;
        input.ki.dwFlags = key.flags;
        SendOneInput(input);
    }
    void operator()(const InjectMouseInput& mouse) const {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dx = mouse.dx;
        input.mi.dy = mouse.dy;
        input.mi.mouseData = mouse.mouseData;
        input.mi.dwFlags = mouse.flags;
        SendOneInput(input);
    }
    void operator()(const InjectSysCommand& command) const {
        InjectSystemCommand(static_cast<WPARAM>(command.command), AsWindow(command.target));
    }
    void operator()(const InjectAppCommand& command) const {
        PostMessageW(AsWindow(command.target), WM_APPCOMMAND, static_cast<WPARAM>(command.target),
                     static_cast<LPARAM>(command.lparam));
    }
    void operator()(const ListenerRegistration& registration) const {
        Win32WindowPoster windows;
        if (!ApplyRegistration(g_listenerLock, SetOf(registration.kind), windows,
                               registration.window, registration.add)) {
            NOLLARD_LOG(spdlog::level::warn, "Nollard::WndProc",
                        utils::string::format("%s listener window %p refused: %zu windows are "
                                              "registered\n",
                                              KindName(registration.kind),
                                              reinterpret_cast<void*>(registration.window),
                                              kMaxListenerWindows));
        }
    }
    void operator()(const EdgeHitRegistration& registration) const {
        Win32WindowPoster windows;
        BridgeWindows bridge;
        ApplyEdgeHitRegistration(g_listenerLock, bridge, windows, registration.window,
                                 registration.add);
    }
    void operator()(const ScreenAreaTopLeft& area) const {
        g_displays->set_configured_area_top_left(area.top, area.left);
    }
    void operator()(const ScreenAreaBottomRight& area) const {
        g_displays->set_configured_area_bottom_right(area.bottom, area.right);
    }
    void operator()(const ScreenAreaEnable& enable) const {
        // Refreshed with the previous flag: the new one takes effect at the
        // next refresh, as every highlight start makes one.
        g_displays->refresh();
        g_displays->set_use_configured_area(enable.on);
    }
    void operator()(const ScreenSelectDisplay& select) const {
        g_displays->set_selected_display(select.display, select.oneDisplayOnly);
    }
    // A plane that cannot start its worker throws; the window procedure's
    // guard logs it and answers 0.
    void operator()(const HighlightRequest& request) const {
        std::visit(HighlightRequestRunner{}, request);
    }
};

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
                EndDialog(dialog, LOWORD(wparam));
                return TRUE;
            }
            break;
        default:
            break;
    }
    return FALSE;
}

LRESULT HandleStandardMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                case kCommandAbout:
                    // The executable has no dialog template: this fails at once.
                    DialogBoxParamW(g_instance, MAKEINTRESOURCEW(kAboutDialog), window, &AboutProc,
                                    0);
                    return 0;
                case kCommandExit:
                    DestroyWindow(window);
                    return 0;
                default:
                    return DefWindowProcW(window, message, wparam, lparam);
            }
        case WM_PAINT: {
            PAINTSTRUCT paint{};
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wparam, lparam);
    }
}

}  // namespace

LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    try {
        if (const std::optional<Request> request = DecodeRequest(
                message, static_cast<std::uint64_t>(wparam), static_cast<std::uint64_t>(lparam))) {
            ExecuteRequest(*request);
            return 0;
        }
        return HandleStandardMessage(window, message, wparam, lparam);
    } catch (const std::exception& error) {
        NOLLARD_LOG(spdlog::level::err, "Nollard::WndProc",
                    utils::string::format("Message 0x%X failed: %s", message, error.what()));
    } catch (...) {
        NOLLARD_LOG(spdlog::level::err, "Nollard::WndProc",
                    utils::string::format("Message 0x%X failed", message));
    }
    return 0;
}

void ExecuteRequest(const Request& request) {
    std::visit(RequestRunner{}, request);
}

void InjectSystemCommand(WPARAM command, HWND target) {
    if (target == nullptr) {
        target = GetForegroundWindow();
        if (target == nullptr) {
            return;
        }
    }
    const HMENU systemMenu = GetSystemMenu(target, FALSE);
    if (systemMenu == nullptr) {
        return;
    }
    // A child window's menu handle is its id, not a menu bar.
    if ((GetWindowLongW(target, GWL_STYLE) & WS_CHILD) == 0) {
        if (const HMENU menuBar = GetMenu(target)) {
            SendMessageTimeoutW(target, WM_INITMENU, reinterpret_cast<WPARAM>(menuBar), 0,
                                SMTO_ABORTIFHUNG, kMenuMessageTimeoutMs, nullptr);
        }
    }
    SendMessageTimeoutW(target, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(systemMenu),
                        kSystemMenuPopup, SMTO_ABORTIFHUNG, kMenuMessageTimeoutMs, nullptr);
    PostMessageW(target, WM_SYSCOMMAND, command, 0);
}

void RegisterMainWindowClass(HINSTANCE instance) {
    g_windowClassName[0] = L'\0';
    MultiByteToWideChar(CP_ACP, 0, g_applicationTag.c_str(), -1, g_windowClassName,
                        static_cast<int>(kNameBufferLength));
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &WndProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    windowClass.lpszMenuName = MAKEINTRESOURCEW(kMenuResource);
    windowClass.lpszClassName = g_windowClassName;
    RegisterClassExW(&windowClass);
}

void AdmitRequestMessages(HWND window, MessageFilterCall call) {
    for (const std::uint32_t message : kAdmittedMessages) {
        call(window, message, MSGFLT_ALLOW, nullptr);
    }
}

bool Win32WindowPoster::IsLiveWindow(WindowHandle window) {
    return IsWindow(AsWindow(window)) != FALSE;
}

void Win32WindowPoster::Post(WindowHandle window, std::uint32_t message, std::uint64_t wparam,
                             std::uint64_t lparam) {
    PostMessageW(AsWindow(window), message, static_cast<WPARAM>(wparam),
                 static_cast<LPARAM>(lparam));
}

}  // namespace Nollard
