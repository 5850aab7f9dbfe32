#pragma once

#include <cstddef>

namespace vesk::sentry_sdk::detail {

// Counts the values and scopes alive in the process.
void count_created() noexcept;
void count_released() noexcept;
std::size_t live_count() noexcept;

}  // namespace vesk::sentry_sdk::detail
