#pragma once

#include <quennic/util/allocator.h>

namespace quennic::util {

// The allocator of memory that someone else owns: it frees nothing, and
// refuses to allocate (the kit exception, code 87), so a buffer laid over
// borrowed memory can never grow out of it.
class NullAllocator final : public Allocator {
public:
    static NullAllocator& Instance() noexcept;

    void* Allocate(std::size_t size) override;
    void Free(void* block, std::size_t size) noexcept override;
};

}  // namespace quennic::util
