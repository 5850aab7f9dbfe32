/*
 * Keeps a list of outer monitor edges for each screen side and turns pointer moves into edge hits.
 * Monitor and mouse events are delivered onto the object's own job queue, so the handlers run one
 * at a time. The four lists are shared with FindEdge callers and guarded by the writer lock. The
 * lists are computed in the constructor and again on each monitor change, from a fresh enumeration
 * through the desktop. A mouse event looks up the edge under the current pointer. When the outward
 * speed reaches kHitSpeed, it produces a hit carrying the edge, the pointer and the Ctrl state.
 */
#include <quorvane/strell/edges.h>

#include <cstdint>

#include <quorvane/strell/compute_edges.h>
#include <quorvane/strell/log.h>
#include <quorvane/strell/spin_lock_check.h>
#include <utils/string_format.h>

namespace quorvane::strell {
namespace {

// The source tag for both the no-monitor error and the per-side debug dumps; the tests match log
// lines on it.
constexpr const char* kGetEdges = "Edges::GetEdges";

// "Left edges:\n..." and so on; the text is built only when it is written.
void LogEdges(const char* side, const EdgeList& edges) {
    if (detail::WouldLog(spdlog::level::debug)) {
        QUORVANE_STRELL_LOG(
            spdlog::level::debug, kGetEdges,
            utils::string::format("%s edges:\n%s", side, Edges::FormatEdges(edges).c_str()));
    }
}

}  // namespace

// Both producers deliver through jobQueue, so each handler runs on that queue's worker rather than
// on the producer's thread.
Edges::Edges(Desktop& desktop, quennic::util::Producer<MonitorListenerEvents>& monitors,
             quennic::util::Producer<MouseListenerEvents>& mouse)
    : desktop(desktop), jobQueue("strell::Edges") {
    monitors.Subscribe(
        *this,
        quennic::util::MakeShared<
            quennic::util::Producer<MonitorListenerEvents>::RunLoopEventDeliveryPolicy>(jobQueue));
    mouse.Subscribe(
        *this,
        quennic::util::MakeShared<
            quennic::util::Producer<MouseListenerEvents>::RunLoopEventDeliveryPolicy>(jobQueue));
    // Events may already wait on the queue; the lock keeps them off the
    // lists until the first computation is done.
    vesk::util::writer_lock_guard hold(lock);
    GetEdges();
}

// The delivered rectangles are ignored: GetEdges enumerates again through the desktop, so the
// desktop alone decides the layout.
void Edges::OnMonitorListenerMonitorsChanged(
    const std::vector<quennic::util::Rectangle>& /*monitors*/) {
    vesk::util::writer_lock_guard hold(lock);
    GetEdges();
}

void Edges::OnMouseListenerMouseEvent(const MouseEvent& event) {
    // The event may have waited on the queue: where the pointer is now
    // decides.
    const quennic::util::Point position = desktop.GetCursorPosition();
    const EdgePtr edge = FindEdge(position);
    if (!edge) {
        return;
    }
    std::int64_t speed = 0;  // 64 bits: negating the smallest velocity must not overflow
    // Speed is the velocity component pointing out through the side. On a LEFT edge a velocity.x
    // of -500 gives 500, while any positive x gives a negative speed and so no hit.
    switch (edge->type) {
        case Edge::LEFT:
            speed = -std::int64_t{event.velocity.x};
            break;
        case Edge::RIGHT:
            speed = event.velocity.x;
            break;
        case Edge::TOP:
            speed = -std::int64_t{event.velocity.y};
            break;
        case Edge::BOTTOM:
            speed = event.velocity.y;
            break;
        default:
            return;
    }
    // Every qualifying event produces a hit; nothing suppresses repeats on the same edge.
    if (speed >= kHitSpeed) {
        const bool ctrl = desktop.IsCtrlKeyDown();
        Produce(&EdgesEvents::OnEdgesEdgeHit, edge, position, ctrl);
    }
}

bool Edges::HeartBeat() {
    return diagnostic::spinLockCheck(lock, 60000, 5);
}

// The point must lie on or beyond the edge's line and within its inclusive range. Sides are tried
// left, right, top, bottom, and the first match wins. At the corner (0, 0) of a 1920x1080 monitor
// the left edge is returned, not the top one. A null pointer means no edge.
EdgePtr Edges::FindEdge(const quennic::util::Point& point) {
    vesk::util::writer_lock_guard hold(lock);
    const auto within = [](const Edge& edge, std::int32_t along) {
        return edge.range.min <= along && along <= edge.range.max;
    };
    for (const EdgePtr& edge : leftEdges) {
        if (point.x <= edge->position && within(*edge, point.y)) {
            return edge;
        }
    }
    for (const EdgePtr& edge : rightEdges) {
        if (point.x >= edge->position && within(*edge, point.y)) {
            return edge;
        }
    }
    for (const EdgePtr& edge : topEdges) {
        if (point.y <= edge->position && within(*edge, point.x)) {
            return edge;
        }
    }
    for (const EdgePtr& edge : bottomEdges) {
        if (point.y >= edge->position && within(*edge, point.x)) {
            return edge;
        }
    }
    return EdgePtr();
}

std::string Edges::FormatEdges(const EdgeList& edges) {
    std::string text;
    for (const EdgePtr& edge : edges) {
        text += utils::string::format("  position = %d range: min = %d, max = %d\n", edge->position,
                                      edge->range.min, edge->range.max);
    }
    return text;
}

// The caller must hold the writer lock, as the constructor and the monitor handler do. Without a
// usable monitor all four lists are emptied, so FindEdge answers null until a later change brings
// monitors back.
void Edges::GetEdges() {
    std::vector<quennic::util::Rectangle> monitors;
    desktop.EnumerateMonitors(monitors);
    bool anyUsable = false;
    for (const quennic::util::Rectangle& monitor : monitors) {
        anyUsable = anyUsable || IsUsableMonitor(monitor);
    }
    if (!anyUsable) {
        QUORVANE_STRELL_LOG(spdlog::level::err, kGetEdges, "No active monitors!\n");
        leftEdges.clear();
        rightEdges.clear();
        topEdges.clear();
        bottomEdges.clear();
        return;
    }
    ComputeEdges(monitors, Edge::LEFT, leftEdges);
    LogEdges("Left", leftEdges);
    ComputeEdges(monitors, Edge::RIGHT, rightEdges);
    LogEdges("Right", rightEdges);
    ComputeEdges(monitors, Edge::TOP, topEdges);
    LogEdges("Top", topEdges);
    ComputeEdges(monitors, Edge::BOTTOM, bottomEdges);
    LogEdges("Bottom", bottomEdges);
}

}  // namespace quorvane::strell
