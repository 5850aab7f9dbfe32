#pragma once

#include <cstdint>
#include <string>

#include <quennic/util/ref_counted.h>

namespace quorvane::strell {

// Events of the Strell global state.
struct GlobalInfoEvents : virtual quennic::util::RefCounted {
    // The owner was set (also to the value it had).
    virtual void OnGlobalInfoOwnerChanged(const std::string& /*previousOwner*/,
                                          std::uint8_t /*previousFlag*/,
                                          const std::string& /*owner*/, std::uint8_t /*flag*/) {}
};

}  // namespace quorvane::strell
