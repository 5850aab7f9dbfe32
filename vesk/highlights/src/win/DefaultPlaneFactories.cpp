// The one place that names every plane class: the controller reaches the
// planes only through these factories.

#include <Highlights/PlaneFactories.h>

#include <Highlights/CursorPlane.h>

namespace Highlights {

PlaneFactories DefaultPlaneFactories() {
    PlaneFactories factories;
    // NOT BUILT YET: MagnifierPlane::GetInstance (<Highlights/MagnifierPlane.h>).
    factories.magnifier = [] { return std::shared_ptr<MagnifyingPlaneApi>(); };
    // NOT BUILT YET: VingettePlane::GetInstance (<Highlights/VingettePlane.h>).
    factories.vignette = [] { return std::shared_ptr<VingettePlaneAPI>(); };
    factories.cursor = []() -> std::shared_ptr<CursorPlaneApi> {
        return CursorPlane::GetInstance();
    };
    // NOT BUILT YET: AnnotationPlane::GetInstance (<Highlights/AnnotationPlane.h>).
    factories.annotation = [] { return std::shared_ptr<AnnotationPlaneAPI>(); };
    // NOT BUILT YET: RectanglePlane::GetInstance (<Highlights/RectanglePlane.h>).
    factories.rectangle = [] { return std::shared_ptr<RectanglePlaneAPI>(); };
    return factories;
}

}  // namespace Highlights
