/*
 * Implements the reference-counted nodes behind sentry_value_t, together with a process-wide tally
 * of live nodes. make returns a node holding one reference and raises the tally. release drops a
 * reference; on the last one the destructor releases each child and lowers the tally, so freeing a
 * root frees every subtree that nobody else holds. to_json walks a tree recursively into ordered
 * JSON, and dump renders that JSON as text.
 */
#include "value_node.h"

#include "live_objects.h"

namespace vesk::sentry_sdk::detail {
namespace {

// Relaxed ordering is enough because this is a plain tally read through live_count and guards no
// other data.
std::atomic<std::size_t> g_live{0};

}  // namespace

void count_created() noexcept {
    g_live.fetch_add(1, std::memory_order_relaxed);
}

void count_released() noexcept {
    g_live.fetch_sub(1, std::memory_order_relaxed);
}

std::size_t live_count() noexcept {
    return g_live.load(std::memory_order_relaxed);
}

value_node* value_node::make(value_kind kind) {
    auto* node = new value_node(kind);
    count_created();
    return node;
}

// Each child added one reference held by this node, so each gets exactly one release here; a child
// shared elsewhere lives on.
value_node::~value_node() {
    for (value_node* item : items) {
        item->release();
    }
    for (auto& member : members) {
        member.second->release();
    }
    count_released();
}

void value_node::add_ref() noexcept {
    refs_.fetch_add(1, std::memory_order_relaxed);
}

void value_node::release() noexcept {
    // acq_rel: the thread that frees the node sees every write made by the
    // threads that released their references before it.
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete this;
    }
}

nlohmann::ordered_json value_node::to_json() const {
    switch (kind) {
        case value_kind::boolean:
            return boolean;
        case value_kind::int32:
            return int32;
        case value_kind::real:
            return real;
        case value_kind::string:
            return text;
        case value_kind::list: {
            nlohmann::ordered_json list = nlohmann::ordered_json::array();
            for (const value_node* item : items) {
                list.push_back(item->to_json());
            }
            return list;
        }
        case value_kind::object: {
            nlohmann::ordered_json object = nlohmann::ordered_json::object();
            for (const auto& member : members) {
                object[member.first] = member.second->to_json();
            }
            return object;
        }
    }
    // Reached only when kind holds none of the six enumerators, since every case returns; the node
    // then serialises as JSON null.
    return nullptr;
}

std::string dump(const nlohmann::ordered_json& json) {
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace vesk::sentry_sdk::detail
