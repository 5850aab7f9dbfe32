#pragma once

// The annotation: the presenter draws on the screen with the pointer of the
// presentation remote. Each forwarded move extends the current stroke from
// the pen point; a reset closes it and starts a new one at the pointer; all
// strokes stay until the plane ends. A small pen icon marks the pen point
// until the stop request hides it. A windowed plane of the OverlayPlane life
// cycle, drawn with Direct2D into the back buffer; the pen icon is decoded
// with the imaging component.
//
// Everything Direct2D and WIC belongs to the worker thread: the factory is
// single-threaded and is made in WM_CREATE and released in WM_DESTROY.

#include <windows.h>

#include <d2d1.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include <Highlights/AnnotationPlaneAPI.h>
#include <Highlights/AnnotationStrokes.h>
#include <Highlights/OverlayPlane.h>

namespace Highlights {

// Decodes the embedded pen icon with factory into 32-bit premultiplied BGRA
// (the converter the Direct2D bitmap is made from); null on failure.
Microsoft::WRL::ComPtr<IWICFormatConverter> DecodePenIcon(IWICImagingFactory* factory);

class AnnotationPlane : public AnnotationPlaneAPI, public OverlayPlane {
public:
    static const OverlayPlaneTraits kTraits;

    static std::shared_ptr<AnnotationPlane> GetInstance();

    AnnotationPlane();
    ~AnnotationPlane() override;

    bool IsActive() override;
    // The size is not used; the colour is the pen's, 0x00RRGGBB.
    bool ShowSync(DisplaysPtr displays, double sizePercent, unsigned penColour) override;
    BOOL UpdatePositionDelta(bool ignored, int dx, int dy) override;
    // Sizes above 699 (compared unsigned) are ignored; the worker takes the
    // new size.
    void SetSize(int sizePercent) override;
    void DestroySync() override;
    // The resets travel with the moves, in the order sent, and an end
    // applies those still pending before the window goes: FALSE without a
    // window or when the post failed (as for a move).
    BOOL ResetCoordinates() override;
    BOOL ResetPenIcon() override;

    struct TestState {
        CommonState common;
        POINT penPoint{};
        int marginRadius = 0;
        double sizePercent = 0;
        bool showPenIcon = false;
        std::size_t currentSegments = 0;
        std::size_t closedStrokes = 0;
        bool hasRenderTarget = false;
        bool hasPenBitmap = false;
    };
    // The worker's state after the messages posted so far; false when the
    // plane has no window.
    bool StateForTesting(TestState& state, bool withPixels);

protected:
    void DrawBackBuffer(const RECT&) override {}
    void ApplyMove(int dx, int dy) override;
    void ApplyRequest(int request) override;
    POINT HighlightPoint() const override { return mPenPoint; }
    bool HandlePlaneMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void OnFadeTimer(std::int64_t now) override;
    void Paint() override;
    void EndSteps() override;
    COLORREF ColorKey() const override { return 0; }
    void OnWorkerFailure(WorkerFailure failure) override;
    void OnWindowCreated() override;
    void OnClientRectKnown() override;

private:
    void CreateResources();
    void DiscardResources();
    void CreatePenBitmap();
    void DrawStrokes();
    void OnDraw();
    void InvalidateAnnotation();
    void UpdateCoordinatesInternal();
    void ResetPenIconInternal();
    void AdjustPositionAndSizeAccordingToScreens();
    void AdjustMagnifierSizeAccordingToScreenSize();

    // Worker state.
    POINT mPenPoint{};
    POINT mPreviousPenPoint{};
    int mMarginRadius = 0;
    int mPreviousMarginRadius = 0;
    double mSizePercent = 0;
    bool mComInitialized = false;
    Microsoft::WRL::ComPtr<ID2D1Factory> mD2DFactory;
    Microsoft::WRL::ComPtr<ID2D1DCRenderTarget> mRenderTarget;
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> mBrush;
    Microsoft::WRL::ComPtr<ID2D1PathGeometry> mPathGeometry;
    AnnotationStrokes mStrokes;
    unsigned mPenColor = 0;
    Microsoft::WRL::ComPtr<ID2D1Bitmap> mPenBitmap;
    Microsoft::WRL::ComPtr<IWICImagingFactory> mWICFactory;
    bool mShowPenIcon = true;
};

}  // namespace Highlights
