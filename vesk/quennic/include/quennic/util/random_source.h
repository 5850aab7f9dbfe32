#pragma once

#include <cstddef>
#include <cstdint>

namespace quennic::util {

// Cryptographically strong random bytes (OpenSSL's generator). One
// process-wide source serves pads, IVs and key ids; tests put a scripted
// source in its place with Install.
class RandomSource {
public:
    virtual ~RandomSource() = default;

    // Fills up to count bytes at buffer; returns how many it delivered
    // (0 when the generator fails).
    virtual std::size_t GetBytes(void* buffer, std::size_t count);

    // Four random bytes as a number, least significant byte first. Raises
    // "Unable to get %zu random bytes for value." when they cannot be had.
    std::uint32_t Getui32();

    // The process-wide source: the installed one, else OpenSSL's.
    static RandomSource& Get();

    // Test seam: makes source the process-wide one (nullptr restores
    // OpenSSL's) and returns the one it replaces. The caller keeps source
    // alive while it is installed.
    static RandomSource* Install(RandomSource* source) noexcept;
};

}  // namespace quennic::util
