#pragma once

namespace utils::object_oriented {

// Base of classes that must be neither copied nor assigned.
class NonCopyable {
protected:
    constexpr NonCopyable() noexcept = default;
    ~NonCopyable() = default;

public:
    NonCopyable(const NonCopyable&) = delete;
    NonCopyable& operator=(const NonCopyable&) = delete;
};

}  // namespace utils::object_oriented
