// The highlight requests carried out by a running Nollard. The cursor
// highlight moves the system cursor, so its position and the moves Nollard
// injects are what a test can see; the overlays are checked on screen, as a
// user sees them, over a backdrop window of known colours.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nollard/testing/input_hook.h>

#include "nollard_harness.h"
#include "screen_shot.h"
#include "thread_window.h"

namespace {

using namespace nollard::integration;
using nollard::testing::hooked_mouse;
using nollard::testing::input_hook;
using std::chrono::milliseconds;

constexpr UINT kHighlightMove = 0xA059;
constexpr UINT kHighlightStop = 0xA058;
constexpr UINT kPositionStartAtCenter = 0xA064;
constexpr UINT kPositionResetToCenter = 0xA071;
constexpr UINT kPositionMoveCursor = 0xA073;
constexpr UINT kHighlightCursor = 0xA074;
constexpr UINT kHighlightVignette = 0xA055;
constexpr UINT kHighlightMagnifier = 0xA056;
constexpr UINT kHighlightPointerDot = 0xA057;
constexpr UINT kHighlightDestroy = 0xA063;
constexpr UINT kHighlightFreeze = 0xA066;
constexpr UINT kHighlightBlankScreen = 0xA070;
constexpr UINT kHighlightAnnotation = 0xA075;
constexpr UINT kHighlightRectangle = 0xA076;

void Post(UINT message, unsigned long long wparam = 0, unsigned long long lparam = 0) {
    ASSERT_TRUE(PostRequest(message, static_cast<WPARAM>(wparam), static_cast<LPARAM>(lparam)));
}

// Returns once Nollard has handled the request.
void Send(UINT message, unsigned long long wparam = 0, unsigned long long lparam = 0) {
    ASSERT_TRUE(SendRequest(message, static_cast<WPARAM>(wparam), static_cast<LPARAM>(lparam)));
}

bool WaitForCursor(const std::function<bool(POINT)>& done, DWORD timeoutMs = 5000) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        POINT cursor{};
        if (GetCursorPos(&cursor) && done(cursor)) {
            return true;
        }
        if (GetTickCount64() >= deadline) {
            return false;
        }
        Sleep(20);
    }
}

std::size_t InjectedMoves(const std::vector<hooked_mouse>& mice) {
    std::size_t count = 0;
    for (const hooked_mouse& mouse : mice) {
        if (mouse.message == WM_MOUSEMOVE && (mouse.flags & LLMHF_INJECTED) != 0) {
            ++count;
        }
    }
    return count;
}

TEST(NollardHighlights, CursorHighlight_CursorToTheCentreThenMovedByRequests) {
    input_hook hook;
    ASSERT_TRUE(hook.ok());
    Nollard nollard;
    ASSERT_NE(nollard.WaitForMainWindow(), nullptr) << nollard.Describe();
    const POINT centre{GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2};
    SetCursorPos(100, 100);
    if (!WaitForCursor([](POINT p) { return p.x == 100 && p.y == 100; })) {
        GTEST_SKIP() << "this desktop does not let a process place the pointer";
    }

    Post(kPositionStartAtCenter, 1);
    Post(kPositionResetToCenter, 0);
    hook.clear();
    Post(kHighlightCursor);
    EXPECT_TRUE(WaitForCursor([&](POINT p) { return p.x == centre.x && p.y == centre.y; }))
        << "the cursor highlight starts at the centre";
    EXPECT_TRUE(hook.wait_until(
        [](const auto&, const auto& mice) { return InjectedMoves(mice) >= 1; }, milliseconds(5000)))
        << "a zero move shows the cursor";

    // Moves are relative input: the pointer speed decides how far.
    hook.clear();
    Post(kHighlightMove, 40, 0);
    EXPECT_TRUE(WaitForCursor([&](POINT p) { return p.x > centre.x; })) << "moved right";
    EXPECT_TRUE(
        hook.wait_until([](const auto&, const auto& mice) { return InjectedMoves(mice) >= 1; },
                        milliseconds(5000)));

    // The stop hands the cursor back; the position request moves it too.
    Post(kHighlightStop);
    POINT before{};
    GetCursorPos(&before);
    Post(kPositionMoveCursor, 0, static_cast<unsigned long long>(-30));
    EXPECT_TRUE(WaitForCursor([&](POINT p) { return p.y < before.y; })) << "moved up";

    // A highlight still running at exit ends with the process, cleanly.
    Post(kHighlightCursor);
    Post(WM_CLOSE);
    DWORD exitCode = 999;
    ASSERT_TRUE(nollard.Wait(20000, exitCode)) << nollard.Describe();
    EXPECT_EQ(exitCode, 0u) << nollard.Describe();
}

