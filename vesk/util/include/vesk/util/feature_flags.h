#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include <vesk/util/singleton.h>

namespace vesk::util::feature_flags {

// The process-wide table of named on/off switches. Filled once at start by the
// loaders, then only queried. Keys are compared byte by byte.
class features : public vesk::util::singleton<features> {
public:
    features() = default;
    ~features() override = default;

    // Stores value under key; the last write wins.
    void set(const std::string& key, bool value);

    // Returns the stored value of key, or default_value when it has none.
    // Every call also counts one query of the key.
    bool is_enabled(const std::string& key, bool default_value);

    // Number of is_enabled calls made for key so far (0 when never queried).
    std::uint32_t query_count(const std::string& key) const;
    // Whether a value is stored under key.
    bool has_value(const std::string& key) const;

private:
    std::map<std::string, bool> values_;
    std::map<std::string, std::uint32_t> query_counts_;
    // Guards both maps; is_enabled writes the counts, so it locks exclusively.
    mutable std::mutex mutex_;
};

}  // namespace vesk::util::feature_flags
