/*
 * Windows overlay plane for pen annotations. It is a layered, topmost, click-through window served
 * by a worker thread. Public calls on other threads either queue moves and reset requests or run
 * work on the worker. On the worker, ApplyMove and ApplyRequest update the pen point, the strokes,
 * the screen index and the margin radius, and they mark areas dirty. OnDraw then creates Direct2D
 * resources as needed, draws the strokes and the pen icon into the back buffer, and pushes the
 * result with UpdateLayeredWindow. The COM apartment and the Direct2D factory last from WM_CREATE
 * to WM_DESTROY.
 */
#include <Highlights/AnnotationPlane.h>

#include <Highlights/HighlightPosition.h>
#include <Highlights/PlaneMessages.h>
#include <utils/string_format.h>
#include <vesk/util/default_logger_hold.h>
#include <vesk/util/sys_displays.h>

#include <spdlog/spdlog.h>

#include <objbase.h>

#include <string>
#include <utility>

#include "GdiScopes.h"
#include "PenIconPng.h"

namespace Highlights {

using Microsoft::WRL::ComPtr;

namespace {

// Largest size percent that SetSize accepts.
constexpr unsigned kLargestSize = 699;
// The plane's own requests, carried with the moves (OverlayPlane::PostRequest)
// so that they keep their place among them and an end does not drop them.
constexpr int kResetCoordinatesRequest = 1;
constexpr int kResetPenIconRequest = 2;
constexpr UINT_PTR kAnimationTimerId = 1;
// Width passed to DrawGeometry for every stroke.
constexpr float kStrokeWidth = 2.0f;
// The pen icon's 24 x 24 square around the pen point: the tip lies 5 pixels
// in from its left and 5 up from its bottom.
constexpr float kIconLeft = 5.0f;
// The icon's target runs from x − 5 to x + 19 across and from y − 19 to y + 5 down, so it is 24
// pixels each way.
constexpr float kIconTop = 19.0f;
constexpr float kIconRight = 19.0f;
constexpr float kIconBottom = 5.0f;

// The qualified name each log line starts with.
std::string Qualified(const char* function) {
    return std::string("Highlights::AnnotationPlane::") + function;
}

// One debug line through the default logger, with this file and the
// function as its source; the text is never used as a format.
void LogDebug(int line, const char* function, const std::string& text) {
    const vesk::util::default_logger_hold hold;
    if (spdlog::logger* logger = hold.get()) {
        logger->log(spdlog::source_loc{"vesk/highlights/src/win/AnnotationPlane", line, function},
                    spdlog::level::debug, "{}", text);
    }
}

// Logs "<qualified function>: text" for the simple lines without values.
void LogPlain(int line, const char* function, const char* format) {
    // The format's only argument is the qualified name, for its leading %s.
    const std::string name = Qualified(function);
    LogDebug(line, name.c_str(), utils::string::format(format, name.c_str()));
}

}  // namespace

// The window class name, the worker's name with its start and stop log lines, the extended styles
// (layered, tool window, click-through, topmost) and the addresses of the plane's registered
// message ids.
const OverlayPlaneTraits AnnotationPlane::kTraits = {
    L"Annotation_OverlayWindow",
    "Annotation plate worker",
    "Annotation plate worker thread started",
    "Annotation plate worker thread stopped",
    WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT | WS_EX_TOPMOST,
    &WM_ANNOTATION_INTERNAL,
    &WM_ANNOTATION_SHUTDOWN_EVENT,
    &WM_ANNOTATION_UPDATE_POSITION_EVENT,
};

// Decodes the embedded PNG with WIC into 32bpp premultiplied BGRA, the same alpha mode as the
// render target. The short-circuiting || stops at the first failing step, and null is returned.
ComPtr<IWICFormatConverter> DecodePenIcon(IWICImagingFactory* factory) {
    if (factory == nullptr) {
        return nullptr;
    }
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICFormatConverter> converter;
    // WIC reads the bytes in place and never writes them.
    BYTE* bytes = const_cast<BYTE*>(kPenIconPng);
    if (FAILED(factory->CreateStream(&stream)) ||
        FAILED(stream->InitializeFromMemory(bytes, kPenIconPngSize)) ||
        FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnLoad,
                                                &decoder)) ||
        FAILED(decoder->GetFrame(0, &frame)) ||
        FAILED(factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom))) {
        return nullptr;
    }
    return converter;
}