// Whether a visible overlay window of the class is on the desktop, waiting
// up to the time-out for the answer to become `shown`.
bool WaitForOverlay(const wchar_t* windowClass, bool shown, DWORD timeoutMs = 10000) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        const HWND window = FindWindowW(windowClass, nullptr);
        const bool visible = window != nullptr && IsWindowVisible(window);
        if (visible == shown) {
            return true;
        }
        if (GetTickCount64() >= deadline) {
            return false;
        }
        Sleep(20);
    }
}

// ---- What the highlights put on screen ----
//
// Under Xvfb the screen DC reads what is on screen, layered overlays
// included. There is no compositing manager, so the alpha of a dimmed area
// is not blended: it reads black. Colour-keyed pixels (the vignette's hole,
// the rectangle's clear area, the annotation's background) and the lens's
// pixels of alpha 0 (its corners) let the window beneath through.

constexpr COLORREF kBlack = RGB(0, 0, 0);
// The backdrop's colours: channels of 0 and 255 only, so that the lens's
// upscale of them stays near them; unlike anything an overlay draws itself.
// Most of the screen, the centre and everything the highlights show around
// it included, is kBackdrop; far to the right and below the centre (from
// kBackdropSplit pixels on) the backdrop turns to kBackdropRight, and below
// that to kBackdropCorner, so that the magnifier's enlargement of the edges
// can be measured.
constexpr COLORREF kBackdrop = RGB(0, 255, 255);
constexpr COLORREF kBackdropRight = RGB(255, 255, 0);
constexpr COLORREF kBackdropCorner = RGB(255, 0, 255);
constexpr int kBackdropSplit = 300;
// An expected colour: whatever the backdrop shows at the point.
constexpr COLORREF kBackdropThere = CLR_INVALID;

POINT ScreenCentre() {
    return POINT{GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2};
}

// The first column of kBackdropRight and the first row of kBackdropCorner.
POINT BackdropSplit() {
    const POINT centre = ScreenCentre();
    return POINT{centre.x + kBackdropSplit, centre.y + kBackdropSplit};
}

COLORREF BackdropAt(int x, int y) {
    const POINT split = BackdropSplit();
    if (x < split.x) {
        return kBackdrop;
    }
    return y < split.y ? kBackdropRight : kBackdropCorner;
}
constexpr UINT kPositionSyncCursor = 0xA065;
constexpr DWORD kOverlayStyles =
    WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT | WS_EX_TOPMOST;

std::string Describe(COLORREF colour) {
    char text[32];
    snprintf(text, sizeof text, "RGB(%u, %u, %u)", GetRValue(colour), GetGValue(colour),
             GetBValue(colour));
    return text;
}

// A point and the colour a user should see there.
struct Expected {
    int x, y;
    COLORREF colour = kBackdropThere;
    // Each channel may differ by this much (the lens's upscale).
    int tolerance = 0;
};

COLORREF Wanted(const Expected& e) {
    return e.colour == kBackdropThere ? BackdropAt(e.x, e.y) : e.colour;
}

bool Shows(const ScreenShot& shot, const Expected& e) {
    const COLORREF seen = shot.At(e.x, e.y);
    if (seen == CLR_INVALID) {
        return false;
    }
    const COLORREF wanted = Wanted(e);
    return std::abs(int(GetRValue(seen)) - int(GetRValue(wanted))) <= e.tolerance &&
           std::abs(int(GetGValue(seen)) - int(GetGValue(wanted))) <= e.tolerance &&
           std::abs(int(GetBValue(seen)) - int(GetBValue(wanted))) <= e.tolerance;
}

