/*
 * Registers the window message numbers used between the overlay planes and their callers.
 * RegisterWindowMessageW gives the same number for the same string anywhere in the session, so
 * sender and receiver agree without fixed values.
 */
#include <Highlights/PlaneMessages.h>

namespace Highlights {

const UINT WM_VIGNETTE_INTERNAL = RegisterWindowMessageW(L"VIGNETTE_INTERNAL_");
const UINT WM_VIGNETTE_SHUTDOWN_EVENT = RegisterWindowMessageW(L"CvingettePlane_Shutdown_Event");
const UINT WM_VIGNETTE_UPDATE_POSITION_EVENT =
    RegisterWindowMessageW(L"CvingettePlane_UpdatePosition_Event");

// The magnifier has no internal message here, and its update carries position deltas.
const UINT WM_MAGNIFIER_SHUTDOWN_EVENT = RegisterWindowMessageW(L"MagniferPlane_Shutdown_Event");
const UINT WM_MAGNIFIER_UPDATE_POSITION_DELTA_EVENT =
    RegisterWindowMessageW(L"MagniferPlane_UpdatePositionDelta_Event");

// The annotation plane gets two extra messages, one for resetting coordinates and one for the pen
// icon, besides the internal, shutdown and update trio each plane has.
const UINT WM_ANNOTATION_INTERNAL_RESET_COORDINATES =
    RegisterWindowMessageW(L"ANNOTATION_INTERNAL_RESET_COORDINATES");
const UINT WM_ANNOTATION_INTERNAL_RESET_PEN_ICON =
    RegisterWindowMessageW(L"ANNOTATION_INTERNAL_RESET_PEN_ICON");
const UINT WM_ANNOTATION_INTERNAL = RegisterWindowMessageW(L"ANNOTATION_INTERNAL_");
const UINT WM_ANNOTATION_SHUTDOWN_EVENT =
    RegisterWindowMessageW(L"CannotationPlane_Shutdown_Event");
const UINT WM_ANNOTATION_UPDATE_POSITION_EVENT =
    RegisterWindowMessageW(L"CannotationPlane_UpdatePosition_Event");

const UINT WM_RECTANGLE_INTERNAL = RegisterWindowMessageW(L"RECTANGLE_INTERNAL_");
const UINT WM_RECTANGLE_SHUTDOWN_EVENT = RegisterWindowMessageW(L"CRectanglePlane_Shutdown_Event");
const UINT WM_RECTANGLE_UPDATE_POSITION_EVENT =
    RegisterWindowMessageW(L"CRectanglePlane_UpdatePosition_Event");

}  // namespace Highlights