std::shared_ptr<AnnotationPlane> AnnotationPlane::GetInstance() {
    // The lambda builds the plane when PlaneInstance needs one.
    return PlaneInstance<AnnotationPlane>::Get([] { return std::make_shared<AnnotationPlane>(); });
}

AnnotationPlane::AnnotationPlane()
    : OverlayPlane(kTraits, &OverlayWindowProc<AnnotationPlane>, true) {
    LogPlain(__LINE__, "AnnotationPlane", "%s: AnnotationPlane constructor");
}

AnnotationPlane::~AnnotationPlane() {
    DestroySync();
    LogPlain(__LINE__, "~AnnotationPlane", "%s: AnnotationPlane destructor");
}

bool AnnotationPlane::IsActive() {
    return IsActiveNow();
}

// The double argument is unused. The start lambda resets the size to 1% and forces a full redraw.
// It also sets the previous pen point to the start point, so the first repaint box has no old area
// to cover.
bool AnnotationPlane::ShowSync(DisplaysPtr displays, double, unsigned penColour) {
    return Show(std::move(displays), [this, penColour](POINT start) {
        mPenColor = penColour;
        mPenPoint = start;
        const std::string name = Qualified("ThreadFunction");
        LogDebug(
            __LINE__, name.c_str(),
            utils::string::format("%s: AnnotationPlane x, y: %d, %d", name.c_str(),
                                  static_cast<int>(mPenPoint.x), static_cast<int>(mPenPoint.y)));
        mFullRedraw = true;
        mSizePercent = 1.0;
        AdjustMagnifierSizeAccordingToScreenSize();
        mPreviousPenPoint = mPenPoint;
    });
}

// The leading flag is ignored, and the move is queued with PostMove.
BOOL AnnotationPlane::UpdatePositionDelta(bool, int dx, int dy) {
    return PostMove(dx, dy);
}

void AnnotationPlane::SetSize(int sizePercent) {
    // The cast to unsigned also rejects negative sizes: −1 becomes 4294967295.
    if (static_cast<unsigned>(sizePercent) > kLargestSize) {
        return;
    }
    // The size and the margin belong to the worker.
    RunOnWorker([this, sizePercent] {
        mSizePercent = sizePercent;
        AdjustMagnifierSizeAccordingToScreenSize();
        // Recomputing the radius before the redraw makes the repaint use the new size.
        InvalidateAnnotation();
    });
}

void AnnotationPlane::DestroySync() {
    // The client rectangle is written once, before the start report.
    const std::string name = Qualified("DestroySync");
    LogDebug(__LINE__, name.c_str(),
             utils::string::format(
                 "%s: AnnotationPlane DesctroySync: (%d, %d) - (%d, %d)", name.c_str(),
                 static_cast<int>(mClientRect.left), static_cast<int>(mClientRect.top),
                 static_cast<int>(mClientRect.right), static_cast<int>(mClientRect.bottom)));
    // The client rectangle is logged before EndSync.
    EndSync();
}

BOOL AnnotationPlane::ResetCoordinates() {
    LogPlain(__LINE__, "ResetCoordinates", "%s: Reset  the internal coordinates message received.");
    // Returns whether PostRequest queued the reset.
    return PostRequest(kResetCoordinatesRequest);
}

BOOL AnnotationPlane::ResetPenIcon() {
    LogPlain(__LINE__, "ResetPenIcon", "%s: Reset  the pen icon display message received.");
    return PostRequest(kResetPenIconRequest);
}

bool AnnotationPlane::StateForTesting(TestState& state, bool withPixels) {
    // Runs on the worker, so the snapshot reads worker-owned fields without racing it.
    return RunOnWorkerForTesting([this, &state, withPixels] {
        state.common = CommonStateOnWorker(withPixels);
        state.penPoint = mPenPoint;
        state.marginRadius = mMarginRadius;
        state.sizePercent = mSizePercent;
        state.showPenIcon = mShowPenIcon;
        state.currentSegments = mStrokes.Current().size();
        state.closedStrokes = mStrokes.Closed().size();
        state.hasRenderTarget = mRenderTarget != nullptr;
        state.hasPenBitmap = mPenBitmap != nullptr;
    });
}

// ---- Worker ----

void AnnotationPlane::OnWorkerFailure(WorkerFailure failure) {
    // Used for any failure other than the two named below.
    const char* text = "[AnnotationPlane::ThreadFunction] ERROR, unregistration failed";
    if (failure == WorkerFailure::Registration) {
        text = "[AnnotationPlane::ThreadFunction] ERROR, registration failed";
    } else if (failure == WorkerFailure::WindowCreation) {
        text = "[AnnotationPlane::ThreadFunction] ERROR, window creating failed";
    }
    LogDebug(__LINE__, Qualified("ThreadFunction").c_str(), text);
}