// Waits until the screen shows what done() looks for; whether it did.
bool WaitForScreen(const std::function<bool(const ScreenShot&)>& done, DWORD timeoutMs = 10000) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        if (done(ScreenShot())) {
            return true;
        }
        if (GetTickCount64() >= deadline) {
            return false;
        }
        Sleep(20);
    }
}

// Waits until the screen shows every expected colour; then checks each, so
// that a failure names the point.
void ExpectScreen(const std::vector<Expected>& expected, const char* what,
                  DWORD timeoutMs = 10000) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        const ScreenShot shot;
        bool all = true;
        for (const Expected& e : expected) {
            all = all && Shows(shot, e);
        }
        if (all || GetTickCount64() >= deadline) {
            for (const Expected& e : expected) {
                EXPECT_TRUE(Shows(shot, e))
                    << what << ": at (" << e.x << ", " << e.y << ") " << Describe(shot.At(e.x, e.y))
                    << ", expected " << Describe(Wanted(e));
            }
            return;
        }
        Sleep(50);
    }
}

RECT WindowRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// The square of an odd side around a point.
RECT Square(POINT centre, int side) {
    const int half = side / 2;
    return RECT{centre.x - half, centre.y - half, centre.x - half + side, centre.y - half + side};
}

void ExpectRect(const RECT& seen, const RECT& expected, const char* what) {
    EXPECT_EQ(seen.left, expected.left) << what;
    EXPECT_EQ(seen.top, expected.top) << what;
    EXPECT_EQ(seen.right, expected.right) << what;
    EXPECT_EQ(seen.bottom, expected.bottom) << what;
}

// The window's rectangle once it is the expected one (or after the time-out).
RECT WaitForRect(HWND window, const RECT& expected, DWORD timeoutMs = 10000) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        const RECT seen = WindowRect(window);
        if (EqualRect(&seen, &expected) || GetTickCount64() >= deadline) {
            return seen;
        }
        Sleep(20);
    }
}

