/*
 * Holds a mutex-guarded table of flags. set stores a value. is_enabled answers with a default when
 * the key is absent and counts every query. query_count and has_value report on the table without
 * adding to the count.
 */
#include <vesk/util/feature_flags.h>

namespace vesk::util::feature_flags {

void features::set(const std::string& key, bool value) {
    std::lock_guard<std::mutex> lock(mutex_);
    values_[key] = value;
}

bool features::is_enabled(const std::string& key, bool default_value) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The count is taken before the lookup, so queries of a key that was never set are still
    // recorded. operator[] starts each new count at 0.
    ++query_counts_[key];
    const auto found = values_.find(key);
    return found != values_.end() ? found->second : default_value;
}

std::uint32_t features::query_count(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = query_counts_.find(key);
    return found != query_counts_.end() ? found->second : 0;
}

bool features::has_value(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return values_.count(key) != 0;
}

}  // namespace vesk::util::feature_flags