void AnnotationPlane::OnWindowCreated() {
    const std::string name = Qualified("ThreadFunction");
    LogDebug(__LINE__, name.c_str(),
             utils::string::format(
                 "%s: AnnotationPlane ::ThreadFucntion: CreateWindowEx %x", name.c_str(),
                 static_cast<unsigned>(reinterpret_cast<UINT_PTR>(mWindow.load()))));
}

void AnnotationPlane::OnClientRectKnown() {
    const std::string name = Qualified("ThreadFunction");
    LogDebug(__LINE__, name.c_str(),
             utils::string::format(
                 "%s: AnnotationPlane ThreadFunction: (%d, %d) - (%d, %d)", name.c_str(),
                 static_cast<int>(mClientRect.left), static_cast<int>(mClientRect.top),
                 static_cast<int>(mClientRect.right), static_cast<int>(mClientRect.bottom)));
}

// Returns true, with result set, for the messages it handles. Returning false passes the message
// on.
bool AnnotationPlane::HandlePlaneMessage(UINT message, WPARAM, LPARAM, LRESULT& result) {
    if (message == WM_CREATE) {
        // The imaging factory is a COM object: the worker joins a
        // single-threaded apartment for the window's life.
        mComInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        // A result of −1 from WM_CREATE makes CreateWindowEx fail, so a missing Direct2D factory
        // stops the window.
        const HRESULT created =
            D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), nullptr,
                              reinterpret_cast<void**>(mD2DFactory.ReleaseAndGetAddressOf()));
        result = SUCCEEDED(created) ? 0 : -1;
        return true;
    }
    // The registered reset messages still work when another process posts
    // them; this plane sends its own resets with its moves.
    if (message == WM_ANNOTATION_INTERNAL_RESET_COORDINATES) {
        UpdateCoordinatesInternal();
        result = 0;
        return true;
    }
    if (message == WM_ANNOTATION_INTERNAL_RESET_PEN_ICON) {
        ResetPenIconInternal();
        result = 0;
        return true;
    }
    if (message == WM_DESTROY) {
        // Resources go before the factory, and both go before CoUninitialize, because they are COM
        // objects of this apartment. PostQuitMessage ends the worker's message loop.
        DiscardResources();
        mD2DFactory.Reset();
        // Uninitializes only after a successful CoInitializeEx, so the calls stay paired.
        if (mComInitialized) {
            CoUninitialize();
            mComInitialized = false;
        }
        PostQuitMessage(0);
        result = 0;
        return true;
    }
    return false;
}

// A tick in any phase other than 1 is ignored.
void AnnotationPlane::OnFadeTimer(std::int64_t) {
    // No fade: the first tick only ends the first phase.
    if (mFadePhase != 1) {
        return;
    }
    mFadePhase = 2;
    KillFadeTimer();
    InvalidateAnnotation();
}

// RedrawWindow invalidates the whole window. The window's screen rectangle is converted to client
// coordinates, invalidated again and added to the dirty rectangle that OnDraw clears.
void AnnotationPlane::InvalidateAnnotation() {
    const HWND window = mWindow;
    RECT rect{};
    GetWindowRect(window, &rect);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE);
    ScreenToClientRect(window, rect);
    SYSTEMTIME time{};
    GetSystemTime(&time);
    const std::string name = Qualified("InvalidateWindow");
    LogDebug(
        __LINE__, name.c_str(),
        utils::string::format("%s: %02d:%02d:%02d.%03d -- ***** InvalidateWindow ", name.c_str(),
                              time.wHour, time.wMinute, time.wSecond, time.wMilliseconds));
    LogDebug(__LINE__, name.c_str(),
             utils::string::format("%s: %d %d --------------- %d %d", name.c_str(),
                                   static_cast<int>(rect.left), static_cast<int>(rect.top),
                                   static_cast<int>(rect.right - rect.left),
                                   static_cast<int>(rect.bottom - rect.top)));
    InvalidateRect(window, &rect, FALSE);
    UpdateDirtyRect(rect);
}

