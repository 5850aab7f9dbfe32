#pragma once

#include <cstddef>
#include <cstdint>

#include <quennic/util/buffer.h>

namespace quennic::util {

// A buffer laid over memory that the caller owns, for writing a fixed-size
// header into a block that belongs to someone else. It never frees the
// memory and cannot grow out of it.
class TenantWriteBuffer final : public Buffer {
public:
    TenantWriteBuffer(std::uint32_t endianness, void* memory, std::size_t length);
};

}  // namespace quennic::util
