#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace quennic::crypto {

// The 32-byte identifier that names a key on the wire. Ordered by an
// unsigned byte-wise comparison of all 32 bytes; its text is 64 lower-case
// hexadecimal digits.
class ID {
public:
    static constexpr std::size_t Size = 32;

    // 32 bytes from the kit random source.
    ID();
    // The 32 bytes at bytes.
    static ID FromBytes(const std::uint8_t* bytes);
    // Exactly 64 hexadecimal digits, either case; another length raises the
    // kit exception with code 87, a bad digit the hex decoder's error.
    static ID FromHexString(const std::string& text);

    std::string ToString() const;

    const std::uint8_t* GetData() const noexcept { return bytes.data(); }
    std::uint8_t* GetData() noexcept { return bytes.data(); }

    friend bool operator<(const ID& a, const ID& b) noexcept {
        return std::memcmp(a.bytes.data(), b.bytes.data(), Size) < 0;
    }
    friend bool operator==(const ID& a, const ID& b) noexcept {
        return std::memcmp(a.bytes.data(), b.bytes.data(), Size) == 0;
    }
    friend bool operator!=(const ID& a, const ID& b) noexcept { return !(a == b); }

private:
    struct Unset {};
    explicit ID(Unset) noexcept : bytes{} {}

    std::array<std::uint8_t, Size> bytes;
};

}  // namespace quennic::crypto
