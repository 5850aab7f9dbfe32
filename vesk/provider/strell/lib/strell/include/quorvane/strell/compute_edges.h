#pragma once

#include <cstdint>
#include <vector>

#include <quennic/util/geometry.h>
#include <quorvane/strell/edge.h>

namespace quorvane::strell {

// Whether a monitor rectangle covers at least one pixel and lies inside the
// 32-bit coordinate space; the others have no outline to compute.
bool IsUsableMonitor(const quennic::util::Rectangle& monitor) noexcept;

// Replaces edges with the outline edges of one side (an Edge::Type) of the
// desktop made of monitors: each monitor's line of that side, sorted
// outermost first (LEFT and TOP by ascending position, RIGHT and BOTTOM by
// descending), each keeping only the parts of its range that no edge before
// it covers. Unusable rectangles are left out.
//
// Raises the kit exception with the invalid-parameter code when no usable
// monitor is given, and with code -1 and "Unknown edge type: %d" for a type
// outside 0 to 3; edges is then left as it was.
void ComputeEdges(const std::vector<quennic::util::Rectangle>& monitors, std::int32_t type,
                  EdgeList& edges);

}  // namespace quorvane::strell
