// The one place that names every plane class: the controller reaches the
// planes only through these factories.

#include <Highlights/PlaneFactories.h>

#include <Highlights/AnnotationPlane.h>
#include <Highlights/CursorPlane.h>
#include <Highlights/MagnifierPlane.h>
#include <Highlights/RectanglePlane.h>
#include <Highlights/VingettePlane.h>

namespace Highlights {

// Building the table creates no plane; each lambda calls its plane's GetInstance only when invoked
// and hands back the result as that plane's API interface pointer, so the controller never sees
// the concrete class.
PlaneFactories DefaultPlaneFactories() {
    PlaneFactories factories;
    factories.magnifier = []() -> std::shared_ptr<MagnifyingPlaneApi> {
        return MagnifierPlane::GetInstance();
    };
    factories.vignette = []() -> std::shared_ptr<VingettePlaneAPI> {
        return VingettePlane::GetInstance();
    };
    // CursorPlane::GetInstance goes through PlaneInstance<CursorPlane>::Get and passes it a
    // make_shared callback for building the plane.
    factories.cursor = []() -> std::shared_ptr<CursorPlaneApi> {
        return CursorPlane::GetInstance();
    };
    factories.annotation = []() -> std::shared_ptr<AnnotationPlaneAPI> {
        return AnnotationPlane::GetInstance();
    };
    factories.rectangle = []() -> std::shared_ptr<RectanglePlaneAPI> {
        return RectanglePlane::GetInstance();
    };
    return factories;
}

}  // namespace Highlights
