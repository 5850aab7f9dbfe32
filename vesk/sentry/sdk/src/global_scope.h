#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <vesk/sentry_sdk/event_record.h>

#include "local_scope.h"
#include "value_node.h"

namespace vesk::sentry_sdk::detail {

// The process-wide tags and extras, and the record of captured events.
class global_scope {
public:
    static global_scope& instance();

    void set_tag(const std::string& key, const std::string& value);
    void remove_tag(const std::string& key);
    // Takes over the caller's reference to value.
    void set_extra(const std::string& key, value_node* value);
    void remove_extra(const std::string& key);
    // Records the event with the scope's attachments (scope may be null);
    // both stay the caller's.
    void capture(value_node* event, const sentry_scope_s* scope);

    std::vector<captured_event> captured() const;
    std::map<std::string, std::string> tags() const;
    std::map<std::string, std::string> extras() const;
    void reset();

private:
    global_scope() = default;
    ~global_scope();

    mutable std::mutex mutex_;  // guards all members
    std::map<std::string, std::string> tags_;
    std::map<std::string, value_node*> extras_;  // one reference each
    std::vector<captured_event> captured_;
};

}  // namespace vesk::sentry_sdk::detail
