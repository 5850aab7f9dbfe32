#pragma once

// The window-message protocol of Nollard's hidden main window (class
// "VESK_NOLLARD"): the requests the suite's processes post or send to it, and
// the notifications it posts back to registered listener windows. Every
// message carries a 64-bit wParam and lParam. "low 32" means the parameter is
// read as a 32-bit integer; "on/off" means the whole 64-bit value compared
// with 0. Every request returns 0, also when it was sent.
//
// Kept free of windows.h so that the decoding and the tracker logic build and
// run natively as well.

#include <array>
#include <cstdint>

namespace Nollard {

// --- Input injection --------------------------------------------------------

// wParam: wheel delta (low 32, signed). lParam: unused.
constexpr std::uint32_t WM_INJECT_WHEEL = 0x9F41;
// wParam: horizontal wheel delta (low 32, signed). lParam: unused.
constexpr std::uint32_t WM_INJECT_HWHEEL = 0x9F42;
// wParam: bits 0-7 virtual key, bits 16-23 scan code. lParam: keybd_event
// flags (low 32).
constexpr std::uint32_t WM_INJECT_KEYBD_EVENT = 0x9F43;
// Accepted and ignored.
constexpr std::uint32_t WM_INJECT_RESERVED = 0x9F44;
// wParam: bits 0-15 virtual key, bits 16-31 scan code. lParam: key-input
// flags (low 32). One keyboard input through SendInput.
constexpr std::uint32_t WM_INJECT_KEY = 0x9F45;
// wParam: mouse-input flags (low 32). lParam: mouse data (low 32). One mouse
// input through SendInput, always with dx = dy = 0.
constexpr std::uint32_t WM_INJECT_MOUSE = 0x9F46;
// wParam: the system command. lParam: the target window, 0 for the
// foreground window.
constexpr std::uint32_t WM_INJECT_SYSCOMMAND = 0x9F47;
// wParam: the target window. lParam: the WM_APPCOMMAND lParam.
constexpr std::uint32_t WM_INJECT_APPCOMMAND = 0x9F48;
// wParam: bits 0-15 one UTF-16 code unit. lParam: key-input flags (low 32),
// KEYEVENTF_UNICODE is added.
constexpr std::uint32_t WM_INJECT_UNICODE = 0x9F49;

// --- Listener registration (lParam: the listener window) ---------------------

constexpr std::uint32_t WM_LOCK_KEYS_REGISTER = 0xA041;
constexpr std::uint32_t WM_LOCK_KEYS_UNREGISTER = 0xA042;
constexpr std::uint32_t WM_EDGE_HITS_REGISTER = 0xA051;
constexpr std::uint32_t WM_EDGE_HITS_UNREGISTER = 0xA052;
constexpr std::uint32_t WM_INPUT_EVENTS_REGISTER = 0xA067;
constexpr std::uint32_t WM_INPUT_EVENTS_UNREGISTER = 0xA068;
constexpr std::uint32_t WM_DEVICE_KEYS_REGISTER = 0xA080;
constexpr std::uint32_t WM_DEVICE_KEYS_UNREGISTER = 0xA081;

// --- Highlights and the highlight pointer position ---------------------------
// Sizes travel multiplied by 100.

// wParam: size. lParam: dim alpha (low 32).
constexpr std::uint32_t WM_HIGHLIGHT_VIGNETTE = 0xA055;
// wParam: size. lParam: colour (low 32).
constexpr std::uint32_t WM_HIGHLIGHT_MAGNIFIER = 0xA056;
// wParam: size. lParam: colour (low 32).
constexpr std::uint32_t WM_HIGHLIGHT_POINTER_DOT = 0xA057;
constexpr std::uint32_t WM_HIGHLIGHT_STOP = 0xA058;
// wParam: dx (low 32, signed). lParam: dy (low 32, signed).
constexpr std::uint32_t WM_HIGHLIGHT_MOVE = 0xA059;
constexpr std::uint32_t WM_HIGHLIGHT_DESTROY = 0xA063;
// wParam: on/off.
constexpr std::uint32_t WM_POSITION_START_AT_CENTER = 0xA064;
// wParam: on/off.
constexpr std::uint32_t WM_POSITION_SYNC_CURSOR = 0xA065;
// wParam: on/off.
constexpr std::uint32_t WM_HIGHLIGHT_FREEZE = 0xA066;
constexpr std::uint32_t WM_HIGHLIGHT_BLANK_SCREEN = 0xA070;
// wParam: 0 always, other values only under the single-display conditions.
constexpr std::uint32_t WM_POSITION_RESET_TO_CENTER = 0xA071;
constexpr std::uint32_t WM_POSITION_SET_FROM_CURSOR = 0xA072;
// wParam: dx (low 32, signed). lParam: dy (low 32, signed).
constexpr std::uint32_t WM_POSITION_MOVE_CURSOR = 0xA073;
constexpr std::uint32_t WM_HIGHLIGHT_CURSOR = 0xA074;
// wParam: size. lParam: pen colour (low 32).
constexpr std::uint32_t WM_HIGHLIGHT_ANNOTATION = 0xA075;
// wParam: dim alpha (low 32, unsigned).
constexpr std::uint32_t WM_HIGHLIGHT_RECTANGLE = 0xA076;
constexpr std::uint32_t WM_HIGHLIGHT_RESET_ANNOTATION = 0xA077;
constexpr std::uint32_t WM_HIGHLIGHT_DESTROY_KEEP_ANNOTATION = 0xA079;

// --- Screen area and display selection ---------------------------------------

// wParam: top (low 32, signed). lParam: left (low 32, signed).
constexpr std::uint32_t WM_SCREEN_AREA_TOP_LEFT = 0xA060;
// wParam: bottom (low 32, signed). lParam: right (low 32, signed).
constexpr std::uint32_t WM_SCREEN_AREA_BOTTOM_RIGHT = 0xA061;
// wParam: on/off. Refreshes the display snapshot first, then stores the flag,
// so the flag takes effect at the next refresh.
constexpr std::uint32_t WM_SCREEN_AREA_ENABLE = 0xA062;
// wParam: display number (low 32, signed). lParam: on/off (one display only).
constexpr std::uint32_t WM_SCREEN_SELECT_DISPLAY = 0xA078;

// --- Notifications, posted to listener windows --------------------------------

// wParam: toggle state of the lock key (0 or 1). lParam: its virtual key.
constexpr std::uint32_t WM_LOCK_KEYS_NOTIFY = 0xA043;
// The dwData tag of the WM_COPYDATA that carries an edge hit as JSON.
constexpr std::uint32_t WM_EDGE_HITS_NOTIFY = 0xA053;
// wParam 0: mouse input, lParam its button flags (0 for a pure move).
// wParam 1: key-down of an editing or arrow key, lParam its virtual key.
constexpr std::uint32_t WM_INPUT_EVENTS_NOTIFY = 0xA069;
// wParam: the keyboard's USB product id. lParam: the make code, plus 0x100
// for an E0-prefixed key.
constexpr std::uint32_t WM_DEVICE_KEYS_NOTIFY = 0xA082;

// The lowest and highest value of the protocol range.
constexpr std::uint32_t kFirstProtocolMessage = 0x9F41;
constexpr std::uint32_t kLastProtocolMessage = 0xA082;

// Standard window messages the protocol admits from other processes.
constexpr std::uint32_t kWindowMessageClose = 0x0010;  // WM_CLOSE
constexpr std::uint32_t kWindowMessageQuit = 0x0012;   // WM_QUIT

// The messages the main window admits from processes of lower integrity, in
// the order they are admitted. The suite's processes rely on this list:
// posted messages carry no sender that could be checked instead. 0xA063
// appears twice; 0xA043 and 0xA053 are not admitted.
constexpr std::array<std::uint32_t, 44> kAdmittedMessages = {0x9F41,
                                                             0x9F42,
                                                             0x9F43,
                                                             0x9F44,
                                                             0x9F45,
                                                             0x9F46,
                                                             0x9F49,
                                                             0x9F47,
                                                             0x9F48,
                                                             0xA041,
                                                             0xA042,
                                                             0xA051,
                                                             0xA052,
                                                             0xA055,
                                                             0xA056,
                                                             0xA057,
                                                             0xA058,
                                                             0xA059,
                                                             0xA060,
                                                             0xA061,
                                                             0xA062,
                                                             0xA063,
                                                             0xA064,
                                                             0xA063,
                                                             0xA065,
                                                             0xA066,
                                                             0xA069,
                                                             0xA067,
                                                             0xA068,
                                                             0xA070,
                                                             0xA071,
                                                             0xA072,
                                                             0xA073,
                                                             0xA074,
                                                             0xA075,
                                                             0xA076,
                                                             0xA077,
                                                             0xA078,
                                                             0xA079,
                                                             0xA082,
                                                             0xA080,
                                                             0xA081,
                                                             kWindowMessageClose,
                                                             kWindowMessageQuit};

}  // namespace Nollard
