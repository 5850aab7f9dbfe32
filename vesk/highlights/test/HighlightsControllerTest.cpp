/*
 * Checks HighlightsControllerImpl, which keeps one current highlight feature and drives the planes
 * that show it, using fake planes built by the factories it receives. Every fake writes its
 * making, showing, moving, sizing, ending and release into one shared call log. The display
 * snapshot also logs each refresh, so a case can compare the exact order of calls. A table runs
 * setup operations unlogged, then logged operations, and checks the log and the current feature.
 * Separate cases cover the kept snapshot, a plane that fails to show, the freeze log lines and the
 * process-wide controller.
 */
#include <Highlights/HighlightsControllerImpl.h>

#include <vesk/util/sys_displays.h>

#include <gtest/gtest.h>
#include <nollard/testing/log_capture.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HighlightsTestSupport.h"

namespace Highlights {
namespace {

using Calls = std::vector<std::string>;

std::string Num(double value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    return text;
}

// What every fake plane shares: the call log, whether it shows, and whether
// its next start fails.
class FakePlane {
public:
    // make and release are logged from the constructor and destructor, so the log shows when the
    // controller builds a plane and when it drops the last reference to it.
    FakePlane(Calls& calls, std::string name) : mCalls(calls), mName(std::move(name)) {
        Record("make");
    }
    ~FakePlane() { Record("release"); }
    void Record(const std::string& what) { mCalls.push_back(mName + " " + what); }
    // Keeps the snapshot it was shown with. mFailToShow only stops the plane becoming active, so a
    // plane that is already active still reports true.
    bool Show(const DisplaysPtr& displays, const std::string& arguments) {
        Record("ShowSync " + arguments);
        mLastDisplays = displays;
        if (!mFailToShow) {
            mActive = true;
        }
        return mActive;
    }
    // With mOutlivesItsEnd set the plane stays active after being asked to end.
    void Destroy() {
        Record("DestroySync");
        if (!mOutlivesItsEnd) {
            mActive = false;
        }
    }
    void Move(bool flag, int dx, int dy) {
        Record("Move " + std::to_string(flag) + " " + std::to_string(dx) + " " +
               std::to_string(dy));
    }

