#pragma once

namespace Highlights {

// The highlight feature the controller counts as current.
enum class HighlightFeature : int {
    None = 1,
    Vignette = 2,
    Magnifier = 3,
    PointerDot = 4,
    BlankScreen = 5,
    Cursor = 6,
    Rectangle = 7,
    Annotation = 8,
};

}  // namespace Highlights
