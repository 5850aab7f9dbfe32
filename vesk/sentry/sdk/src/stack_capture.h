#pragma once

#include <vector>

namespace vesk::sentry_sdk::detail {

// Return addresses of the calling thread's stack, innermost first; empty
// where the platform cannot walk it.
std::vector<void*> capture_stack();

}  // namespace vesk::sentry_sdk::detail