    Calls& mCalls;
    std::string mName;
    bool mActive = false;
    bool mFailToShow = false;
    // Its worker does not end within DestroySync's wait: it still shows.
    bool mOutlivesItsEnd = false;
    DisplaysPtr mLastDisplays;
};

class FakeMagnifier : public MagnifyingPlaneApi, public FakePlane {
public:
    explicit FakeMagnifier(Calls& calls) : FakePlane(calls, "magnifier") {}
    bool IsActive() override { return mActive; }
    // mRoundLens and mTimedRedraw come from MagnifyingPlaneApi and are read at show time, so the
    // log proves the controller set them before ShowSync.
    bool ShowSync(DisplaysPtr d, double size, unsigned colour) override {
        return Show(d, Num(size) + " " + std::to_string(colour) + " round=" +
                           std::to_string(mRoundLens) + " timed=" + std::to_string(mTimedRedraw));
    }
    bool UpdatePositionDelta(bool flag, int dx, int dy) override {
        Move(flag, dx, dy);
        return true;
    }
    void SetSize(double size) override { Record("SetSize " + Num(size)); }
    void DestroySync() override { Destroy(); }
};

class FakeVignette : public VingettePlaneAPI, public FakePlane {
public:
    explicit FakeVignette(Calls& calls) : FakePlane(calls, "vignette") {}
    bool IsActive() override { return mActive; }
    bool ShowSync(DisplaysPtr d, double size, unsigned alpha) override {
        return Show(d, Num(size) + " " + std::to_string(alpha));
    }
    BOOL UpdatePositionDelta(bool flag, int dx, int dy) override {
        Move(flag, dx, dy);
        return TRUE;
    }
    void SetSize(unsigned size) override { Record("SetSize " + std::to_string(size)); }
    void DestroySync() override { Destroy(); }
};

class FakeCursor : public CursorPlaneApi, public FakePlane {
public:
    explicit FakeCursor(Calls& calls) : FakePlane(calls, "cursor") {}
    bool IsActive() override { return mActive; }
    bool ShowSync(DisplaysPtr d, double size, unsigned colour) override {
        return Show(d, Num(size) + " " + std::to_string(colour));
    }
    // Return types differ per interface (bool, BOOL, none) as the overridden signatures require;
    // where a value is returned, the fakes always report success.
    void UpdatePositionDelta(bool flag, int dx, int dy) override { Move(flag, dx, dy); }
    void SetSize(unsigned size) override { Record("SetSize " + std::to_string(size)); }
    // Reports whether the plane was active before it was asked to end.
    bool DestroySync() override {
        const bool was = mActive;
        Destroy();
        return was;
    }
};

class FakeAnnotation : public AnnotationPlaneAPI, public FakePlane {
public:
    explicit FakeAnnotation(Calls& calls) : FakePlane(calls, "annotation") {}
    bool IsActive() override { return mActive; }
    bool ShowSync(DisplaysPtr d, double size, unsigned colour) override {
        return Show(d, Num(size) + " " + std::to_string(colour));
    }
    BOOL UpdatePositionDelta(bool flag, int dx, int dy) override {
        Move(flag, dx, dy);
        return TRUE;
    }
    void SetSize(int size) override { Record("SetSize " + std::to_string(size)); }
    void DestroySync() override { Destroy(); }
    BOOL ResetCoordinates() override {
        Record("ResetCoordinates");
        return TRUE;
    }
    BOOL ResetPenIcon() override {
        Record("ResetPenIcon");
        return TRUE;
    }
};

class FakeRectangle : public RectanglePlaneAPI, public FakePlane {
public:
    explicit FakeRectangle(Calls& calls) : FakePlane(calls, "rectangle") {}
    bool IsActive() override { return mActive; }
    bool ShowSync(DisplaysPtr d, unsigned alpha) override { return Show(d, std::to_string(alpha)); }
    BOOL UpdatePositionDelta(bool flag, int dx, int dy) override {
        Move(flag, dx, dy);
        return TRUE;
    }
    void SetSize(unsigned size) override { Record("SetSize " + std::to_string(size)); }
    void DestroySync() override { Destroy(); }
};

// A controller over fake planes. The latest plane of each kind stays
// reachable (weakly) so a case can make it end by itself or fail to show.
struct Bench {
    // The snapshot sees one 1920x1080 monitor. A "refresh" logged between make and ShowSync shows
    // that the controller refreshes the snapshot after making a plane and before showing it.
    Bench() {
        // Every refresh of the snapshot lands in the call log.
        displays = std::make_shared<vesk::util::sys_displays>([this] {
            calls.push_back("refresh");
            return std::vector<MONITORINFOEXW>{Testing::MonitorInfo({{0, 0, 1920, 1080}, 1})};
        });
        PlaneFactories factories;
        factories.magnifier = [this] {
            return Made(magnifier, std::make_shared<FakeMagnifier>(calls));
        };
        factories.vignette = [this] {
            return Made(vignette, std::make_shared<FakeVignette>(calls));
        };
        factories.cursor = [this] { return Made(cursor, std::make_shared<FakeCursor>(calls)); };
        factories.annotation = [this] {
            return Made(annotation, std::make_shared<FakeAnnotation>(calls));
        };
        factories.rectangle = [this] {
            return Made(rectangle, std::make_shared<FakeRectangle>(calls));
        };
        controller = std::make_unique<HighlightsControllerImpl>(factories);
    }
    template <class Fake>
    std::shared_ptr<Fake> Made(std::weak_ptr<Fake>& slot, std::shared_ptr<Fake> plane) {
        // planesFailToShow is copied at making time, so it affects only planes made afterwards.
        // The weak slot does not keep the plane alive; the controller's shared pointer decides
        // when release is logged.
        plane->mFailToShow = planesFailToShow;
        slot = plane;
        return plane;
    }

