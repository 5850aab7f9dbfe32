#pragma once

#include <cstdint>
#include <vector>

#include <quennic/util/geometry.h>
#include <quennic/util/ref_counted.h>

namespace quorvane::strell {

// One stretch of the desktop's outline: a line one pixel wide on the
// outermost column or row of one monitor, beyond which no monitor lies.
// Always held through a shared pointer; an edge handed out stays valid after
// the edges are recomputed, for as long as a reference exists.
class Edge : public quennic::util::RefCounted {
public:
    // The side; the same words and numbers as the edge-hit message.
    enum Type : std::int32_t { LEFT = 0, RIGHT = 1, TOP = 2, BOTTOM = 3 };

    // An inclusive interval of the coordinate along the edge.
    struct Range {
        std::int32_t min = 0;
        std::int32_t max = 0;
    };

    Edge(std::int32_t type, std::int32_t position, Range range,
         const quennic::util::Rectangle& monitor) noexcept
        : type(type), position(position), range(range), monitor(monitor) {}

    std::int32_t type;
    // The column (LEFT, RIGHT) or row (TOP, BOTTOM) of the line.
    std::int32_t position;
    // The rows (LEFT, RIGHT) or columns (TOP, BOTTOM) it covers.
    Range range;
    // The monitor whose side it lies on; kept by pieces split off it.
    quennic::util::Rectangle monitor;
};

using EdgePtr = quennic::util::RefCounted::SharedPtr<Edge>;
// The edges of one side, outermost first, with disjoint ranges.
using EdgeList = std::vector<EdgePtr>;

}  // namespace quorvane::strell