void AnnotationPlane::AdjustMagnifierSizeAccordingToScreenSize() {
    const SIZE monitor = MonitorSize(mCurrentScreenIndex);
    // The radius depends on the current monitor's size and on mSizePercent. It is recomputed
    // whenever either one changes.
    const int radius = AnnotationMarginRadius(monitor.cx, monitor.cy, mSizePercent);
    const std::string name = Qualified("AdjustMagnifierSizeAccordingToScreenSize");
    LogDebug(__LINE__, name.c_str(),
             utils::string::format("%s: changed diameter from %d to %d", name.c_str(),
                                   mMarginRadius, radius));
    mMarginRadius = radius;
}

// Moves the pen to the current start point and starts a new stroke there. It also shows the pen
// icon again.
void AnnotationPlane::UpdateCoordinatesInternal() {
    LogPlain(__LINE__, "UpdateCoordinatesInternal",
             "%s: Adusting internal cursor position to current OS cursor position.");
    POINT point = HighlightPosition::Instance().GetStartPoint();
    const int index = PlacePointOnScreens(point, mDisplays);
    // A point on no included monitor falls back to screen 0 here.
    mCurrentScreenIndex = index == -1 ? 0 : index;
    HighlightPosition::Instance().NudgeSystemCursor();
    mPenPoint = ScreenToClientPoint(point);
    mStrokes.StartStroke(PenPoint{mPenPoint.x, mPenPoint.y});
    mShowPenIcon = true;
    InvalidateAnnotation();
}

void AnnotationPlane::ApplyRequest(int request) {
    // Any other request value is ignored.
    if (request == kResetCoordinatesRequest) {
        UpdateCoordinatesInternal();
    } else if (request == kResetPenIconRequest) {
        ResetPenIconInternal();
    }
}

// Hands the pen point back in screen coordinates. It repaints only when the icon was shown.
void AnnotationPlane::ResetPenIconInternal() {
    HighlightPosition::Instance().SetPoint(ClientToScreenPoint(mPenPoint));
    if (mShowPenIcon) {
        mShowPenIcon = false;
        InvalidateAnnotation();
    }
}

// The previous point and radius are saved first, so the repaint box covers both the old and the
// new pen area. The strokes move with the client's right and bottom passed as bounds.
void AnnotationPlane::ApplyMove(int dx, int dy) {
    mPreviousPenPoint = mPenPoint;
    mPreviousMarginRadius = mMarginRadius;
    const PenPoint moved = mStrokes.Move(PenPoint{mPenPoint.x, mPenPoint.y}, dx, dy,
                                         mClientRect.right, mClientRect.bottom);
    mPenPoint = POINT{moved.x, moved.y};
    AdjustPositionAndSizeAccordingToScreens();
    const ClientBox box =
        MoveRepaintBox(PenPoint{mPenPoint.x, mPenPoint.y}, mMarginRadius,
                       PenPoint{mPreviousPenPoint.x, mPreviousPenPoint.y}, mPreviousMarginRadius);
    InvalidateMove(RECT{box.left, box.top, box.right, box.bottom});
}

void AnnotationPlane::AdjustPositionAndSizeAccordingToScreens() {
    POINT screen = ClientToScreenPoint(mPenPoint);
    // Unlike the other planes the annotation keeps -1 when no monitor is
    // included.
    const int index = PlacePointOnScreens(screen, mDisplays);
    // The screen point is converted back to client coordinates after placement.
    mPenPoint = ScreenToClientPoint(screen);
    // The radius is recomputed only when the pen crosses to another screen index.
    if (index != mCurrentScreenIndex) {
        const std::string name = Qualified("AdjustPositionAndSizeAccordingToScreens");
        LogDebug(__LINE__, name.c_str(),
                 utils::string::format("%s: newScreenIndex %d mCurrentScreenIndex %d", name.c_str(),
                                       index, mCurrentScreenIndex));
        mCurrentScreenIndex = index;
        AdjustMagnifierSizeAccordingToScreenSize();
    }
}

void AnnotationPlane::EndSteps() {
    // After a reset the pen point is not handed on as the next start point.
    if (mStrokes.Closed().empty()) {
        HighlightPosition::Instance().SetPoint(ClientToScreenPoint(mPenPoint));
    }
    // The strokes are cleared only after the check above, which depends on their closed list.
    mStrokes.Clear();
    KillFadeTimer();
    DeleteBackBuffer();
    const std::string name = Qualified("WndProc");
    LogDebug(__LINE__, name.c_str(),
             utils::string::format("%s: AnnotationPlane ::WM_ANNOTATION_SHUTDOWN_EVENT (%d, "
                                   "%d)-(%d, %d)",
                                   name.c_str(), static_cast<int>(mClientRect.left),
                                   static_cast<int>(mClientRect.top),
                                   static_cast<int>(mClientRect.right),
                                   static_cast<int>(mClientRect.bottom)));
    const HWND window = mWindow;
    LogDebug(__LINE__, name.c_str(),
             utils::string::format("%s:  AnnotationPlane ::DestroyWindow %x", name.c_str(),
                                   static_cast<unsigned>(reinterpret_cast<UINT_PTR>(window))));
}