    Calls calls;
    bool planesFailToShow = false;
    DisplaysPtr displays;
    std::weak_ptr<FakeMagnifier> magnifier;
    std::weak_ptr<FakeVignette> vignette;
    std::weak_ptr<FakeCursor> cursor;
    std::weak_ptr<FakeAnnotation> annotation;
    std::weak_ptr<FakeRectangle> rectangle;
    // Declared last, so it is destroyed first: its planes log their release into calls while calls
    // still exists.
    std::unique_ptr<HighlightsControllerImpl> controller;
};

using Op = std::function<void(Bench&)>;

// The default arguments match the strings in the table, e.g. Vignette() shows "25 128".
Op Vignette(float size = 25, unsigned alpha = 128) {
    return [=](Bench& b) { b.controller->StartVignette(b.displays, size, alpha); };
}
// timed is passed on as the timed redraw. The rows log round=1 for the magnifier and round=0 for
// the dot, although both use the magnifier plane, so switching between them ends that plane and
// makes it again.
Op Magnifier(float size = 3, unsigned colour = 255, unsigned char timed = 0) {
    return [=](Bench& b) { b.controller->StartMagnifier(b.displays, size, colour, timed); };
}
Op Dot(float size = 2, unsigned colour = 65280, unsigned char timed = 0) {
    return [=](Bench& b) { b.controller->StartPointerDot(b.displays, size, colour, timed); };
}
// The blank screen is a vignette shown with size 0 and alpha 255, and it is ended by the next
// start other than the cursor's.
Op Blank() {
    return [](Bench& b) { b.controller->StartBlankScreen(b.displays); };
}
Op Cursor() {
    return [](Bench& b) { b.controller->StartCursor(b.displays); };
}
Op Rectangle(unsigned alpha = 100) {
    return [=](Bench& b) { b.controller->StartRectangle(b.displays, alpha); };
}
// An annotation start over a cursor leaves the cursor plane alone, and over a dot it ends the
// magnifier first. A magnifier start over an annotation ends the annotation.
Op Annotation(float size = 4, unsigned colour = 7) {
    return [=](Bench& b) { b.controller->StartAnnotation(b.displays, size, colour); };
}
Op Stop() {
    return [](Bench& b) { b.controller->StopCurrentFeature(); };
}
// Destroy ends a dot and any annotation kept beside it, magnifier first. Over a cursor, the first
// Destroy logs nothing, clears the feature and leaves the cursor plane active, so a later cursor
// start only refreshes and shows. A second Destroy resets the annotation's coordinates and then
// ends it.
Op Destroy() {
    return [](Bench& b) { b.controller->DestroyCurrentFeature(); };
}
// Ends a dot or a rectangle, together with any annotation under a dot. It leaves a lone annotation
// current, and for the cursor it only clears the feature.
Op DestroyKeep() {
    return [](Bench& b) { b.controller->DestroyCurrentFeatureKeepAnnotation(); };
}
Op Freeze(bool on) {
    return [=](Bench& b) { b.controller->SetHighlightFreeze(on); };
}
// Moves go to the plane of the current feature, not to an annotation kept beside a dot. Nothing is
// sent when there is no feature, for a blank screen, or to a plane that is no longer active.
Op Move(int dx, int dy) {
    return [=](Bench& b) { b.controller->UpdatePositionDelta(dx, dy); };
}
Op Size(float size) {
    return [=](Bench& b) { b.controller->SetHighlightSize(size); };
}
// Resets an annotation's coordinates under any current feature, but not once the annotation plane
// has become inactive.
Op ResetAnnotation() {
    return [](Bench& b) { b.controller->ResetAnnotationCoordinates(); };
}
// Reaches the plane only while the rectangle is the current feature.
Op RectangleMove(int dx, int dy) {
    return [=](Bench& b) { b.controller->UpdateRectanglePositionDelta(POINT{dx, dy}); };
}
// The plane's window ended by itself (a key press closed it).
template <class Fake>
Op EndedByItself(std::weak_ptr<Fake> Bench::*slot) {
    // Does nothing once the controller has released the plane, because the lock then fails.
    return [=](Bench& b) {
        if (auto plane = (b.*slot).lock()) {
            plane->mActive = false;
        }
    };
}

// The plane's worker does not end within DestroySync's wait (on), or ends
// as asked again (off).
template <class Fake>
Op OutlivesItsEnd(std::weak_ptr<Fake> Bench::*slot, bool on) {
    // Like EndedByItself, this needs the plane to be alive. Turning it off lets a later
    // DestroySync end the plane.
    return [=](Bench& b) {
        if (auto plane = (b.*slot).lock()) {
            plane->mOutlivesItsEnd = on;
        }
    };
}

struct Case {
    const char* name;
    // The setup ops run first and the log is then cleared, so expected holds only what the act ops
    // cause.
    std::vector<Op> before;  // calls not logged
    std::vector<Op> act;
    Calls expected;
    // CurrentFeature() expected after the act ops; F::None when nothing is current.
    HighlightFeature feature;
};

using F = HighlightFeature;

// The rows pin down these rules. A start of the current feature does nothing, not even a new size.
// With freeze on, Stop ends only the blank screen and the cursor, and only resets an annotation's
// pen icon. Every move passes flag 0. Sizes are truncated to whole numbers except the magnifier's.
// A plane still active after DestroySync keeps its feature and is not asked again; once inactive,
// the next request of any kind releases it. A plane that ends without being asked keeps its
// feature current.
const Case kCases[] = {
    // Starting.
    {"StartVignette_FromNothing_MakesRefreshesShows",
     {},
     {Vignette(25, 128)},
     {"vignette make", "refresh", "vignette ShowSync 25 128"},
     F::Vignette},
    {"StartMagnifier_RoundLensAndTimedRedrawSetBeforeShow",
     {},
     {Magnifier(3, 255, 1)},
     {"magnifier make", "refresh", "magnifier ShowSync 3 255 round=1 timed=1"},
     F::Magnifier},
    {"StartPointerDot_DotLens",
     {},
     {Dot(2, 65280, 0)},
     {"magnifier make", "refresh", "magnifier ShowSync 2 65280 round=0 timed=0"},
     F::PointerDot},
    {"StartBlankScreen_VignetteWithSizeZeroAlpha255",
     {},
     {Blank()},
     {"vignette make", "refresh", "vignette ShowSync 0 255"},
     F::BlankScreen},
    {"StartCursor_ZeroArguments",
     {},
     {Cursor()},
     {"cursor make", "refresh", "cursor ShowSync 0 0"},
     F::Cursor},
    {"StartRectangle_Alpha",
     {},
     {Rectangle(100)},
     {"rectangle make", "refresh", "rectangle ShowSync 100"},
     F::Rectangle},
    {"StartAnnotation_SizeAndPen",
     {},
     {Annotation(4, 7)},
     {"annotation make", "refresh", "annotation ShowSync 4 7"},
     F::Annotation},
    {"StartSameFeature_NothingNotEvenNewSize",
     {Vignette(25, 128)},
     {Vignette(50, 10)},
     {},
     F::Vignette},
    {"StartVignetteOverMagnifier_EndsMagnifierFirst",
     {Magnifier()},
     {Vignette(25, 128)},
     {"magnifier DestroySync", "magnifier release", "vignette make", "refresh",
      "vignette ShowSync 25 128"},
     F::Vignette},
    {"MagnifierThenDot_SamePlaneMadeAgain",
     {Magnifier()},
     {Dot()},
     {"magnifier DestroySync", "magnifier release", "magnifier make", "refresh",
      "magnifier ShowSync 2 65280 round=0 timed=0"},
     F::PointerDot},
    // The blank screen is ended by the next request.
    {"StartVignetteWhileBlank_OnlyEndsBlank",
     {Blank()},
     {Vignette()},
     {"vignette DestroySync", "vignette release"},
     F::None},
    {"StartMagnifierWhileBlank_OnlyEndsBlank",
     {Blank()},
     {Magnifier()},
     {"vignette DestroySync", "vignette release"},
     F::None},
    {"StartDotWhileBlank_OnlyEndsBlank",
     {Blank()},
     {Dot()},
     {"vignette DestroySync", "vignette release"},
     F::None},
    {"StartRectangleWhileBlank_OnlyEndsBlank",
     {Blank()},
     {Rectangle()},
     {"vignette DestroySync", "vignette release"},
     F::None},
    {"StartAnnotationWhileBlank_OnlyEndsBlank",
     {Blank()},
     {Annotation()},
     {"vignette DestroySync", "vignette release"},
     F::None},
    {"SecondRequestAfterBlank_Starts",
     {Blank(), Vignette()},
     {Vignette(30, 90)},
     {"vignette make", "refresh", "vignette ShowSync 30 90"},
     F::Vignette},
    {"StartCursorWhileBlank_EndsBlankAndStartsCursor",
     {Blank()},
     {Cursor()},
     {"vignette DestroySync", "vignette release", "cursor make", "refresh", "cursor ShowSync 0 0"},
     F::Cursor},
    // Stop: the freeze flag starts true.
    {"StopFrozen_VignetteStays", {Vignette()}, {Stop()}, {}, F::Vignette},
    {"StopFrozen_MagnifierStays", {Magnifier()}, {Stop()}, {}, F::Magnifier},
    {"StopFrozen_DotStays", {Dot()}, {Stop()}, {}, F::PointerDot},
    {"StopFrozen_RectangleStays", {Rectangle()}, {Stop()}, {}, F::Rectangle},
    {"StopFrozen_AnnotationStaysPenIconReset",
     {Annotation()},
     {Stop()},
     {"annotation ResetPenIcon"},
     F::Annotation},
    {"StopFrozen_BlankEnds",
     {Blank()},
     {Stop()},
     {"vignette DestroySync", "vignette release"},
     F::None},
    {"StopFrozen_CursorEnds",
     {Cursor()},
     {Stop()},
     {"cursor DestroySync", "cursor release"},
     F::None},
    {"StopUnfrozen_VignetteEnds",
     {Freeze(false), Vignette()},
     {Stop()},
     {"vignette DestroySync", "vignette release"},
     F::None},
    {"StopUnfrozen_DotEnds",
     {Freeze(false), Dot()},
     {Stop()},
     {"magnifier DestroySync", "magnifier release"},
     F::None},
    {"StopUnfrozen_RectangleEnds",
     {Freeze(false), Rectangle()},
     {Stop()},
     {"rectangle DestroySync", "rectangle release"},
     F::None},
    {"StopUnfrozen_AnnotationPenIconThenEnds",
     {Freeze(false), Annotation()},
     {Stop()},
     {"annotation ResetPenIcon", "annotation DestroySync", "annotation release"},
     F::None},
    {"StopWithNothing_Nothing", {Freeze(false)}, {Stop()}, {}, F::None},
    // An annotation kept beside a dot or the cursor.
    {"DotOverAnnotation_AnnotationKept",
     {Annotation()},
     {Dot()},
     {"magnifier make", "refresh", "magnifier ShowSync 2 65280 round=0 timed=0"},
     F::PointerDot},
    {"DestroyDotOverAnnotation_RemovesBoth",
     {Annotation(), Dot()},
     {Destroy()},
     {"magnifier DestroySync", "magnifier release", "annotation DestroySync", "annotation release"},
     F::None},
    {"DestroyCursorOverAnnotation_LeavesBoth", {Annotation(), Cursor()}, {Destroy()}, {}, F::None},
    {"SecondDestroyAfterCursor_ResetsAndRemovesAnnotation",
     {Annotation(), Cursor(), Destroy()},
     {Destroy()},
     {"annotation ResetCoordinates", "annotation DestroySync", "annotation release"},
     F::None},
    {"CursorAgainAfterDestroy_PlaneStillActiveShowSyncOnly",
     {Cursor(), Destroy()},
     {Cursor()},
     {"refresh", "cursor ShowSync 0 0"},
     F::Cursor},
    {"AnnotationOverDot_EndsDotKeepsNothingElse",
     {Dot()},
     {Annotation()},
     {"magnifier DestroySync", "magnifier release", "annotation make", "refresh",
      "annotation ShowSync 4 7"},
     F::Annotation},
    {"AnnotationOverCursor_CursorPlaneLeft",
     {Cursor()},
     {Annotation()},
     {"annotation make", "refresh", "annotation ShowSync 4 7"},
     F::Annotation},
    {"MagnifierOverAnnotation_EndsAnnotation",
     {Annotation()},
     {Magnifier()},
     {"annotation DestroySync", "annotation release", "magnifier make", "refresh",
      "magnifier ShowSync 3 255 round=1 timed=0"},
     F::Magnifier},
    // Destroy keeping the annotation.
    {"DestroyKeepDotWithoutAnnotation_EndsDot",
     {Dot()},
     {DestroyKeep(), Stop(), Destroy()},
     {"magnifier DestroySync", "magnifier release"},
     F::None},
    {"DestroyKeepDotOverAnnotation_EndsBoth",
     {Annotation(), Dot()},
     {DestroyKeep()},
     {"magnifier DestroySync", "magnifier release", "annotation DestroySync", "annotation release"},
     F::None},
    {"DestroyKeepAnnotation_Nothing", {Annotation()}, {DestroyKeep()}, {}, F::Annotation},
    {"DestroyKeepCursor_FeatureOnly", {Cursor()}, {DestroyKeep()}, {}, F::None},
    {"DestroyKeepRectangle_Ends",
     {Rectangle()},
     {DestroyKeep()},
     {"rectangle DestroySync", "rectangle release"},
     F::None},
    {"DestroyNothingNoAnnotation_Nothing", {}, {Destroy()}, {}, F::None},
    // Moves.
    {"MoveWithNothing_Nothing", {}, {Move(5, 6)}, {}, F::None},
    {"MoveWithBlank_Nothing", {Blank()}, {Move(5, 6)}, {}, F::BlankScreen},
    {"MoveVignette_FlagFalse", {Vignette()}, {Move(5, -6)}, {"vignette Move 0 5 -6"}, F::Vignette},
    {"MoveDot_MagnifierOnlyNotAnnotation",
     {Annotation(), Dot()},
     {Move(1, 2)},
     {"magnifier Move 0 1 2"},
     F::PointerDot},
    {"MoveCursor", {Cursor()}, {Move(-3, 4)}, {"cursor Move 0 -3 4"}, F::Cursor},
    {"MoveRectangle", {Rectangle()}, {Move(7, 8)}, {"rectangle Move 0 7 8"}, F::Rectangle},
    {"MoveAnnotation", {Annotation()}, {Move(9, 9)}, {"annotation Move 0 9 9"}, F::Annotation},
    {"MoveAfterPlaneEndedByItself_Nothing",
     {Vignette(), EndedByItself(&Bench::vignette)},
     {Move(5, 6)},
     {},
     F::Vignette},
    {"RectangleDelta_OnlyWithRectangle",
     {Rectangle()},
     {RectangleMove(3, 4)},
     {"rectangle Move 0 3 4"},
     F::Rectangle},
    {"RectangleDeltaWithVignette_Nothing", {Vignette()}, {RectangleMove(3, 4)}, {}, F::Vignette},
    // Sizes and annotation resets.
    {"SizeVignette_Truncated", {Vignette()}, {Size(12.9f)}, {"vignette SetSize 12"}, F::Vignette},
    {"SizeMagnifier_AsDouble",
     {Magnifier()},
     {Size(2.5f)},
     {"magnifier SetSize 2.5"},
     F::Magnifier},
    {"SizeAnnotation_Truncated",
     {Annotation()},
     {Size(3.9f)},
     {"annotation SetSize 3"},
     F::Annotation},
    {"SizeCursor_Nothing", {Cursor()}, {Size(3)}, {}, F::Cursor},
    {"ResetAnnotationUnderDot_AnyFeature",
     {Annotation(), Dot()},
     {ResetAnnotation()},
     {"annotation ResetCoordinates"},
     F::PointerDot},
    // A plane still on screen after its end (late): its feature stays current
    // and the controller keeps the plane, but never asks it and waits for it
    // again (its end request stays asked).
    {"Destroy_PlaneStillShowsAfterItsEnd_FeatureAndPlaneKeptNotWaitedForAgain",
     {Magnifier(), OutlivesItsEnd(&Bench::magnifier, true)},
     {Destroy(), DestroyKeep(), Destroy(), Stop()},
     {"magnifier DestroySync"},
     F::Magnifier},
    {"StopUnfrozen_PlaneStillShowsAfterItsEnd_FeatureKept",
     {Freeze(false), Rectangle(), OutlivesItsEnd(&Bench::rectangle, true)},
     {Stop()},
     {"rectangle DestroySync"},
     F::Rectangle},
    {"StartOther_RunningPlaneStillShowsAfterItsEnd_StartsNothing",
     {Vignette(), OutlivesItsEnd(&Bench::vignette, true)},
     {Magnifier()},
     {"vignette DestroySync"},
     F::Vignette},
    {"Destroy_DotEndedAnnotationStillShows_DotReleasedFeatureKept",
     {Annotation(), Dot(), OutlivesItsEnd(&Bench::annotation, true)},
     {Destroy()},
     {"magnifier DestroySync", "magnifier release", "annotation DestroySync"},
     F::PointerDot},
    {"StartOther_PlaneKnownLate_StartsNothingWithoutWaitingAgain",
     {Vignette(), OutlivesItsEnd(&Bench::vignette, true), Magnifier()},
     {Magnifier(), Rectangle(), Dot(), Cursor(), Annotation(), Blank()},
     {},
     F::Vignette},
    // Once the late plane has gone, the next request finds no highlight.
    {"LatePlaneGone_AnyNextRequestReleasesItNoFeatureLeft",
     {Vignette(), OutlivesItsEnd(&Bench::vignette, true), Destroy(),
      EndedByItself(&Bench::vignette)},
     {Move(1, 2)},
     {"vignette release"},
     F::None},
    {"LatePlaneGone_SameFeatureStartsAgain",
     {Rectangle(), OutlivesItsEnd(&Bench::rectangle, true), Destroy(),
      EndedByItself(&Bench::rectangle)},
     {Rectangle(90)},
     {"rectangle release", "rectangle make", "refresh", "rectangle ShowSync 90"},
     F::Rectangle},
    {"LatePlaneGone_OtherFeatureStartsWithoutAnotherEnd",
     {Magnifier(), OutlivesItsEnd(&Bench::magnifier, true), Vignette(),
      EndedByItself(&Bench::magnifier)},
     {Vignette(25, 128)},
     {"magnifier release", "vignette make", "refresh", "vignette ShowSync 25 128"},
     F::Vignette},
    // An annotation left beside a cursor, late at its end: not reset or
    // waited for again; once gone, an annotation starts anew.
    {"LeftAnnotationLate_NotResetOrWaitedForAgainThenGone",
     {Annotation(), Cursor(), Destroy(), OutlivesItsEnd(&Bench::annotation, true), Destroy()},
     {Destroy(), Dot(), EndedByItself(&Bench::annotation), Annotation(8, 9)},
     {"annotation release", "annotation make", "refresh", "annotation ShowSync 8 9"},
     F::Annotation},
    {"DotOverAnnotationLate_AnnotationGone_NextRequestLeavesNoFeature",
     {Annotation(), Dot(), OutlivesItsEnd(&Bench::annotation, true), Destroy()},
     {Stop(), EndedByItself(&Bench::annotation), Freeze(true)},
     {"annotation release"},
     F::None},
    {"ResetAnnotationEnded_Nothing",
     {Annotation(), EndedByItself(&Bench::annotation)},
     {ResetAnnotation()},
     {},
     F::Annotation},
};

// Each case gets a fresh Bench, so planes and the log never carry over; the case name is streamed
// to tell failures apart.
TEST(HighlightsController, Table_CallsAndCurrentFeature) {
    for (const Case& c : kCases) {
        Bench bench;
        for (const Op& op : c.before) {
            op(bench);
        }
        bench.calls.clear();
        for (const Op& op : c.act) {
            op(bench);
        }
        EXPECT_EQ(bench.calls, c.expected) << c.name;
        EXPECT_EQ(bench.controller->CurrentFeature(), c.feature) << c.name;
    }
}

TEST(HighlightsController, Start_ShowsTheSnapshotGivenLastEvenWhenAlreadyCurrent) {
    Bench bench;
    // Starting the current feature again shows nothing, yet the controller still takes the newer
    // snapshot.
    bench.controller->StartVignette(bench.displays, 25, 128);
    ASSERT_EQ(bench.vignette.lock()->mLastDisplays, bench.displays);
    auto other = Testing::MakeDisplays({{{0, 0, 800, 600}, 1}});
    bench.controller->StartVignette(other, 25, 128);
    EXPECT_EQ(bench.controller->Displays(), other) << "replaced even though nothing started";
}

TEST(HighlightsController, PlaneFailsToShow_FeatureStaysCurrentLaterCallsHarmless) {
    Bench bench;
    // Planes made from here on never become active. The controller still counts the feature as
    // current and skips moves to the inactive plane; on destroy it ends the plane, releases it and
    // clears the feature.
    bench.planesFailToShow = true;
    bench.controller->StartVignette(bench.displays, 25, 128);
    EXPECT_EQ(bench.controller->CurrentFeature(), HighlightFeature::Vignette);
    bench.calls.clear();
    bench.controller->UpdatePositionDelta(1, 1);
    EXPECT_TRUE(bench.calls.empty()) << "no move for a plane that does not show";
    bench.controller->DestroyCurrentFeature();
    EXPECT_EQ(bench.calls, (Calls{"vignette DestroySync", "vignette release"}));
    EXPECT_EQ(bench.controller->CurrentFeature(), HighlightFeature::None);
}

TEST(HighlightsController, FreezeLog_OldAndNewValue) {
    Bench bench;
    // Captures log output from here on. The lines must match word for word, including the old
    // value true, which is the freeze flag's starting value.
    nollard::testing::log_capture capture;
    bench.controller->SetHighlightFreeze(false);
    bench.controller->StopCurrentFeature();
    const std::string log = capture.text();
    EXPECT_NE(log.find("Highlights::HighlightsControllerImpl::SetHighlightFreeze "
                       "mHighlightFreezeFlag=true, new freeze param=false"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Highlights::HighlightsControllerImpl::StopCurrentFeature freeze=false"),
              std::string::npos)
        << log;
    EXPECT_FALSE(bench.controller->HighlightFreeze());
}

TEST(HighlightsController, GetHighlightsController_OneProcessWideController) {
    // Each call hands back the same shared controller, so every caller in the process drives one
    // instance.
    std::shared_ptr<HighlightsController> first = GetHighlightsController();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetHighlightsController(), first);
}

}  // namespace
}  // namespace Highlights
