#pragma once

// Decoding of the main window's request messages into plain values. The
// Win32 side carries the decoded request out; keeping the bit fields here
// lets them be checked without a window.

#include <cstdint>
#include <optional>
#include <variant>

namespace Nollard {

// A window handle as an integer (an HWND on Windows).
using WindowHandle = std::uintptr_t;

// The platform's flag values that the decoding fills in (checked against
// windows.h where the requests are carried out).
constexpr std::uint32_t kMouseEventWheel = 0x0800;   // MOUSEEVENTF_WHEEL
constexpr std::uint32_t kMouseEventHWheel = 0x1000;  // MOUSEEVENTF_HWHEEL
constexpr std::uint32_t kKeyEventUnicode = 0x0004;   // KEYEVENTF_UNICODE

// The low 32 bits of a parameter as a signed integer: 0xFFFFFF88 and its
// sign-extended 64-bit form both give -120.
std::int32_t LowSigned32(std::uint64_t parameter) noexcept;
// The low 32 bits as an unsigned integer.
std::uint32_t LowUnsigned32(std::uint64_t parameter) noexcept;
// The whole parameter compared with 0.
bool OnOff(std::uint64_t parameter) noexcept;

// mouse_event(flags, 0, 0, delta, 0).
struct InjectWheel {
    std::uint32_t flags = 0;
    std::int32_t delta = 0;
};

// keybd_event(virtualKey, scanCode, flags, 0).
struct InjectKeybdEvent {
    std::uint8_t virtualKey = 0;
    std::uint8_t scanCode = 0;
    std::uint32_t flags = 0;
};

// Accepted and ignored.
struct InjectNothing {};

// SendInput of one keyboard input (time and extra information 0).
struct InjectKeyboardInput {
    std::uint16_t virtualKey = 0;
    std::uint16_t scanCode = 0;
    std::uint32_t flags = 0;
};

// SendInput of one mouse input; the request carries no movement.
struct InjectMouseInput {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    std::uint32_t mouseData = 0;
    std::uint32_t flags = 0;
};

// Opens the target's menus and posts WM_SYSCOMMAND with command.
struct InjectSysCommand {
    std::uint64_t command = 0;
    // 0: the foreground window.
    WindowHandle target = 0;
};

// PostMessageW(target, WM_APPCOMMAND, target, lparam).
struct InjectAppCommand {
    WindowHandle target = 0;
    std::uint64_t lparam = 0;
};

enum class ListenerKind { lockKeys, inputEvents, deviceKeys };

// Adds a live window to, or removes it from, one listener set.
struct ListenerRegistration {
    ListenerKind kind = ListenerKind::lockKeys;
    bool add = false;
    WindowHandle window = 0;
};

// Adds a live window to, or removes it from, the edge-hit bridge's windows,
// which receive every edge hit as WM_COPYDATA.
struct EdgeHitRegistration {
    bool add = false;
    WindowHandle window = 0;
};

struct ScreenAreaTopLeft {
    std::int32_t top = 0;
    std::int32_t left = 0;
};

struct ScreenAreaBottomRight {
    std::int32_t bottom = 0;
    std::int32_t right = 0;
};

// Refresh the display snapshot, then store the flag.
struct ScreenAreaEnable {
    bool on = false;
};

// Store the display and the flag, no refresh.
struct ScreenSelectDisplay {
    std::int32_t display = 0;
    bool oneDisplayOnly = false;
};

// --- Highlights and the highlight pointer position ---------------------------
// Each highlight request is one call of the highlights controller, each
// position request one call of the pointer state. A size travels multiplied
// by 100 and is divided in integer arithmetic before it becomes a float, so
// 199 gives 1.0.

// Converts a size parameter: the whole unsigned value divided by 100.
float HighlightSize(std::uint64_t parameter) noexcept;

struct HighlightStartVignette {
    float size = 0;
    std::uint32_t alpha = 0;
};

struct HighlightStartMagnifier {
    float size = 0;
    std::uint32_t colour = 0;
};

struct HighlightStartPointerDot {
    float size = 0;
    std::uint32_t colour = 0;
};

struct HighlightStartBlankScreen {};

struct HighlightStartCursor {};

struct HighlightStartAnnotation {
    float size = 0;
    std::uint32_t penColour = 0;
};

struct HighlightStartRectangle {
    std::uint32_t alpha = 0;
};

struct HighlightStop {};

struct HighlightDestroy {};

struct HighlightDestroyKeepAnnotation {};

struct HighlightMove {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
};

struct HighlightFreeze {
    bool on = false;
};

struct HighlightResetAnnotation {};

struct PositionStartAtCenter {
    bool on = false;
};

struct PositionSyncCursor {
    bool on = false;
};

// Always to the centre, or (conditional) only when one display is selected,
// the configured area is in use and the point lies outside it.
struct PositionResetToCenter {
    bool conditional = false;
};

struct PositionSetFromCursor {};

// One relative mouse move.
struct PositionMoveCursor {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
};

using HighlightRequest =
    std::variant<HighlightStartVignette, HighlightStartMagnifier, HighlightStartPointerDot,
                 HighlightStartBlankScreen, HighlightStartCursor, HighlightStartAnnotation,
                 HighlightStartRectangle, HighlightStop, HighlightDestroy,
                 HighlightDestroyKeepAnnotation, HighlightMove, HighlightFreeze,
                 HighlightResetAnnotation, PositionStartAtCenter, PositionSyncCursor,
                 PositionResetToCenter, PositionSetFromCursor, PositionMoveCursor>;

// The highlight or position request a message carries, or nothing.
std::optional<HighlightRequest> DecodeHighlightRequest(std::uint32_t message, std::uint64_t wparam,
                                                       std::uint64_t lparam);

using Request =
    std::variant<InjectWheel, InjectKeybdEvent, InjectNothing, InjectKeyboardInput,
                 InjectMouseInput, InjectSysCommand, InjectAppCommand, ListenerRegistration,
                 EdgeHitRegistration, ScreenAreaTopLeft, ScreenAreaBottomRight, ScreenAreaEnable,
                 ScreenSelectDisplay, HighlightRequest>;

// The request a message carries, or nothing for a message this window does
// not handle as a request (those go to the default window procedure).
std::optional<Request> DecodeRequest(std::uint32_t message, std::uint64_t wparam,
                                     std::uint64_t lparam);

}  // namespace Nollard
