#include <nollard/request.h>

#include <nollard/messages.h>

#include <utility>

namespace Nollard {

std::int32_t LowSigned32(std::uint64_t parameter) noexcept {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(parameter & 0xFFFFFFFFu));
}

std::uint32_t LowUnsigned32(std::uint64_t parameter) noexcept {
    return static_cast<std::uint32_t>(parameter & 0xFFFFFFFFu);
}

bool OnOff(std::uint64_t parameter) noexcept {
    return parameter != 0;
}

namespace {

ListenerRegistration Registration(ListenerKind kind, bool add, std::uint64_t lparam) {
    return ListenerRegistration{kind, add, static_cast<WindowHandle>(lparam)};
}

}  // namespace

float HighlightSize(std::uint64_t parameter) noexcept {
    return static_cast<float>(parameter / 100);
}

std::optional<HighlightRequest> DecodeHighlightRequest(std::uint32_t message, std::uint64_t wparam,
                                                       std::uint64_t lparam) {
    switch (message) {
        case WM_HIGHLIGHT_VIGNETTE:
            return HighlightStartVignette{HighlightSize(wparam), LowUnsigned32(lparam)};
        case WM_HIGHLIGHT_MAGNIFIER:
            return HighlightStartMagnifier{HighlightSize(wparam), LowUnsigned32(lparam)};
        case WM_HIGHLIGHT_POINTER_DOT:
            return HighlightStartPointerDot{HighlightSize(wparam), LowUnsigned32(lparam)};
        case WM_HIGHLIGHT_STOP:
            return HighlightStop{};
        case WM_HIGHLIGHT_MOVE:
            return HighlightMove{LowSigned32(wparam), LowSigned32(lparam)};
        case WM_HIGHLIGHT_DESTROY:
            return HighlightDestroy{};
        case WM_POSITION_START_AT_CENTER:
            return PositionStartAtCenter{OnOff(wparam)};
        case WM_POSITION_SYNC_CURSOR:
            return PositionSyncCursor{OnOff(wparam)};
        case WM_HIGHLIGHT_FREEZE:
            return HighlightFreeze{OnOff(wparam)};
        case WM_HIGHLIGHT_BLANK_SCREEN:
            return HighlightStartBlankScreen{};
        case WM_POSITION_RESET_TO_CENTER:
            return PositionResetToCenter{OnOff(wparam)};
        case WM_POSITION_SET_FROM_CURSOR:
            return PositionSetFromCursor{};
        case WM_POSITION_MOVE_CURSOR:
            return PositionMoveCursor{LowSigned32(wparam), LowSigned32(lparam)};
        case WM_HIGHLIGHT_CURSOR:
            return HighlightStartCursor{};
        case WM_HIGHLIGHT_ANNOTATION:
            return HighlightStartAnnotation{HighlightSize(wparam), LowUnsigned32(lparam)};
        case WM_HIGHLIGHT_RECTANGLE:
            return HighlightStartRectangle{LowUnsigned32(wparam)};
        case WM_HIGHLIGHT_RESET_ANNOTATION:
            return HighlightResetAnnotation{};
        case WM_HIGHLIGHT_DESTROY_KEEP_ANNOTATION:
            return HighlightDestroyKeepAnnotation{};
        default:
            return std::nullopt;
    }
}

std::optional<Request> DecodeRequest(std::uint32_t message, std::uint64_t wparam,
                                     std::uint64_t lparam) {
    if (std::optional<HighlightRequest> highlight =
            DecodeHighlightRequest(message, wparam, lparam)) {
        return Request{std::move(*highlight)};
    }
    switch (message) {
        case WM_INJECT_WHEEL:
            return InjectWheel{kMouseEventWheel, LowSigned32(wparam)};
        case WM_INJECT_HWHEEL:
            return InjectWheel{kMouseEventHWheel, LowSigned32(wparam)};
        case WM_INJECT_KEYBD_EVENT:
            return InjectKeybdEvent{static_cast<std::uint8_t>(wparam & 0xFF),
                                    static_cast<std::uint8_t>((wparam >> 16) & 0xFF),
                                    LowUnsigned32(lparam)};
        case WM_INJECT_RESERVED:
            return InjectNothing{};
        case WM_INJECT_KEY:
            return InjectKeyboardInput{static_cast<std::uint16_t>(wparam & 0xFFFF),
                                       static_cast<std::uint16_t>((wparam >> 16) & 0xFFFF),
                                       LowUnsigned32(lparam)};
        case WM_INJECT_MOUSE:
            return InjectMouseInput{0, 0, LowUnsigned32(lparam), LowUnsigned32(wparam)};
        case WM_INJECT_SYSCOMMAND:
            return InjectSysCommand{wparam, static_cast<WindowHandle>(lparam)};
        case WM_INJECT_APPCOMMAND:
            return InjectAppCommand{static_cast<WindowHandle>(wparam), lparam};
        case WM_INJECT_UNICODE:
            return InjectKeyboardInput{0, static_cast<std::uint16_t>(wparam & 0xFFFF),
                                       LowUnsigned32(lparam) | kKeyEventUnicode};
        case WM_LOCK_KEYS_REGISTER:
            return Registration(ListenerKind::lockKeys, true, lparam);
        case WM_LOCK_KEYS_UNREGISTER:
            return Registration(ListenerKind::lockKeys, false, lparam);
        case WM_EDGE_HITS_REGISTER:
            return EdgeHitRegistration{true, static_cast<WindowHandle>(lparam)};
        case WM_EDGE_HITS_UNREGISTER:
            return EdgeHitRegistration{false, static_cast<WindowHandle>(lparam)};
        case WM_INPUT_EVENTS_REGISTER:
            return Registration(ListenerKind::inputEvents, true, lparam);
        case WM_INPUT_EVENTS_UNREGISTER:
            return Registration(ListenerKind::inputEvents, false, lparam);
        case WM_DEVICE_KEYS_REGISTER:
            return Registration(ListenerKind::deviceKeys, true, lparam);
        case WM_DEVICE_KEYS_UNREGISTER:
            return Registration(ListenerKind::deviceKeys, false, lparam);
        case WM_SCREEN_AREA_TOP_LEFT:
            return ScreenAreaTopLeft{LowSigned32(wparam), LowSigned32(lparam)};
        case WM_SCREEN_AREA_BOTTOM_RIGHT:
            return ScreenAreaBottomRight{LowSigned32(wparam), LowSigned32(lparam)};
        case WM_SCREEN_AREA_ENABLE:
            return ScreenAreaEnable{OnOff(wparam)};
        case WM_SCREEN_SELECT_DISPLAY:
            return ScreenSelectDisplay{LowSigned32(wparam), OnOff(lparam)};
        default:
            return std::nullopt;
    }
}

}  // namespace Nollard
