#pragma once

#include <cstdint>
#include <ctime>
#include <functional>

namespace quorvane::orsolo {

// The time as whole seconds since 1970, as the peer-link layer reads it; the
// connection manager and tunnels take one so that tests can fix the time.
using SecondsClock = std::function<std::int64_t()>;

// The C run-time clock.
inline std::int64_t SystemSeconds() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

}  // namespace quorvane::orsolo
