#pragma once

#include <cstddef>

namespace quennic::util {

// A source of memory blocks. Buffers remember the allocator of their block
// and give it back to the same one; allocators outlive every block they hand
// out (the kit's own are process-wide instances).
class Allocator {
public:
    virtual ~Allocator() = default;

    // A block of size bytes, or nullptr for size 0. Raises the kit exception
    // (code 8) when no memory can be had.
    virtual void* Allocate(std::size_t size) = 0;
    // Returns a block of size bytes from Allocate; nullptr is ignored.
    virtual void Free(void* block, std::size_t size) noexcept = 0;
};

}  // namespace quennic::util
