#include <Highlights/HighlightsController.h>

#include <Highlights/HighlightPosition.h>
#include <Highlights/HighlightsControllerImpl.h>

#include <mutex>

namespace Highlights {

std::shared_ptr<HighlightsController> GetHighlightsController() {
    // The planes write the pointer state when they end, also when the
    // controller's static ends at exit: made first, it is destroyed after.
    HighlightPosition::Instance();
    static std::mutex mutex;
    static std::shared_ptr<HighlightsController> controller;
    std::lock_guard<std::mutex> lock(mutex);
    if (!controller) {
        controller = std::make_shared<HighlightsControllerImpl>();
    }
    return controller;
}

}  // namespace Highlights
