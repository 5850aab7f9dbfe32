#pragma once

// The registered window messages of the highlight planes, all four planes in
// one place. Each id is filled before the entry function runs by
// RegisterWindowMessageW with the string in the comment. A delta travels as a
// signed 32-bit value in the low 32 bits of wParam (dx) and lParam (dy); the
// window procedures read only those bits (see DeltaFromParam).

#include <windows.h>

#include <cstdint>

namespace Highlights {

// Vignette and blank screen.
extern const UINT WM_VIGNETTE_INTERNAL;               // "VIGNETTE_INTERNAL_": move the hole; dx, dy
extern const UINT WM_VIGNETTE_SHUTDOWN_EVENT;         // "CvingettePlane_Shutdown_Event": 0, 0
extern const UINT WM_VIGNETTE_UPDATE_POSITION_EVENT;  // "CvingettePlane_UpdatePosition_Event":
                                                      // answered with 0, never posted

// Magnifier and pointer dot.
extern const UINT WM_MAGNIFIER_SHUTDOWN_EVENT;  // "MagniferPlane_Shutdown_Event": 0, 0
extern const UINT
    WM_MAGNIFIER_UPDATE_POSITION_DELTA_EVENT;  // "MagniferPlane_UpdatePositionDelta_Event":
                                               // move the lens; dx, dy

// Annotation.
extern const UINT
    WM_ANNOTATION_INTERNAL_RESET_COORDINATES;  // "ANNOTATION_INTERNAL_RESET_COORDINATES":
                                               // start a new stroke; 0, 0
extern const UINT WM_ANNOTATION_INTERNAL_RESET_PEN_ICON;  // "ANNOTATION_INTERNAL_RESET_PEN_ICON":
                                                          // hide the pen icon; 0, 0
extern const UINT WM_ANNOTATION_INTERNAL;  // "ANNOTATION_INTERNAL_": extend the stroke; dx, dy
extern const UINT WM_ANNOTATION_SHUTDOWN_EVENT;         // "CannotationPlane_Shutdown_Event": 0, 0
extern const UINT WM_ANNOTATION_UPDATE_POSITION_EVENT;  // "CannotationPlane_UpdatePosition_Event":
                                                        // answered with 0, never posted

// Rectangle.
extern const UINT WM_RECTANGLE_INTERNAL;        // "RECTANGLE_INTERNAL_": move the corner; dx, dy
extern const UINT WM_RECTANGLE_SHUTDOWN_EVENT;  // "CRectanglePlane_Shutdown_Event": 0, 0
extern const UINT WM_RECTANGLE_UPDATE_POSITION_EVENT;  // "CRectanglePlane_UpdatePosition_Event":
                                                       // answered with 0, never posted

// A delta as a message parameter (sign-extended) and back (low 32 bits).
inline WPARAM DeltaToParam(int delta) {
    return static_cast<WPARAM>(static_cast<INT_PTR>(delta));
}
inline int DeltaFromParam(std::uint64_t param) {
    return static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(param)));
}

}  // namespace Highlights
