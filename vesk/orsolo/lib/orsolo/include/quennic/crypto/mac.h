#pragma once

#include <cstddef>
#include <cstdint>

#include <quennic/util/ref_counted.h>

namespace quennic::crypto {

// A message authentication code over a byte run.
class MAC : public virtual util::RefCounted {
public:
    virtual std::size_t GetMACLength() const = 0;
    // Starts a new code under the key the MAC was built with.
    virtual void Init() = 0;
    virtual void Update(const void* buffer, std::size_t length) = 0;
    // Writes the code to output and returns its length.
    virtual std::size_t Final(std::uint8_t* output) = 0;

    // The code of length bytes at buffer, written to signature; a missing
    // buffer, length or signature raises the kit exception with code 87.
    std::size_t SignBuffer(const void* buffer, std::size_t length, std::uint8_t* signature);
};

}  // namespace quennic::crypto