// One Nollard and the backdrop for all the screen tests. Each highlight
// starts at the screen's centre and ends with nothing of it left on screen.
class NollardHighlightsScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A window of known colours over the whole screen, not topmost, so
        // that what overlays let through is told from what they draw.
        ThreadWindow::Options backdrop;
        backdrop.title = L"backdrop";
        backdrop.style = WS_POPUP;
        backdrop.visible = true;
        backdrop.background = kBackdrop;
        backdrop.x = 0;
        backdrop.y = 0;
        backdrop.width = GetSystemMetrics(SM_CXSCREEN);
        backdrop.height = GetSystemMetrics(SM_CYSCREEN);
        const POINT split = BackdropSplit();
        backdrop.patches = {
            {RECT{split.x, 0, backdrop.width, split.y}, kBackdropRight},
            {RECT{split.x, split.y, backdrop.width, backdrop.height}, kBackdropCorner}};
        backdrop_ = std::make_unique<ThreadWindow>(backdrop);
        nollard_ = std::make_unique<Nollard>();
        mainWindow_ = nollard_->WaitForMainWindow();
    }
    static void TearDownTestSuite() {
        if (mainWindow_ != nullptr) {
            Post(WM_CLOSE);
            DWORD exitCode = 999;
            EXPECT_TRUE(nollard_->Wait(20000, exitCode)) << nollard_->Describe();
            EXPECT_EQ(exitCode, 0u) << nollard_->Describe();
        }
        nollard_.reset();
        backdrop_.reset();
    }
    void SetUp() override {
        ASSERT_EQ(std::min(screen.right, screen.bottom), 1080)
            << "the hole and lens sizes below are those of a screen whose smaller side is 1080";
        ASSERT_NE(mainWindow_, nullptr) << nollard_->Describe();
        ASSERT_NE(backdrop_->handle(), nullptr);
        const POINT split = BackdropSplit();
        ExpectScreen({{5, 5, kBackdrop},
                      {centre.x, centre.y, kBackdrop},
                      {split.x - 1, split.y, kBackdrop},
                      {split.x, split.y - 1, kBackdropRight},
                      {split.x, split.y, kBackdropCorner}},
                     "the backdrop alone");
        // The pointer stays where it is; highlights start at the centre.
        Send(kPositionSyncCursor, 0);
        Send(kPositionStartAtCenter, 1);
        Send(kPositionResetToCenter, 0);
    }

    // Shows the highlight and returns its overlay window.
    HWND Start(UINT message, unsigned long long wparam, unsigned long long lparam,
               const wchar_t* overlayClass) {
        Send(message, wparam, lparam);
        const HWND overlay = WaitForWindow(overlayClass, nullptr, 10000);
        EXPECT_NE(overlay, nullptr) << "no " << std::hex << message << " overlay";
        EXPECT_TRUE(overlay == nullptr || IsWindowVisible(overlay));
        return overlay;
    }

    // Shows the magnifier or the pointer dot: a square window of the side
    // around the highlight point, not click-through.
    HWND StartLens(UINT message, unsigned long long wparam, unsigned long long lparam, int side) {
        const HWND overlay = Start(message, wparam, lparam, L"Magnifier_OverlayWindow");
        if (overlay != nullptr) {
            ExpectRect(WindowRect(overlay), Square(centre, side), "the square around the point");
            ExpectStyle(overlay, false);
        }
        return overlay;
    }

    // The overlay's extended style: layered, tool window, topmost; click-
    // through (transparent) or not.
    static void ExpectStyle(HWND overlay, bool transparent) {
        const DWORD style = static_cast<DWORD>(GetWindowLongW(overlay, GWL_EXSTYLE));
        EXPECT_EQ(style & kOverlayStyles,
                  (kOverlayStyles & ~static_cast<DWORD>(WS_EX_TRANSPARENT)) |
                      (transparent ? static_cast<DWORD>(WS_EX_TRANSPARENT) : 0u))
            << std::hex << style;
    }

    // Ends the highlight; its window goes and the points show the backdrop.
    static void Destroy(const wchar_t* overlayClass, std::vector<Expected> points) {
        Send(kHighlightDestroy);
        EXPECT_TRUE(WaitForNoWindow(overlayClass, nullptr, 10000));
        for (Expected& e : points) {
            e.colour = kBackdropThere;
            e.tolerance = 0;
        }
        points.push_back({5, 5, kBackdrop});
        ExpectScreen(points, "after destroy");
    }

    const POINT centre = ScreenCentre();
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};

    static std::unique_ptr<ThreadWindow> backdrop_;
    static std::unique_ptr<Nollard> nollard_;
    static HWND mainWindow_;
};

std::unique_ptr<ThreadWindow> NollardHighlightsScreen::backdrop_;
std::unique_ptr<Nollard> NollardHighlightsScreen::nollard_;
HWND NollardHighlightsScreen::mainWindow_ = nullptr;

// A plane's fade ends at the first tick of its 1-millisecond timer; a move
// before that is dropped. The vignette and the rectangle dim with alpha 0
// until then, which the screen shows as the backdrop: once they show black,
// the fade has ended.

// Direct2D under Wine draws in software through OpenGL: on two loaded cores
// a paint of the annotation took seconds, its first (which makes the device)
// up to 23 s.
constexpr DWORD kDirect2DPaintMs = 60000;

