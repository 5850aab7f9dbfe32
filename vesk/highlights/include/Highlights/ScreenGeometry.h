#pragma once

// Keeping a point on the monitors of a display snapshot: the monitor that
// holds a point and the nearest point on the monitors' inner borders. Only
// the monitors the snapshot includes count (all of them unless the
// single-display restriction is on).

#include <windows.h>

#include <memory>

namespace vesk::util {
class sys_displays;
}

namespace Highlights {

using DisplaysPtr = std::shared_ptr<vesk::util::sys_displays>;

POINT MakePoint(int x, int y);

// The point of the segment a-b nearest to p, for a vertical or horizontal
// segment; (0, 0) for any other.
POINT NearestPointOnSegment(POINT p, POINT a, POINT b);

// The point on the inner borders of the included monitors nearest to p;
// (0, 0) when no monitor is included. Ties keep the earlier edge (bottom,
// right, top, left) and the earlier monitor.
POINT NearestPointOnScreens(POINT p, const DisplaysPtr& displays);

// Index in the snapshot's monitor list of the first included monitor whose
// rectangle holds p (right and bottom exclusive); -1 when none does.
int ScreenIndexFromPoint(POINT p, const DisplaysPtr& displays);

// How every plane keeps a point on the screens: when no included monitor
// holds the point it moves to the nearest border point. Returns the
// monitor's index, -1 when no monitor is included (the planes then use 0).
int PlacePointOnScreens(POINT& point, const DisplaysPtr& displays);

// ScreenToClient of a rectangle's top-left and bottom-right corners.
void ScreenToClientRect(HWND window, RECT& rect);

}  // namespace Highlights
