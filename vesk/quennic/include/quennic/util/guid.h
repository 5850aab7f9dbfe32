#pragma once

#include <cstdint>
#include <cstring>

namespace quennic::util {

// A GUID as its 16 bytes, in the order they are stored and sent.
struct GUID {
    std::uint8_t data[16];

    friend bool operator==(const GUID& a, const GUID& b) noexcept {
        return std::memcmp(a.data, b.data, sizeof a.data) == 0;
    }
    friend bool operator!=(const GUID& a, const GUID& b) noexcept { return !(a == b); }
};

}  // namespace quennic::util