TEST_F(NollardHighlightsScreen, Vignette_DimsAllButAHoleThatMovesByExactlyTheDelta) {
    // Size 20 % of the 1080-pixel side: a hole of radius 108; alpha 150.
    const HWND overlay = Start(kHighlightVignette, 2000, 150, L"Vingette_OverlayWindow");
    ASSERT_NE(overlay, nullptr);
    ExpectRect(WindowRect(overlay), screen, "the vignette covers the display bounds");
    ExpectStyle(overlay, true);
    const int r = 108;
    ExpectScreen({{5, 5, kBlack},
                  {screen.right - 5, screen.bottom - 5, kBlack},
                  {centre.x, centre.y, kBackdrop},
                  {centre.x + r - 2, centre.y, kBackdrop},
                  {centre.x, centre.y - r + 2, kBackdrop},
                  {centre.x + r + 3, centre.y, kBlack},
                  {centre.x, centre.y + r + 3, kBlack}},
                 "vignette");
    const ScreenShot before;
    const auto rowBefore = before.RunThrough(centre.x, centre.y, true, kBackdrop);
    const auto columnBefore = before.RunThrough(centre.x, centre.y, false, kBackdrop);
    EXPECT_NEAR(rowBefore.second - rowBefore.first, 2 * r, 2);
    EXPECT_NEAR(columnBefore.second - columnBefore.first, 2 * r, 2);

    const int dx = 40;
    const int dy = -30;
    Send(kHighlightMove, static_cast<unsigned>(dx), static_cast<unsigned>(dy));
    const POINT moved{centre.x + dx, centre.y + dy};
    // Left of the old hole's centre by 90: inside the old hole, outside the
    // new one.
    ExpectScreen({{moved.x, moved.y, kBackdrop}, {centre.x - 90, centre.y, kBlack}},
                 "the hole after the move");
    const ScreenShot after;
    const auto rowAfter = after.RunThrough(moved.x, moved.y, true, kBackdrop);
    const auto columnAfter = after.RunThrough(moved.x, moved.y, false, kBackdrop);
    EXPECT_EQ(rowAfter.first, rowBefore.first + dx);
    EXPECT_EQ(rowAfter.second, rowBefore.second + dx);
    EXPECT_EQ(columnAfter.first, columnBefore.first + dy);
    EXPECT_EQ(columnAfter.second, columnBefore.second + dy);

    Destroy(L"Vingette_OverlayWindow",
            {{centre.x - 90, centre.y}, {moved.x + r + 3, moved.y}, {screen.right - 5, 5}});
}

TEST_F(NollardHighlightsScreen, BlankScreen_BlackEverywhere) {
    const HWND overlay = Start(kHighlightBlankScreen, 0, 0, L"Vingette_OverlayWindow");
    ASSERT_NE(overlay, nullptr);
    ExpectRect(WindowRect(overlay), screen, "the blank screen covers the display bounds");
    ExpectStyle(overlay, true);
    const std::vector<Expected> black = {{5, 5, kBlack},
                                         {centre.x, centre.y, kBlack},
                                         {screen.right - 5, screen.bottom - 5, kBlack},
                                         {centre.x + 30, centre.y - 20, kBlack}};
    ExpectScreen(black, "blank screen");
    Destroy(L"Vingette_OverlayWindow", black);
}