// A render target that is still missing is retried on each paint, because every failed creation
// resets its pointer. The brush and the pen bitmap are made only together with a new render
// target. The path geometry is made separately.
void AnnotationPlane::CreateResources() {
    if (!mRenderTarget && mD2DFactory) {
        const D2D1_RENDER_TARGET_PROPERTIES properties = {
            D2D1_RENDER_TARGET_TYPE_DEFAULT,
            {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED},
            0.0f,
            0.0f,
            D2D1_RENDER_TARGET_USAGE_NONE,
            D2D1_FEATURE_LEVEL_DEFAULT};
        if (FAILED(mD2DFactory->CreateDCRenderTarget(&properties, &mRenderTarget))) {
            mRenderTarget.Reset();
            LogPlain(__LINE__, "CreateResources", "%s: Failed to create DC render target.");
        }
        if (mRenderTarget) {
            // The pen colour is 0x00RRGGBB; its top byte is ignored.
            const D2D1_COLOR_F colour = {((mPenColor >> 16) & 0xFF) / 255.0f,
                                         ((mPenColor >> 8) & 0xFF) / 255.0f,
                                         (mPenColor & 0xFF) / 255.0f, 1.0f};
            if (FAILED(mRenderTarget->CreateSolidColorBrush(&colour, nullptr, &mBrush))) {
                mBrush.Reset();
                LogPlain(__LINE__, "CreateResources", "%s: Failed to create brush.");
            }
        }
        CreatePenBitmap();
    }
    if (!mPathGeometry && mD2DFactory && FAILED(mD2DFactory->CreatePathGeometry(&mPathGeometry))) {
        mPathGeometry.Reset();
        LogPlain(__LINE__, "CreateResources", "%s: Failed to create path geometry.");
    }
}

void AnnotationPlane::CreatePenBitmap() {
    // Each call makes a fresh WIC factory. The pen bitmap belongs to the current render target, so
    // it is remade with each new target.
    mWICFactory.Reset();
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER,
                                __uuidof(IWICImagingFactory),
                                reinterpret_cast<void**>(mWICFactory.GetAddressOf())))) {
        mWICFactory.Reset();
        LogPlain(__LINE__, "CreateResources", "%s: Failed to create IWICImagingFactory target.");
        return;
    }
    const ComPtr<IWICFormatConverter> converter = DecodePenIcon(mWICFactory.Get());
    bool made = false;
    if (converter && mRenderTarget) {
        mPenBitmap.Reset();
        made = SUCCEEDED(
            mRenderTarget->CreateBitmapFromWicBitmap(converter.Get(), nullptr, &mPenBitmap));
    }
    if (!made) {
        mPenBitmap.Reset();
        LogPlain(__LINE__, "CreateResources",
                 "%s: Failed to CreateBitmapFromWicBitmap cursor pen image for annotation");
    }
}

// The Direct2D factory is kept here and released in WM_DESTROY.
void AnnotationPlane::DiscardResources() {
    LogPlain(__LINE__, "DiscardResources", "%s: Discarding D2D annotation resources.");
    mRenderTarget.Reset();
    mBrush.Reset();
    mPathGeometry.Reset();
    mWICFactory.Reset();
    mPenBitmap.Reset();
}

