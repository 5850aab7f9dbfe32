/*
 * Point geometry against the included monitors of a displays snapshot: hit-testing, finding the
 * nearest border pixel, and pulling an off-screen point onto a monitor. Each query takes one fresh
 * snapshot through IncludedMonitors. The selected-display restriction applies only when
 * one-display-only and the configured area are both set. Returned indices are positions in the
 * full monitor list, not in the filtered one.
 */
#include <Highlights/ScreenGeometry.h>

#include <vesk/util/sys_displays.h>

#include <cfloat>
#include <cstdint>
#include <vector>

namespace Highlights {

namespace {

// The rectangles of the included monitors, by their index in the list; one
// consistent read of the snapshot.
struct IncludedMonitor {
    int index;
    RECT rect;
};

std::vector<IncludedMonitor> IncludedMonitors(const DisplaysPtr& displays) {
    std::vector<IncludedMonitor> included;
    // Null displays give an empty list, so ScreenIndexFromPoint returns -1 and
    // NearestPointOnScreens returns (0,0).
    if (!displays) {
        return included;
    }
    const auto geometry = displays->snapshot();
    const bool restricted = geometry.one_display_only && geometry.use_configured_area;
    for (std::size_t i = 0; i < geometry.monitors.size(); ++i) {
        const MONITORINFOEXW& monitor = geometry.monitors[i];
        if (vesk::util::monitor_included(monitor, restricted, geometry.selected_display)) {
            included.push_back({static_cast<int>(i), monitor.rcMonitor});
        }
    }
    return included;
}

std::int64_t SquaredDistance(POINT a, POINT b) {
    // Widening to 64 bits before subtracting and squaring keeps large coordinate gaps from
    // overflowing int.
    const std::int64_t dx = static_cast<std::int64_t>(a.x) - b.x;
    const std::int64_t dy = static_cast<std::int64_t>(a.y) - b.y;
    return dx * dx + dy * dy;
}

}  // namespace

POINT MakePoint(int x, int y) {
    return POINT{x, y};
}

// Only axis-aligned segments are handled: vertical ones clamp p.y, horizontal ones clamp p.x, and
// others give (0,0). For example, a=(0,0), b=(0,10), p=(5,20) gives (0,10). Equal endpoints take
// the vertical branch and return that point.
POINT NearestPointOnSegment(POINT p, POINT a, POINT b) {
    if (a.x == b.x) {
        const POINT lo = b.y < a.y ? b : a;
        const POINT hi = b.y < a.y ? a : b;
        if (p.y < lo.y) {
            return lo;
        }
        if (p.y > hi.y) {
            return hi;
        }
        return POINT{lo.x, p.y};
    }
    if (a.y != b.y) {
        return POINT{0, 0};
    }
    const POINT lo = b.x < a.x ? b : a;
    const POINT hi = b.x < a.x ? a : b;
    if (p.x < lo.x) {
        return lo;
    }
    if (p.x > hi.x) {
        return hi;
    }
    return POINT{p.x, a.y};
}

POINT NearestPointOnScreens(POINT p, const DisplaysPtr& displays) {
    float best = FLT_MAX;
    POINT result{0, 0};
    for (const IncludedMonitor& monitor : IncludedMonitors(displays)) {
        const RECT& r = monitor.rect;
        // RECT right and bottom are exclusive, so the edges use right-1 and bottom-1 and the
        // result passes PtInRect. A point at x=480 next to a monitor ending at 480 lands on 479.
        const POINT bottomLeft{r.left, r.bottom - 1};
        const POINT bottomRight{r.right - 1, r.bottom - 1};
        const POINT topRight{r.right - 1, r.top};
        const POINT topLeft{r.left, r.top};
        const POINT edges[4][2] = {{bottomLeft, bottomRight},
                                   {bottomRight, topRight},
                                   {topLeft, topRight},
                                   {topLeft, bottomLeft}};
        for (const auto& edge : edges) {
            const POINT q = NearestPointOnSegment(p, edge[0], edge[1]);
            const float d = static_cast<float>(SquaredDistance(q, p));
            // The strict test keeps the first edge found at an equal distance, in monitor order
            // and then edge order.
            if (best > d) {
                best = d;
                result = q;
            }
        }
    }
    return result;
}

int ScreenIndexFromPoint(POINT p, const DisplaysPtr& displays) {
    for (const IncludedMonitor& monitor : IncludedMonitors(displays)) {
        // The first included monitor containing p wins. PtInRect excludes the right and bottom
        // edges.
        if (PtInRect(&monitor.rect, p)) {
            return monitor.index;
        }
    }
    return -1;
}

int PlacePointOnScreens(POINT& point, const DisplaysPtr& displays) {
    int index = ScreenIndexFromPoint(point, displays);
    // Even after the move the index stays -1 when no monitor is included; the point is then (0,0).
    if (index == -1) {
        point = NearestPointOnScreens(point, displays);
        index = ScreenIndexFromPoint(point, displays);
    }
    return index;
}

void ScreenToClientRect(HWND window, RECT& rect) {
    POINT topLeft{rect.left, rect.top};
    POINT bottomRight{rect.right, rect.bottom};
    ScreenToClient(window, &topLeft);
    ScreenToClient(window, &bottomRight);
    rect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

}  // namespace Highlights