TEST_F(NollardHighlightsScreen, Magnifier_LensSquareAtThePointWithTheRingAndPictureInside) {
    // Size 10 %: a 109-pixel lens, radius 54; ring colour red (COLORREF).
    const HWND overlay = StartLens(kHighlightMagnifier, 1000, 0x0000FF, 109);
    ASSERT_NE(overlay, nullptr);
    const int r = 54;
    const std::vector<Expected> lens = {
        {centre.x, centre.y, kBackdrop, 16},  // the backdrop, enlarged
        {centre.x - 20, centre.y + 20, kBackdrop, 16},
        {centre.x + 48, centre.y, RGB(255, 0, 0)},  // the ring in the colour
        {centre.x - 48, centre.y, RGB(255, 0, 0)},
        {centre.x + 53, centre.y, kBlack},                // the black outer ring
        {centre.x - r + 1, centre.y - r + 1, kBackdrop},  // a corner of the square
        {centre.x + r + 5, centre.y, kBackdrop},          // beside the window
        {5, 5, kBackdrop}};
    ExpectScreen(lens, "magnifier");

    // The lens follows a move at once (it has no fade).
    const int dx = 40;
    const int dy = -30;
    Send(kHighlightMove, static_cast<unsigned>(dx), static_cast<unsigned>(dy));
    const POINT moved{centre.x + dx, centre.y + dy};
    ExpectRect(WaitForRect(overlay, Square(moved, 109)), Square(moved, 109),
               "the lens square after the move");
    ExpectScreen({{moved.x + 48, moved.y, RGB(255, 0, 0)},
                  {moved.x, moved.y - 48, RGB(255, 0, 0)},
                  {moved.x + 53, moved.y, kBlack}},
                 "the ring after the move");

    // The tests' private messages are not answered by the program: no state
    // query, and no size change.
    DWORD_PTR answer = 99;
    EXPECT_NE(SendMessageTimeoutW(overlay, WM_APP + 2, 0, 0, SMTO_BLOCK, 5000, &answer), 0);
    EXPECT_EQ(answer, 0u) << "the lens state query was answered";
    const double size = 50.0;
    WPARAM bits = 0;
    std::memcpy(&bits, &size, sizeof bits);
    PostMessageW(overlay, WM_APP + 1, bits, 0);
    Send(kHighlightMove, 0, 0);  // places the window again
    // A lens of 50 % would be 540 pixels wide by now; a second is ample.
    ExpectRect(WaitForRect(overlay, Square(moved, 540), 1000), Square(moved, 109),
               "the lens keeps its size");

    // Twice enlarged: centred 12 pixels left of and above the corner where
    // the backdrop's colours meet, the lens shows the source column 12 to
    // the right of its centre at 24, and the source row 12 below its centre
    // at 26 (the lens shows the row above its centre at its centre). The
    // pixels at even offsets from the centre are the source pixels
    // themselves, exact; those between are interpolated.
    const POINT split = BackdropSplit();
    const POINT corner{split.x - 12, split.y - 12};
    Send(kHighlightMove, static_cast<unsigned>(corner.x - moved.x),
         static_cast<unsigned>(corner.y - moved.y));
    ExpectRect(WaitForRect(overlay, Square(corner, 109)), Square(corner, 109),
               "the lens square at the backdrop's corner");
    ExpectScreen({{corner.x, corner.y, kBackdrop},
                  {corner.x + 22, corner.y, kBackdrop},
                  {corner.x + 24, corner.y, kBackdropRight},
                  {corner.x + 30, corner.y + 24, kBackdropRight},
                  {corner.x + 30, corner.y + 26, kBackdropCorner},
                  {corner.x - 30, corner.y + 26, kBackdrop}},
                 "the backdrop's edges, enlarged");

    Destroy(L"Magnifier_OverlayWindow", {{corner.x + 22, corner.y},
                                         {corner.x + 30, corner.y + 24},
                                         {corner.x + 53, corner.y},
                                         {moved.x + 48, moved.y}});
}

TEST_F(NollardHighlightsScreen, PointerDot_DotSquareAtThePointWithWhiteCentre) {
    // Size 5 %: a 55-pixel square, radius 27; green (COLORREF).
    const HWND overlay = StartLens(kHighlightPointerDot, 500, 0x00FF00, 55);
    ASSERT_NE(overlay, nullptr);
    const int r = 27;
    const std::vector<Expected> dot = {{centre.x, centre.y, RGB(255, 255, 255)},
                                       {centre.x + 4, centre.y, RGB(0, 255, 0)},
                                       {centre.x - r + 1, centre.y - r + 1, kBackdrop},
                                       {centre.x + r + 5, centre.y, kBackdrop},
                                       {5, 5, kBackdrop}};
    ExpectScreen(dot, "pointer dot");
    Destroy(L"Magnifier_OverlayWindow", {{centre.x, centre.y}, {centre.x + 4, centre.y}});
}

TEST_F(NollardHighlightsScreen, Rectangle_DimsAllAndOpensBetweenTheAnchorAndTheMovedCorner) {
    const HWND overlay = Start(kHighlightRectangle, 150, 0, L"Rectangle_OverlayWindow");
    ASSERT_NE(overlay, nullptr);
    ExpectRect(WindowRect(overlay), screen, "the rectangle covers the display bounds");
    ExpectStyle(overlay, true);
    ExpectScreen({{5, 5, kBlack}, {centre.x, centre.y, kBlack}}, "a new rectangle is empty");

    Send(kHighlightMove, 80, 60);
    // Clear from the anchor (inclusive) to the corner (exclusive).
    const std::vector<Expected> opened = {
        {centre.x, centre.y, kBackdrop},           {centre.x + 79, centre.y + 59, kBackdrop},
        {centre.x + 40, centre.y + 30, kBackdrop}, {centre.x - 1, centre.y + 30, kBlack},
        {centre.x + 80, centre.y + 30, kBlack},    {centre.x + 40, centre.y - 1, kBlack},
        {centre.x + 40, centre.y + 60, kBlack},    {5, 5, kBlack}};
    ExpectScreen(opened, "the opened rectangle");
    Destroy(L"Rectangle_OverlayWindow", opened);
}

