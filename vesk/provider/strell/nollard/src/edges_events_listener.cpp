/*
 * Turns each Strell edge hit into an EdgeHit protocol message, renders it as JSON text and passes
 * that text to the listener's callback. edge_type_map translates Strell edge types into the
 * message's edge enum; hits whose type has no entry are ignored.
 */
#include <quorvane/nollard/edges_events_listener.h>

#include <string>

#include <vesk/protocol/strell.pb.h>
#include <vesk/util/protobuf_utils.h>

namespace Quorvane::Nollard {

const std::map<int, int>& edge_type_map() {
    using Type = vesk::protocol::strell::EdgeHit::Edge;
    // Allocated with new and held through a const pointer, so no destructor ever runs for it.
    static const std::map<int, int>* const map = new std::map<int, int>{
        {quorvane::strell::Edge::LEFT, Type::LEFT},
        {quorvane::strell::Edge::RIGHT, Type::RIGHT},
        {quorvane::strell::Edge::TOP, Type::TOP},
        {quorvane::strell::Edge::BOTTOM, Type::BOTTOM},
    };
    return *map;
}

edges_events_listener::edges_events_listener() : jobQueue("EdgeHitsNollard") {}

void edges_events_listener::OnEdgesEdgeHit(quorvane::strell::EdgePtr edge,
                                           const quennic::util::Point& position, bool ctrlKeyDown) {
    // Invoking an empty std::function would throw std::bad_function_call, so the hit is dropped
    // here instead.
    if (!callback) {
        return;
    }
    const auto& types = edge_type_map();
    // An edge whose type is outside LEFT, RIGHT, TOP and BOTTOM is not found and produces no
    // message.
    const auto type = types.find(edge->type);
    if (type == types.end()) {
        return;
    }
    vesk::protocol::strell::EdgeHit hit;
    auto* hitEdge = hit.mutable_edge();
    // The map stores plain ints, so the value is cast back to the generated enum type.
    hitEdge->set_type(static_cast<vesk::protocol::strell::EdgeHit_Edge_Type>(type->second));
    hitEdge->set_position(edge->position);
    hitEdge->mutable_range()->set_min(edge->range.min);
    hitEdge->mutable_range()->set_max(edge->range.max);
    hitEdge->mutable_monitor()->mutable_point()->set_x(edge->monitor.x);
    hitEdge->mutable_monitor()->mutable_point()->set_y(edge->monitor.y);
    hitEdge->mutable_monitor()->set_width(edge->monitor.width);
    hitEdge->mutable_monitor()->set_height(edge->monitor.height);
    hit.mutable_position()->set_x(position.x);
    hit.mutable_position()->set_y(position.y);
    hit.set_is_ctrl_key_down(ctrlKeyDown);
    // An empty text (a failed rendering, already logged) is passed on too.
    const std::string text = vesk::util::protobuf::to_string(hit, true, true);
    // text is local, so the pointer is valid only until callback returns; a receiver that keeps
    // the text must copy it.
    callback(text.c_str());
}

}  // namespace Quorvane::Nollard