void AnnotationPlane::DrawStrokes() {
    // A new path geometry is built on every draw. Nothing is drawn while the current stroke has no
    // segments.
    mPathGeometry.Reset();
    const bool created = mD2DFactory && SUCCEEDED(mD2DFactory->CreatePathGeometry(&mPathGeometry));
    if (!created || mStrokes.Current().empty()) {
        LogPlain(__LINE__, "OnDraw", "%s: Failed to create path geometry.");
        return;
    }
    ComPtr<ID2D1GeometrySink> sink;
    if (FAILED(mPathGeometry->Open(&sink))) {
        return;
    }
    for (const StrokeFigure& figure : BuildStrokeFigures(mStrokes.Current(), mStrokes.Closed())) {
        // Each figure is an open, hollow chain of quadratic Bézier pieces.
        sink->BeginFigure(D2D1_POINT_2F{figure.startX, figure.startY}, D2D1_FIGURE_BEGIN_HOLLOW);
        for (const StrokeFigure::Piece& piece : figure.pieces) {
            const D2D1_QUADRATIC_BEZIER_SEGMENT segment = {{piece.controlX, piece.controlY},
                                                           {piece.endX, piece.endY}};
            sink->AddQuadraticBezier(&segment);
        }
        sink->EndFigure(D2D1_FIGURE_END_OPEN);
    }
    const bool closed = SUCCEEDED(sink->Close());
    sink.Reset();
    // The strokes are drawn only once the sink has closed cleanly and a brush exists.
    if (closed && mBrush) {
        mRenderTarget->DrawGeometry(mPathGeometry.Get(), mBrush.Get(), kStrokeWidth, nullptr);
    }
}

void AnnotationPlane::OnDraw() {
    const HWND window = mWindow;
    {
        PaintScope painting(window);
        const HDC paintDc = painting.dc;
        MemoryDc memory(paintDc);
        // Without a back buffer the size stays 0 × 0 and nothing is drawn or pushed.
        SIZE size{0, 0};
        if (mBackBuffer != nullptr) {
            BITMAP bitmap{};
            GetObjectW(mBackBuffer, sizeof bitmap, &bitmap);
            size = SIZE{bitmap.bmWidth, bitmap.bmHeight};
        }
        Selection selected(memory.dc, mBackBuffer);
        const bool bufferSelected = mBackBuffer != nullptr && selected.ok();
        CreateResources();
        ++mPaintCount;

        if (!mRenderTarget) {
            LogPlain(__LINE__, "OnDraw", "%s: Render target is NULL.");
        } else if (bufferSelected) {
            // The render target draws through the memory DC over the client rectangle, so the
            // strokes land in the back buffer.
            mRenderTarget->BindDC(memory.dc, &mClientRect);
            mRenderTarget->BeginDraw();
            // Clears to transparent, so only the strokes and the icon keep any alpha.
            mRenderTarget->Clear(D2D1_COLOR_F{0.0f, 0.0f, 0.0f, 0.0f});
            DrawStrokes();
            const PenPoint icon = mStrokes.IconPoint(PenPoint{mPenPoint.x, mPenPoint.y});
            if (mShowPenIcon && mPenBitmap) {
                const float x = static_cast<float>(icon.x);
                const float y = static_cast<float>(icon.y);
                const D2D1_RECT_F target = {x - kIconLeft, y - kIconTop, x + kIconRight,
                                            y + kIconBottom};
                mRenderTarget->DrawBitmap(mPenBitmap.Get(), &target, 1.0f,
                                          D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
            }
            // After a failed EndDraw, such as one that requires the target to be recreated, the
            // resources are rebuilt at once for the next paint.
            if (FAILED(mRenderTarget->EndDraw(nullptr, nullptr))) {
                LogPlain(__LINE__, "OnDraw", "%s: Failed to end draw or recreate target.");
                DiscardResources();
                CreateResources();
            } else {
                LogPlain(__LINE__, "OnDraw", "%s: Drawing completed successfully.");
            }
        }

        if (mHiddenD3DDevice) {
            mHiddenD3DDevice->Present();
        }
        if (bufferSelected) {
            POINT source{0, 0};
            POINT destination = mWindowOrigin;
            // Constant alpha is 255, and AC_SRC_ALPHA uses the back buffer's per-pixel
            // premultiplied alpha.
            BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            UpdateLayeredWindow(window, paintDc, &destination, &size, memory.dc, &source, 0, &blend,
                                ULW_COLORKEY | ULW_ALPHA);
        }
        // Every paint empties the dirty rectangle, whether or not drawing worked.
        mDirtyEmpty = true;
        SetRectEmpty(&mDirtyRect);
    }

    // This runs after the paint scope has ended, so the cursor moves only once painting is
    // finished.
    if (HighlightPosition::Instance().IsSyncSystemCursor()) {
        const POINT cursor = ClientToScreenPoint(mPenPoint);
        SetCursorPos(cursor.x, cursor.y);
        LogPlain(__LINE__, "OnDraw", "%s: SetCursorPos from within AnnotationPlane::OnDraw()");
    }
}

void AnnotationPlane::Paint() {
    // Painting goes through OnDraw.
    OnDraw();
}

}  // namespace Highlights
