#pragma once

// How the controller reaches each plane class's factory; tests give it fake
// planes.

#include <functional>
#include <memory>

#include <Highlights/AnnotationPlaneAPI.h>
#include <Highlights/CursorPlaneApi.h>
#include <Highlights/MagnifyingPlaneApi.h>
#include <Highlights/RectanglePlaneAPI.h>
#include <Highlights/VingettePlaneAPI.h>

namespace Highlights {

struct PlaneFactories {
    std::function<std::shared_ptr<MagnifyingPlaneApi>()> magnifier;
    std::function<std::shared_ptr<VingettePlaneAPI>()> vignette;
    std::function<std::shared_ptr<CursorPlaneApi>()> cursor;
    std::function<std::shared_ptr<AnnotationPlaneAPI>()> annotation;
    std::function<std::shared_ptr<RectanglePlaneAPI>()> rectangle;
};

// Each plane class's GetInstance.
PlaneFactories DefaultPlaneFactories();

}  // namespace Highlights
