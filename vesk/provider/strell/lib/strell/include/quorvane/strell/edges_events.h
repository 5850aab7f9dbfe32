#pragma once

#include <quennic/util/geometry.h>
#include <quennic/util/ref_counted.h>
#include <quorvane/strell/edge.h>

namespace quorvane::strell {

// Events of the Strell edges.
struct EdgesEvents : virtual quennic::util::RefCounted {
    // The pointer was pushed against edge at position; ctrlKeyDown tells
    // whether a Ctrl key was down. The edge reference is released on return.
    virtual void OnEdgesEdgeHit(EdgePtr /*edge*/, const quennic::util::Point& /*position*/,
                                bool /*ctrlKeyDown*/) {}
};

}  // namespace quorvane::strell