TEST_F(NollardHighlightsScreen, Annotation_TransparentButTheStrokeInThePenColour) {
    // Pen colour 0x00RRGGBB: red.
    const HWND overlay = Start(kHighlightAnnotation, 100, 0xFF0000, L"Annotation_OverlayWindow");
    ASSERT_NE(overlay, nullptr);
    ExpectRect(WindowRect(overlay), screen, "the annotation covers the display bounds");
    ExpectStyle(overlay, true);
    ExpectScreen({{5, 5, kBackdrop}, {centre.x + 50, centre.y, kBackdrop}},
                 "the annotation before any stroke");

    // The pen icon shows where the pen is (its dark body crosses the point 7
    // pixels right of and above the pen), over the backdrop there.
    const auto penShowsAt = [&](POINT pen) {
        const POINT body{pen.x + 7, pen.y - 7};
        return WaitForScreen(
            [&](const ScreenShot& shot) {
                const COLORREF seen = shot.At(body.x, body.y);
                return seen != CLR_INVALID && seen != BackdropAt(body.x, body.y);
            },
            kDirect2DPaintMs);
    };
    // The annotation shows no fade. The worker looks at its fade timer before
    // each message it handles, so once the first paint is on screen the tick
    // that ends the fade comes before any move.
    EXPECT_TRUE(penShowsAt(centre)) << "no pen icon at the start";
    // Each move adds a segment from the last one's end; the first starts at
    // its own end. A stroke shows up to its last segment's start, so after
    // three moves of 100 to the right it runs from x + 100 to x + 200. Wine's
    // Direct2D stops a piece short of its end: its first part is checked. The
    // stroke is 2 pixels wide, over rows y - 1 and y.
    // Moves sent while the plane still has one pending add up into one
    // segment, so each waits until the pen icon shows at its point.
    for (int move = 0; move < 3; ++move) {
        Send(kHighlightMove, 100, 0);
        EXPECT_TRUE(penShowsAt(POINT{centre.x + 100 * (move + 1), centre.y}))
            << "no pen icon after move " << move + 1;
    }
    const std::vector<Expected> stroke = {{centre.x + 130, centre.y, RGB(255, 0, 0)},
                                          {centre.x + 130, centre.y - 1, RGB(255, 0, 0)},
                                          {centre.x + 130, centre.y + 6, kBackdrop},
                                          {centre.x + 50, centre.y, kBackdrop},
                                          {5, 5, kBackdrop}};
    ExpectScreen(stroke, "the stroke", kDirect2DPaintMs);
    Destroy(L"Annotation_OverlayWindow", stroke);
}

TEST(NollardHighlights, StopEndsAFrozenVignetteOnlyAfterTheFreezeIsLifted) {
    Nollard nollard;
    ASSERT_NE(nollard.WaitForMainWindow(), nullptr) << nollard.Describe();
    Post(kHighlightVignette, 2000, 150);
    ASSERT_TRUE(WaitForOverlay(L"Vingette_OverlayWindow", true));
    // Frozen from the start: the stop leaves the vignette on screen (a stop
    // that ended it would have waited for its window to go).
    Send(kHighlightStop);
    EXPECT_TRUE(WaitForOverlay(L"Vingette_OverlayWindow", true, 0));
    Send(kHighlightFreeze, 0);
    Send(kHighlightStop);
    EXPECT_TRUE(WaitForOverlay(L"Vingette_OverlayWindow", false));
    Post(WM_CLOSE);
    DWORD exitCode = 999;
    ASSERT_TRUE(nollard.Wait(20000, exitCode)) << nollard.Describe();
    EXPECT_EQ(exitCode, 0u) << nollard.Describe();
}

}  // namespace
