/*
 * Builds the outline of one side of a monitor layout. MonitorLine turns each usable rectangle into
 * a full-length line of that side. ComputeEdges sorts those lines outermost first, then
 * ClipAgainstEarlier trims, splits or drops each line by the ranges of the lines before it. The
 * work is done in a local list that replaces the caller's list only at the end.
 */
#include <quorvane/strell/compute_edges.h>

#include <algorithm>
#include <limits>

#include <quennic/util/exception.h>

namespace quorvane::strell {
namespace {

constexpr const char* kFunction = "quorvane::strell::ComputeEdges";

// The line of the given side of a usable monitor.
EdgePtr MonitorLine(const quennic::util::Rectangle& monitor, std::int32_t type) {
    // Summed in 64 bits; IsUsableMonitor guarantees the result fits. For {0, 0, 1920, 1080}, right
    // is 1919 and bottom 1079.
    const std::int32_t right =
        static_cast<std::int32_t>(monitor.x + std::int64_t{monitor.width} - 1);
    const std::int32_t bottom =
        static_cast<std::int32_t>(monitor.y + std::int64_t{monitor.height} - 1);
    switch (type) {
        case Edge::LEFT:
            return quennic::util::MakeShared<Edge>(type, monitor.x, Edge::Range{monitor.y, bottom},
                                                   monitor);
        case Edge::RIGHT:
            return quennic::util::MakeShared<Edge>(type, right, Edge::Range{monitor.y, bottom},
                                                   monitor);
        case Edge::TOP:
            return quennic::util::MakeShared<Edge>(type, monitor.y, Edge::Range{monitor.x, right},
                                                   monitor);
        default:
            return quennic::util::MakeShared<Edge>(type, bottom, Edge::Range{monitor.x, right},
                                                   monitor);
    }
}

// Cuts from the edge at index i what the edges before it cover. Returns
// false when the edge was covered whole and removed (the next one has moved
// up into place i).
bool ClipAgainstEarlier(EdgeList& edges, std::size_t i) {
    for (std::size_t j = 0; j < i; ++j) {
        // Taken again on each pass because a split in an earlier pass inserts into edges.
        Edge& p = *edges[i];
        const Edge& s = *edges[j];
        const std::int32_t a = p.range.min;
        const std::int32_t b = p.range.max;
        const std::int32_t c = s.range.min;
        const std::int32_t d = s.range.max;
        // Covered whole by an earlier edge, so it is erased and the caller must not advance i.
        if (a >= c && b <= d) {
            edges.erase(edges.begin() + static_cast<std::ptrdiff_t>(i));
            return false;
        }
        // Example: p {0, 1079} against s {200, 500} straddles it, becoming {0, 199} plus a new
        // piece {501, 1079} inserted after it. Ranges that do not meet change nothing.
        if (a < c && c <= b && b <= d) {
            p.range.max = c - 1;
        } else if (c <= a && a <= d && b > d) {
            p.range.min = d + 1;
        } else if (a < c && b > d) {
            // The later piece is clipped in its own turn.
            edges.insert(edges.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                         quennic::util::MakeShared<Edge>(p.type, p.position, Edge::Range{d + 1, b},
                                                         p.monitor));
            edges[i]->range.max = c - 1;
        }
    }
    return true;
}

}  // namespace

bool IsUsableMonitor(const quennic::util::Rectangle& monitor) noexcept {
    constexpr std::int64_t largest = std::numeric_limits<std::int32_t>::max();
    // For example, x 2147483000 with width 1000 ends at 2147483999, beyond the 32-bit range, so
    // the monitor is not usable.
    return monitor.width != 0 && monitor.height != 0 &&
           monitor.x + std::int64_t{monitor.width} - 1 <= largest &&
           monitor.y + std::int64_t{monitor.height} - 1 <= largest;
}

void ComputeEdges(const std::vector<quennic::util::Rectangle>& monitors, std::int32_t type,
                  EdgeList& edges) {
    // Checked before the type, so no usable monitor with a bad type raises the invalid-parameter
    // error.
    const bool anyUsable = std::any_of(monitors.begin(), monitors.end(), IsUsableMonitor);
    if (!anyUsable) {
        quennic::util::ThrowSystemError(
            quennic::util::SourceLocation{__FILE__, __LINE__, kFunction},
            quennic::util::ErrorInvalidParameter);
    }
    if (type < Edge::LEFT || type > Edge::BOTTOM) {
        quennic::util::ThrowException(quennic::util::SourceLocation{__FILE__, __LINE__, kFunction},
                                      quennic::util::ErrorGeneric, "Unknown edge type: %d", type);
    }

    EdgeList computed;
    computed.reserve(monitors.size());
    for (const quennic::util::Rectangle& monitor : monitors) {
        // An empty or overflowing rectangle would give a range whose minimum
        // lies above its maximum, which the clipping below cannot handle.
        if (IsUsableMonitor(monitor)) {
            computed.push_back(MonitorLine(monitor, type));
        }
    }

    const bool ascending = type == Edge::LEFT || type == Edge::TOP;
    // std::sort is not stable: among lines at the same position, which one keeps a shared range is
    // unspecified.
    std::sort(computed.begin(), computed.end(), [ascending](const EdgePtr& a, const EdgePtr& b) {
        return ascending ? a->position < b->position : a->position > b->position;
    });

    // Starts at 1 because the first edge has nothing before it. The loop ends because each pass
    // either advances i or shrinks the list.
    for (std::size_t i = 1; i < computed.size();) {
        if (ClipAgainstEarlier(computed, i)) {
            ++i;
        }
    }

    // Reached only after both checks pass, so a throw leaves edges untouched. The previous edges
    // go out with computed, and references held elsewhere keep them alive.
    edges.swap(computed);
}

}  // namespace quorvane::strell
