#include <nollard/request.h>

#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include <nollard/messages.h>

namespace {

using namespace Nollard;

template <class T>
T Decoded(std::uint32_t message, std::uint64_t wparam, std::uint64_t lparam) {
    const std::optional<Request> request = DecodeRequest(message, wparam, lparam);
    EXPECT_TRUE(request.has_value()) << std::hex << message;
    EXPECT_TRUE(request && std::holds_alternative<T>(*request)) << std::hex << message;
    return request && std::holds_alternative<T>(*request) ? std::get<T>(*request) : T{};
}

// The requests this window serves itself; the notifications it sends and the
// unused values of the range go to the default window procedure.
const std::set<std::uint32_t> kServed = {0x9F41, 0x9F42, 0x9F43, 0x9F44, 0x9F45, 0x9F46, 0x9F47,
                                         0x9F48, 0x9F49, 0xA041, 0xA042, 0xA051, 0xA052, 0xA060,
                                         0xA061, 0xA062, 0xA067, 0xA068, 0xA078, 0xA080, 0xA081};

// The highlight and pointer-position requests.
const std::set<std::uint32_t> kHighlightServed = {0xA055, 0xA056, 0xA057, 0xA058, 0xA059, 0xA063,
                                                  0xA064, 0xA065, 0xA066, 0xA070, 0xA071, 0xA072,
                                                  0xA073, 0xA074, 0xA075, 0xA076, 0xA077, 0xA079};

TEST(DecodeRequest, ProtocolRange_OnlyServedRequestsDecoded) {
    for (std::uint32_t message = kFirstProtocolMessage - 16; message <= kLastProtocolMessage + 16;
         ++message) {
        const bool served = kServed.count(message) != 0 || kHighlightServed.count(message) != 0;
        EXPECT_EQ(DecodeRequest(message, 0, 0).has_value(), served)
            << std::hex << "message 0x" << message;
    }
    for (const std::uint32_t notification :
         {0xA043u, 0xA053u, 0xA069u, 0xA082u, 0x0010u, 0x0012u}) {
        EXPECT_FALSE(DecodeRequest(notification, 1, 1).has_value()) << std::hex << notification;
    }
}

TEST(DecodeRequest, InjectKey_VirtualKeyLow16ScanNext16) {
    const auto key = Decoded<InjectKeyboardInput>(WM_INJECT_KEY, 0x001C000D, 0x2);
    EXPECT_EQ(key.virtualKey, 13);
    EXPECT_EQ(key.scanCode, 0x1C);
    EXPECT_EQ(key.flags, 0x2u);
    const auto high =
        Decoded<InjectKeyboardInput>(WM_INJECT_KEY, 0xABCD1234'ABCDEF01ull, 0xFFFFFFFF'00000008ull);
    EXPECT_EQ(high.virtualKey, 0xEF01);
    EXPECT_EQ(high.scanCode, 0xABCD);
    EXPECT_EQ(high.flags, 0x8u) << "flags are the low 32 bits of lParam";
}

TEST(DecodeRequest, KeybdEvent_Bits0To7And16To23) {
    const auto key = Decoded<InjectKeybdEvent>(WM_INJECT_KEYBD_EVENT, 0x12345641, 0x1'00000003);
    EXPECT_EQ(key.virtualKey, 0x41);
    EXPECT_EQ(key.scanCode, 0x34);
    EXPECT_EQ(key.flags, 0x3u);
}

TEST(DecodeRequest, Wheel_Low32SignedInEitherForm) {
    for (const std::uint64_t wparam : {0xFFFFFF88ull, 0xFFFFFFFF'FFFFFF88ull, 0x7'FFFFFF88ull}) {
        const auto wheel = Decoded<InjectWheel>(WM_INJECT_WHEEL, wparam, 0);
        EXPECT_EQ(wheel.delta, -120) << std::hex << wparam;
        EXPECT_EQ(wheel.flags, kMouseEventWheel);
        const auto hwheel = Decoded<InjectWheel>(WM_INJECT_HWHEEL, wparam, 0);
        EXPECT_EQ(hwheel.delta, -120) << std::hex << wparam;
        EXPECT_EQ(hwheel.flags, kMouseEventHWheel);
    }
    EXPECT_EQ(Decoded<InjectWheel>(WM_INJECT_WHEEL, 120, 0).delta, 120);
}

TEST(DecodeRequest, Mouse_FlagsFromWParamDataFromLParamNoMovement) {
    const auto mouse = Decoded<InjectMouseInput>(WM_INJECT_MOUSE, 0x1'00000002, 0xFFFFFF88);
    EXPECT_EQ(mouse.flags, 0x2u);
    EXPECT_EQ(mouse.mouseData, 0xFFFFFF88u);
    EXPECT_EQ(mouse.dx, 0);
    EXPECT_EQ(mouse.dy, 0);
}

TEST(DecodeRequest, Unicode_CodeUnitAsScanWithUnicodeFlagAdded) {
    const auto key = Decoded<InjectKeyboardInput>(WM_INJECT_UNICODE, 0x1234'00E9, 0x2);
    EXPECT_EQ(key.virtualKey, 0);
    EXPECT_EQ(key.scanCode, 0xE9);
    EXPECT_EQ(key.flags, 0x2u | kKeyEventUnicode);
}

TEST(DecodeRequest, Commands_TargetsAndParametersWhole) {
    const auto sys = Decoded<InjectSysCommand>(WM_INJECT_SYSCOMMAND, 0xF060, 0x12345678'9A);
    EXPECT_EQ(sys.command, 0xF060u);
    EXPECT_EQ(sys.target, 0x12345678'9Au);
    EXPECT_EQ(Decoded<InjectSysCommand>(WM_INJECT_SYSCOMMAND, 0xF020, 0).target, 0u);
    const auto app = Decoded<InjectAppCommand>(WM_INJECT_APPCOMMAND, 0xBEEF, 0x000E'0000);
    EXPECT_EQ(app.target, 0xBEEFu);
    EXPECT_EQ(app.lparam, 0x000E'0000u);
    Decoded<InjectNothing>(WM_INJECT_RESERVED, 5, 5);
}

TEST(DecodeRequest, Registrations_KindDirectionAndWindow) {
    struct Case {
        std::uint32_t message;
        ListenerKind kind;
        bool add;
    };
    const Case cases[] = {
        {WM_LOCK_KEYS_REGISTER, ListenerKind::lockKeys, true},
        {WM_LOCK_KEYS_UNREGISTER, ListenerKind::lockKeys, false},
        {WM_INPUT_EVENTS_REGISTER, ListenerKind::inputEvents, true},
        {WM_INPUT_EVENTS_UNREGISTER, ListenerKind::inputEvents, false},
        {WM_DEVICE_KEYS_REGISTER, ListenerKind::deviceKeys, true},
        {WM_DEVICE_KEYS_UNREGISTER, ListenerKind::deviceKeys, false},
    };
    for (const Case& c : cases) {
        const auto registration = Decoded<ListenerRegistration>(c.message, 77, 0x1'0000ABCD);
        EXPECT_EQ(registration.kind, c.kind) << std::hex << c.message;
        EXPECT_EQ(registration.add, c.add) << std::hex << c.message;
        EXPECT_EQ(registration.window, 0x1'0000ABCDu) << std::hex << c.message;
    }
    const auto edgeHits = Decoded<EdgeHitRegistration>(WM_EDGE_HITS_REGISTER, 77, 0x1'0000ABCD);
    EXPECT_TRUE(edgeHits.add);
    EXPECT_EQ(edgeHits.window, 0x1'0000ABCDu) << "the whole lParam";
    EXPECT_FALSE(Decoded<EdgeHitRegistration>(WM_EDGE_HITS_UNREGISTER, 0, 0x10).add);
}

TEST(DecodeRequest, ScreenArea_ParameterOrderAndSigns) {
    const auto topLeft = Decoded<ScreenAreaTopLeft>(WM_SCREEN_AREA_TOP_LEFT, 0xFFFFFFFB, 40);
    EXPECT_EQ(topLeft.top, -5);
    EXPECT_EQ(topLeft.left, 40);
    const auto bottomRight =
        Decoded<ScreenAreaBottomRight>(WM_SCREEN_AREA_BOTTOM_RIGHT, 1080, 0xFFFFFFFF'FFFFF830ull);
    EXPECT_EQ(bottomRight.bottom, 1080);
    EXPECT_EQ(bottomRight.right, -2000);
    // On/off is the whole value: a set high bit alone is on.
    EXPECT_TRUE(Decoded<ScreenAreaEnable>(WM_SCREEN_AREA_ENABLE, 0x1'00000000, 0).on);
    EXPECT_FALSE(Decoded<ScreenAreaEnable>(WM_SCREEN_AREA_ENABLE, 0, 1).on);
    const auto select =
        Decoded<ScreenSelectDisplay>(WM_SCREEN_SELECT_DISPLAY, 0x5'00000002, 0x1'00000000);
    EXPECT_EQ(select.display, 2);
    EXPECT_TRUE(select.oneDisplayOnly);
    EXPECT_FALSE(Decoded<ScreenSelectDisplay>(WM_SCREEN_SELECT_DISPLAY, 1, 0).oneDisplayOnly);
}

// A decoded highlight or position request as text, to compare with a table.
std::string Describe(const HighlightRequest& request) {
    return std::visit(
        [](const auto& r) {
            using T = std::decay_t<decltype(r)>;
            std::ostringstream out;
            if constexpr (std::is_same_v<T, HighlightStartVignette>) {
                out << "vignette size=" << r.size << " alpha=" << r.alpha;
            } else if constexpr (std::is_same_v<T, HighlightStartMagnifier>) {
                out << "magnifier size=" << r.size << " colour=" << r.colour;
            } else if constexpr (std::is_same_v<T, HighlightStartPointerDot>) {
                out << "dot size=" << r.size << " colour=" << r.colour;
            } else if constexpr (std::is_same_v<T, HighlightStartBlankScreen>) {
                out << "blank";
            } else if constexpr (std::is_same_v<T, HighlightStartCursor>) {
                out << "cursor";
            } else if constexpr (std::is_same_v<T, HighlightStartAnnotation>) {
                out << "annotation size=" << r.size << " pen=" << r.penColour;
            } else if constexpr (std::is_same_v<T, HighlightStartRectangle>) {
                out << "rectangle alpha=" << r.alpha;
            } else if constexpr (std::is_same_v<T, HighlightStop>) {
                out << "stop";
            } else if constexpr (std::is_same_v<T, HighlightDestroy>) {
                out << "destroy";
            } else if constexpr (std::is_same_v<T, HighlightDestroyKeepAnnotation>) {
                out << "destroy-keep-annotation";
            } else if constexpr (std::is_same_v<T, HighlightMove>) {
                out << "move " << r.dx << " " << r.dy;
            } else if constexpr (std::is_same_v<T, HighlightFreeze>) {
                out << "freeze " << r.on;
            } else if constexpr (std::is_same_v<T, HighlightResetAnnotation>) {
                out << "reset-annotation";
            } else if constexpr (std::is_same_v<T, PositionStartAtCenter>) {
                out << "start-at-centre " << r.on;
            } else if constexpr (std::is_same_v<T, PositionSyncCursor>) {
                out << "sync-cursor " << r.on;
            } else if constexpr (std::is_same_v<T, PositionResetToCenter>) {
                out << "reset-to-centre conditional=" << r.conditional;
            } else if constexpr (std::is_same_v<T, PositionSetFromCursor>) {
                out << "set-from-cursor";
            } else if constexpr (std::is_same_v<T, PositionMoveCursor>) {
                out << "move-cursor " << r.dx << " " << r.dy;
            }
            return out.str();
        },
        request);
}

TEST(DecodeRequest, HighlightAndPosition_ParametersConverted) {
    struct Case {
        std::uint32_t message;
        std::uint64_t wparam;
        std::uint64_t lparam;
        const char* expected;
    };
    const Case cases[] = {
        // Sizes: divided by 100 in integers before they become floats.
        {WM_HIGHLIGHT_VIGNETTE, 250, 128, "vignette size=2 alpha=128"},
        {WM_HIGHLIGHT_VIGNETTE, 150, 0x1'000000FF, "vignette size=1 alpha=255"},
        {WM_HIGHLIGHT_VIGNETTE, 199, 0, "vignette size=1 alpha=0"},
        {WM_HIGHLIGHT_VIGNETTE, 99, 0, "vignette size=0 alpha=0"},
        {WM_HIGHLIGHT_MAGNIFIER, 300, 0x00FF00, "magnifier size=3 colour=65280"},
        {WM_HIGHLIGHT_MAGNIFIER, 100ull << 32, 0, "magnifier size=4.29497e+09 colour=0"},
        {WM_HIGHLIGHT_POINTER_DOT, 4000, 0xFFFFFFFF'000000FFull, "dot size=40 colour=255"},
        {WM_HIGHLIGHT_ANNOTATION, 450, 0xFF0000, "annotation size=4 pen=16711680"},
        {WM_HIGHLIGHT_RECTANGLE, 0xFFFFFFFF'00000080ull, 7, "rectangle alpha=128"},
        {WM_HIGHLIGHT_RECTANGLE, 0x1'FFFFFFFFull, 0, "rectangle alpha=4294967295"},
        {WM_HIGHLIGHT_BLANK_SCREEN, 5, 5, "blank"},
        {WM_HIGHLIGHT_CURSOR, 5, 5, "cursor"},
        {WM_HIGHLIGHT_STOP, 1, 1, "stop"},
        {WM_HIGHLIGHT_DESTROY, 1, 1, "destroy"},
        {WM_HIGHLIGHT_DESTROY_KEEP_ANNOTATION, 1, 1, "destroy-keep-annotation"},
        {WM_HIGHLIGHT_RESET_ANNOTATION, 1, 1, "reset-annotation"},
        // Deltas: the low 32 bits, signed.
        {WM_HIGHLIGHT_MOVE, 0xFFFFFFFB, 0x1'00000007, "move -5 7"},
        {WM_HIGHLIGHT_MOVE, 0xFFFFFFFF'FFFFFFFFull, 0x80000000, "move -1 -2147483648"},
        {WM_POSITION_MOVE_CURSOR, 0xFFFFFFFF'FFFFFFFDull, 4, "move-cursor -3 4"},
        // On/off: the whole parameter.
        {WM_HIGHLIGHT_FREEZE, 0x1'00000000, 0, "freeze 1"},
        {WM_HIGHLIGHT_FREEZE, 0, 1, "freeze 0"},
        {WM_POSITION_START_AT_CENTER, 2, 0, "start-at-centre 1"},
        {WM_POSITION_START_AT_CENTER, 0, 1, "start-at-centre 0"},
        {WM_POSITION_SYNC_CURSOR, 0x1'00000000, 0, "sync-cursor 1"},
        {WM_POSITION_SYNC_CURSOR, 0, 1, "sync-cursor 0"},
        {WM_POSITION_RESET_TO_CENTER, 0, 1, "reset-to-centre conditional=0"},
        {WM_POSITION_RESET_TO_CENTER, 2, 0, "reset-to-centre conditional=1"},
        {WM_POSITION_RESET_TO_CENTER, 0x1'00000000, 0, "reset-to-centre conditional=1"},
        {WM_POSITION_SET_FROM_CURSOR, 9, 9, "set-from-cursor"},
    };
    for (const Case& c : cases) {
        const auto request = Decoded<HighlightRequest>(c.message, c.wparam, c.lparam);
        EXPECT_EQ(Describe(request), c.expected) << std::hex << "message 0x" << c.message;
    }
}

// Every request of the protocol table (served here or not), two of the
// notifications, WM_CLOSE and WM_QUIT; 0xA063 twice; never 0xA043 or 0xA053.
// The whole list, in the order the filter is changed in.
TEST(AdmittedMessages, EveryRequestTwoNotificationsCloseAndQuitInOrder) {
    const std::vector<std::uint32_t> expected = {
        0x9F41, 0x9F42, 0x9F43, 0x9F44, 0x9F45, 0x9F46, 0x9F49, 0x9F47, 0x9F48, 0xA041, 0xA042,
        0xA051, 0xA052, 0xA055, 0xA056, 0xA057, 0xA058, 0xA059, 0xA060, 0xA061, 0xA062, 0xA063,
        0xA064, 0xA063, 0xA065, 0xA066, 0xA069, 0xA067, 0xA068, 0xA070, 0xA071, 0xA072, 0xA073,
        0xA074, 0xA075, 0xA076, 0xA077, 0xA078, 0xA079, 0xA082, 0xA080, 0xA081, 0x0010, 0x0012};
    const std::vector<std::uint32_t> admitted(kAdmittedMessages.begin(), kAdmittedMessages.end());
    EXPECT_EQ(admitted, expected);
}
}  // namespace
