/*
 * Runs one highlight feature at a time on planes made lazily by the stored factories, and tracks
 * which feature is current. Each Start method goes through PrepareStart, which settles late ends,
 * drops a repeat request, ends the current feature and makes the plane if needed; EnterFeature
 * then marks the feature current before the plane's ShowSync. An end destroys a plane
 * synchronously. A plane still active afterwards is flagged late and kept, the feature stays
 * current and new starts are refused. Each public call except the constructor first runs
 * SettleLateEnds to release planes that have gone. Magnifier and pointer dot share one plane, as
 * do vignette and blank screen.
 */
#include <Highlights/HighlightsControllerImpl.h>
#include <vesk/util/default_log.h>

#include <utils/string_format.h>
#include <vesk/util/sys_displays.h>

#include <climits>
#include <cmath>
#include <string>
#include <utility>

#include <spdlog/spdlog.h>

namespace Highlights {

namespace {

// Logs at debug level through the default logger with an empty source location.
void LogDebug(const std::string& text) {
    vesk::util::log_to_default(spdlog::level::debug, {}, text);
}

const char* TrueFalse(bool value) {
    return value ? "true" : "false";
}

// A size as a whole number; out-of-range values saturate instead of being
// undefined.
int TruncatedSize(float size) {
    // NaN compares false with both bounds, so it is caught first. The bounds are 2^31 as a float.
    // Examples: 3e9f gives INT_MAX, and -2.7f truncates toward zero to -2.
    if (std::isnan(size)) {
        return 0;
    }
    if (size >= 2147483648.0f) {
        return INT_MAX;
    }
    if (size <= -2147483648.0f) {
        return INT_MIN;
    }
    return static_cast<int>(size);
}

// A null plane counts as not showing.
template <class Plane>
bool Shows(const std::shared_ptr<Plane>& plane) {
    return plane && plane->IsActive();
}

// The plane's DestroySync, then the controller lets go of it. A plane whose
// worker did not end in time still shows: the controller keeps it as late
// (false), since the plane object would otherwise be reused by the next start
// while its old window is still up. A plane already late is neither asked nor
// waited for again (its end request stays asked): only whether it has gone
// is looked at.
template <class Plane>
bool DestroyAndRelease(std::shared_ptr<Plane>& plane, bool& late) {
    // Trace: DestroySync leaves the plane active, so late becomes true, false is returned and the
    // pointer is kept. On the next call DestroySync is skipped; if the plane has gone, the pointer
    // is reset and true is returned.
    if (!plane) {
        late = false;
        return true;
    }
    if (!late) {
        plane->DestroySync();
    }
    if (plane->IsActive()) {
        late = true;
        return false;
    }
    late = false;
    plane.reset();
    return true;
}

// Lets go of a late plane that has gone.
template <class Plane>
void ReleaseIfGone(std::shared_ptr<Plane>& plane, bool& late) {
    // Planes that are not late stay held even when inactive.
    if (late && !(plane && plane->IsActive())) {
        late = false;
        plane.reset();
    }
}

}  // namespace

// The factories run only in PrepareStart, and only when the member pointer is null.
HighlightsControllerImpl::HighlightsControllerImpl(PlaneFactories factories)
    : mFactories(std::move(factories)) {
    LogDebug(utils::string::format(
        "%s %s\n", __FILE__, "Highlights::HighlightsControllerImpl::HighlightsControllerImpl"));
}

// The members end in reverse order: rectangle, annotation, cursor, displays,
// vignette, magnifier.
HighlightsControllerImpl::~HighlightsControllerImpl() = default;

// Returns true when the caller should configure and show member. The displays are stored even when
// the request is then refused. Example: with BlankScreen current, StartVignette ends the vignette
// plane and returns false, so nothing starts. StartCursor passes false for blankScreenEndsOnly, so
// the cursor starts.
template <class Plane, class Factory>
bool HighlightsControllerImpl::PrepareStart(DisplaysPtr displays, HighlightFeature feature,
                                            EndWith endWith, bool blankScreenEndsOnly,
                                            std::shared_ptr<Plane>& member,
                                            const Factory& factory) {
    SettleLateEnds();
    mDisplays = std::move(displays);
    // Read before the end, which sets mCurrentFeature to None.
    const HighlightFeature previous = mCurrentFeature;
    // A running feature is neither restarted nor given the new arguments.
    if (previous == feature) {
        return false;
    }
    // Nothing starts beside a plane that is still ending, and the request
    // does not wait for it again.
    if (AnyLate()) {
        return false;
    }
    // Keeping the annotation leaves it showing beside the new feature.
    const bool ended =
        endWith == EndWith::destroy ? EndCurrentFeature() : EndCurrentFeatureKeepAnnotation();
    if (!ended) {
        return false;
    }
    // The suite ends a blank screen by asking for the next feature; that
    // request only ends it.
    if (previous == HighlightFeature::BlankScreen && blankScreenEndsOnly) {
        return false;
    }
    // A plane still held, such as the cursor plane that ending leaves in place, is reused rather
    // than made again.
    if (!member) {
        member = factory();
    }
    return true;
}

// The displays are refreshed before the plane shows on them.
void HighlightsControllerImpl::EnterFeature(HighlightFeature feature) {
    if (mDisplays) {
        mDisplays->refresh();
    }
    // Current even when the plane then fails to show: a later stop or
    // destroy finds it inactive and does nothing harmful.
    mCurrentFeature = feature;
}

void HighlightsControllerImpl::StartMagnifier(DisplaysPtr displays, float size, unsigned colour,
                                              unsigned char timedRedraw) {
    if (!PrepareStart(std::move(displays), HighlightFeature::Magnifier, EndWith::destroy, true,
                      mMagnifierPlane, mFactories.magnifier)) {
        return;
    }
    // Set before ShowSync because the pointer dot uses the same plane with a square lens; a
    // nonzero timedRedraw means on.
    mMagnifierPlane->mRoundLens = true;
    mMagnifierPlane->mTimedRedraw = timedRedraw != 0;
    EnterFeature(HighlightFeature::Magnifier);
    mMagnifierPlane->ShowSync(mDisplays, static_cast<double>(size), colour);
}

void HighlightsControllerImpl::StartVignette(DisplaysPtr displays, float size, unsigned alpha) {
    if (!PrepareStart(std::move(displays), HighlightFeature::Vignette, EndWith::destroy, true,
                      mVignettePlane, mFactories.vignette)) {
        return;
    }
    EnterFeature(HighlightFeature::Vignette);
    mVignettePlane->ShowSync(mDisplays, static_cast<double>(size), alpha);
}

void HighlightsControllerImpl::StartPointerDot(DisplaysPtr displays, float size, unsigned colour,
                                               unsigned char timedRedraw) {
    // Shares the magnifier plane and factory, so switching between magnifier and pointer dot ends
    // and remakes that plane.
    if (!PrepareStart(std::move(displays), HighlightFeature::PointerDot,
                      EndWith::destroyKeepAnnotation, true, mMagnifierPlane,
                      mFactories.magnifier)) {
        return;
    }
    mMagnifierPlane->mRoundLens = false;
    mMagnifierPlane->mTimedRedraw = timedRedraw != 0;
    EnterFeature(HighlightFeature::PointerDot);
    mMagnifierPlane->ShowSync(mDisplays, static_cast<double>(size), colour);
}

void HighlightsControllerImpl::StartBlankScreen(DisplaysPtr displays) {
    if (!PrepareStart(std::move(displays), HighlightFeature::BlankScreen, EndWith::destroy, true,
                      mVignettePlane, mFactories.vignette)) {
        return;
    }
    EnterFeature(HighlightFeature::BlankScreen);
    // The blank screen is the vignette plane shown with size 0 and alpha 255.
    mVignettePlane->ShowSync(mDisplays, 0.0, 255);
}

void HighlightsControllerImpl::StartCursor(DisplaysPtr displays) {
    // Ending a blank screen and starting the cursor is one request.
    if (!PrepareStart(std::move(displays), HighlightFeature::Cursor, EndWith::destroyKeepAnnotation,
                      false, mCursorPlane, mFactories.cursor)) {
        return;
    }
    EnterFeature(HighlightFeature::Cursor);
    mCursorPlane->ShowSync(mDisplays, 0.0, 0);
}

void HighlightsControllerImpl::StartRectangle(DisplaysPtr displays, unsigned alpha) {
    if (!PrepareStart(std::move(displays), HighlightFeature::Rectangle, EndWith::destroy, true,
                      mRectanglePlane, mFactories.rectangle)) {
        return;
    }
    EnterFeature(HighlightFeature::Rectangle);
    mRectanglePlane->ShowSync(mDisplays, alpha);
}

void HighlightsControllerImpl::StartAnnotation(DisplaysPtr displays, float size,
                                               unsigned penColour) {
    if (!PrepareStart(std::move(displays), HighlightFeature::Annotation,
                      EndWith::destroyKeepAnnotation, true, mAnnotationPlane,
                      mFactories.annotation)) {
        return;
    }
    EnterFeature(HighlightFeature::Annotation);
    mAnnotationPlane->ShowSync(mDisplays, static_cast<double>(size), penColour);
}

// When an end comes back late, the feature stays current until SettleLateEnds finds its plane
// gone.
void HighlightsControllerImpl::StopCurrentFeature() {
    LogDebug(utils::string::format("%s %s freeze=%s\n", __FILE__,
                                   "Highlights::HighlightsControllerImpl::StopCurrentFeature",
                                   TrueFalse(mHighlightFreezeFlag)));
    SettleLateEnds();
    const bool frozen = mHighlightFreezeFlag;
    switch (mCurrentFeature) {
        case HighlightFeature::Vignette:
            if (!frozen && DestroyAndRelease(mVignettePlane, mVignetteLate)) {
                mCurrentFeature = HighlightFeature::None;
            }
            break;
        case HighlightFeature::Magnifier:
        case HighlightFeature::PointerDot:
            if (!frozen && DestroyAndRelease(mMagnifierPlane, mMagnifierLate)) {
                mCurrentFeature = HighlightFeature::None;
            }
            break;
        // The blank screen and the cursor hide or take the pointer: a stop
        // always ends them.
        case HighlightFeature::BlankScreen:
            if (DestroyAndRelease(mVignettePlane, mVignetteLate)) {
                mCurrentFeature = HighlightFeature::None;
            }
            break;
        case HighlightFeature::Cursor:
            if (DestroyAndRelease(mCursorPlane, mCursorLate)) {
                mCurrentFeature = HighlightFeature::None;
            }
            break;
        case HighlightFeature::Rectangle:
            if (!frozen && DestroyAndRelease(mRectanglePlane, mRectangleLate)) {
                mCurrentFeature = HighlightFeature::None;
            }
            break;
        case HighlightFeature::Annotation:
            // The pen icon is reset even when frozen, and before the plane is destroyed.
            ResetAnnotationPenIcon();
            if (!frozen && DestroyAndRelease(mAnnotationPlane, mAnnotationLate)) {
                mCurrentFeature = HighlightFeature::None;
            }
            break;
        default:
            break;
    }
}

// Ignores the freeze flag, unlike StopCurrentFeature.
void HighlightsControllerImpl::DestroyCurrentFeature() {
    SettleLateEnds();
    EndCurrentFeature();
}

void HighlightsControllerImpl::DestroyCurrentFeatureKeepAnnotation() {
    SettleLateEnds();
    EndCurrentFeatureKeepAnnotation();
}

// Returns false while a plane is late; the feature then stays current, and AnyLate blocks new
// starts.
bool HighlightsControllerImpl::EndCurrentFeature() {
    bool ended = true;
    switch (mCurrentFeature) {
        case HighlightFeature::None:
            // An annotation left behind by a pointer dot or a cursor.
            if (AnnotationActive()) {
                if (!mAnnotationLate) {
                    // A late plane has already been asked to end, so its coordinates are left
                    // alone.
                    mAnnotationPlane->ResetCoordinates();
                }
                ended = DestroyAndRelease(mAnnotationPlane, mAnnotationLate);
            }
            break;
        case HighlightFeature::Vignette:
        case HighlightFeature::BlankScreen:
            ended = DestroyAndRelease(mVignettePlane, mVignetteLate);
            break;
        case HighlightFeature::Magnifier:
            ended = DestroyAndRelease(mMagnifierPlane, mMagnifierLate);
            break;
        case HighlightFeature::PointerDot:
            ended = DestroyAndRelease(mMagnifierPlane, mMagnifierLate);
            if (AnnotationActive()) {
                // DestroyAndRelease is evaluated first, so the annotation is ended even when the
                // magnifier plane came back late.
                ended = DestroyAndRelease(mAnnotationPlane, mAnnotationLate) && ended;
            }
            break;
        case HighlightFeature::Rectangle:
            ended = DestroyAndRelease(mRectanglePlane, mRectangleLate);
            break;
        case HighlightFeature::Annotation:
            ended = DestroyAndRelease(mAnnotationPlane, mAnnotationLate);
            break;
        // The cursor plane stays as it is: the cursor is left where it is.
        default:
            break;
    }
    if (ended) {
        mCurrentFeature = HighlightFeature::None;
    }
    return ended;
}

// Unlike EndCurrentFeature, None and Annotation return true without touching any plane. The
// pointer dot still takes an active annotation down with it.
bool HighlightsControllerImpl::EndCurrentFeatureKeepAnnotation() {
    bool ended = true;
    switch (mCurrentFeature) {
        case HighlightFeature::Vignette:
        case HighlightFeature::BlankScreen:
            ended = DestroyAndRelease(mVignettePlane, mVignetteLate);
            break;
        case HighlightFeature::Magnifier:
            ended = DestroyAndRelease(mMagnifierPlane, mMagnifierLate);
            break;
        case HighlightFeature::PointerDot:
            ended = DestroyAndRelease(mMagnifierPlane, mMagnifierLate);
            if (AnnotationActive()) {
                ended = DestroyAndRelease(mAnnotationPlane, mAnnotationLate) && ended;
            }
            break;
        case HighlightFeature::Cursor:
            break;  // the cursor plane stays as it is
        case HighlightFeature::Rectangle:
            ended = DestroyAndRelease(mRectanglePlane, mRectangleLate);
            break;
        // An annotation stays current.
        default:
            // Leaves mCurrentFeature as it was, such as Annotation, for EnterFeature to overwrite;
            // the annotation plane keeps showing.
            return true;
    }
    if (ended) {
        mCurrentFeature = HighlightFeature::None;
    }
    return ended;
}

void HighlightsControllerImpl::SetHighlightFreeze(bool freeze) {
    LogDebug(utils::string::format("%s %s mHighlightFreezeFlag=%s, new freeze param=%s\n", __FILE__,
                                   "Highlights::HighlightsControllerImpl::SetHighlightFreeze",
                                   TrueFalse(mHighlightFreezeFlag), TrueFalse(freeze)));
    SettleLateEnds();
    // Only recorded here; StopCurrentFeature reads it at its next call.
    mHighlightFreezeFlag = freeze;
}

// Moves only the current feature's plane, and only while that plane shows; the first argument is
// always false.
void HighlightsControllerImpl::UpdatePositionDelta(int dx, int dy) {
    SettleLateEnds();
    switch (mCurrentFeature) {
        case HighlightFeature::Vignette:
            if (Shows(mVignettePlane)) {
                mVignettePlane->UpdatePositionDelta(false, dx, dy);
            }
            break;
        case HighlightFeature::Magnifier:
        case HighlightFeature::PointerDot:
            if (Shows(mMagnifierPlane)) {
                mMagnifierPlane->UpdatePositionDelta(false, dx, dy);
            }
            break;
        case HighlightFeature::Cursor:
            if (Shows(mCursorPlane)) {
                mCursorPlane->UpdatePositionDelta(false, dx, dy);
            }
            break;
        case HighlightFeature::Rectangle:
            if (Shows(mRectanglePlane)) {
                mRectanglePlane->UpdatePositionDelta(false, dx, dy);
            }
            break;
        case HighlightFeature::Annotation:
            if (Shows(mAnnotationPlane)) {
                mAnnotationPlane->UpdatePositionDelta(false, dx, dy);
            }
            break;
        // Nothing to move, and the blank screen cannot be moved.
        default:
            break;
    }
}

// Vignette and annotation get a truncated whole size (12.7 becomes 12), while the magnifier takes
// the exact value as a double.
void HighlightsControllerImpl::SetHighlightSize(float size) {
    SettleLateEnds();
    switch (mCurrentFeature) {
        case HighlightFeature::Vignette:
            if (Shows(mVignettePlane)) {
                mVignettePlane->SetSize(static_cast<unsigned>(TruncatedSize(size)));
            }
            break;
        case HighlightFeature::Magnifier:
        case HighlightFeature::PointerDot:
            if (Shows(mMagnifierPlane)) {
                mMagnifierPlane->SetSize(static_cast<double>(size));
            }
            break;
        case HighlightFeature::Annotation:
            if (Shows(mAnnotationPlane)) {
                mAnnotationPlane->SetSize(TruncatedSize(size));
            }
            break;
        default:
            break;
    }
}

// Acts on any showing annotation, whichever feature is current.
void HighlightsControllerImpl::ResetAnnotationCoordinates() {
    SettleLateEnds();
    if (AnnotationActive()) {
        mAnnotationPlane->ResetCoordinates();
    }
}

void HighlightsControllerImpl::ResetAnnotationPenIcon() {
    SettleLateEnds();
    if (AnnotationActive()) {
        mAnnotationPlane->ResetPenIcon();
    }
}

// Unlike UpdatePositionDelta, this acts only while the rectangle is current.
void HighlightsControllerImpl::UpdateRectanglePositionDelta(POINT delta) {
    SettleLateEnds();
    if (mCurrentFeature == HighlightFeature::Rectangle && Shows(mRectanglePlane)) {
        mRectanglePlane->UpdatePositionDelta(false, delta.x, delta.y);
    }
}

bool HighlightsControllerImpl::AnnotationActive() {
    return Shows(mAnnotationPlane);
}

// Example: the vignette is late with Vignette current; once its plane reports inactive, this
// resets the pointer and the flag and sets the current feature to None.
void HighlightsControllerImpl::SettleLateEnds() {
    if (!AnyLate()) {
        return;
    }
    ReleaseIfGone(mMagnifierPlane, mMagnifierLate);
    ReleaseIfGone(mVignettePlane, mVignetteLate);
    ReleaseIfGone(mCursorPlane, mCursorLate);
    ReleaseIfGone(mAnnotationPlane, mAnnotationLate);
    ReleaseIfGone(mRectanglePlane, mRectangleLate);
    // Only the end that missed its wait kept a feature current.
    if (!AnyLate()) {
        mCurrentFeature = HighlightFeature::None;
    }
}

// True while any plane's end has missed its wait.
bool HighlightsControllerImpl::AnyLate() const {
    return mMagnifierLate || mVignetteLate || mCursorLate || mAnnotationLate || mRectangleLate;
}

}  // namespace Highlights
