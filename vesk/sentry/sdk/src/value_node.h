#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include <sentry.h>

namespace vesk::sentry_sdk::detail {

enum class value_kind { boolean, int32, real, string, list, object };

// One reference-counted value behind a sentry_value_t. Children are held by a
// reference each; the last release frees the node and releases its children.
class value_node {
public:
    // A node with one reference, owned by the caller.
    static value_node* make(value_kind kind);
    static value_node* of(sentry_value_t value) noexcept {
        return static_cast<value_node*>(value.node_);
    }
    static sentry_value_t handle(value_node* node) noexcept { return sentry_value_t{node}; }

    void add_ref() noexcept;
    void release() noexcept;

    // Members keep their insertion order, as in the JSON text.
    nlohmann::ordered_json to_json() const;

    value_kind kind;
    bool boolean = false;
    std::int32_t int32 = 0;
    double real = 0.0;
    std::string text;
    std::vector<value_node*> items;
    std::vector<std::pair<std::string, value_node*>> members;

private:
    explicit value_node(value_kind k) : kind(k) {}
    ~value_node();

    std::atomic<int> refs_{1};
};

// JSON text of a value: compact, UTF-8 unescaped, invalid UTF-8 replaced.
std::string dump(const nlohmann::ordered_json& json);

}  // namespace vesk::sentry_sdk::detail
