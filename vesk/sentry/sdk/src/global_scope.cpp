/*
 * Keeps the process-wide tags, extras and captured-event record behind one mutex, in a singleton
 * built on first use. Extras hold one reference each, which is released when the extra is replaced
 * or removed, on reset, or at destruction. set_extra, remove_extra and reset release after the
 * lock is dropped. capture merges the global tags and extras into the event's JSON without
 * overriding keys the event already has, then appends the dumped text to the record.
 */
#include "global_scope.h"

namespace vesk::sentry_sdk::detail {

// A function-local static, so it is built once, thread-safely, on first use, and destroyed at
// exit, which releases any extras still held.
global_scope& global_scope::instance() {
    static global_scope scope;
    return scope;
}

global_scope::~global_scope() {
    for (auto& extra : extras_) {
        extra.second->release();
    }
}

void global_scope::set_tag(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    tags_[key] = value;
}

void global_scope::remove_tag(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    tags_.erase(key);
}

void global_scope::set_extra(const std::string& key, value_node* value) {
    value_node* replaced = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A key new to the map gets a null slot from operator[], so nothing is released below for
        // it.
        value_node*& slot = extras_[key];
        replaced = slot;
        slot = value;
    }
    if (replaced != nullptr) {
        replaced->release();
    }
}

void global_scope::remove_extra(const std::string& key) {
    value_node* removed = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = extras_.find(key);
        if (found == extras_.end()) {
            return;
        }
        removed = found->second;
        extras_.erase(found);
    }
    removed->release();
}

void global_scope::capture(value_node* event, const sentry_scope_s* scope) {
    captured_event record;
    record.with_scope = scope != nullptr;
    if (scope != nullptr) {
        for (const auto& attachment : scope->attachments) {
            record.attachments.push_back(attachment->path);
        }
    }
    // The attachment paths are copied before the lock is taken; the lock then covers the event's
    // conversion as well as the reads of tags_ and extras_.
    std::lock_guard<std::mutex> lock(mutex_);
    nlohmann::ordered_json json = event->to_json();
    // The event's own tags and extras win over the global ones.
    for (const auto& tag : tags_) {
        // operator[] creates "tags" only when there is at least one global tag, so an event with
        // neither global tags nor its own gets no "tags" key.
        nlohmann::ordered_json& tags = json["tags"];
        if (!tags.contains(tag.first)) {
            tags[tag.first] = tag.second;
        }
    }
    for (const auto& extra : extras_) {
        nlohmann::ordered_json& extras = json["extra"];
        if (!extras.contains(extra.first)) {
            extras[extra.first] = extra.second->to_json();
        }
    }
    record.json = dump(json);
    captured_.push_back(std::move(record));
}

std::vector<captured_event> global_scope::captured() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return captured_;
}

std::map<std::string, std::string> global_scope::tags() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tags_;
}

std::map<std::string, std::string> global_scope::extras() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::map<std::string, std::string> texts;
    for (const auto& extra : extras_) {
        texts[extra.first] = dump(extra.second->to_json());
    }
    return texts;
}

void global_scope::reset() {
    std::map<std::string, value_node*> released;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapping the extras out lets their releases run after the lock is dropped.
        released.swap(extras_);
        tags_.clear();
        captured_.clear();
    }
    for (auto& extra : released) {
        extra.second->release();
    }
}

}  // namespace vesk::sentry_sdk::detail
