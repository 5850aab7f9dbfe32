#pragma once

#include <quennic/util/allocator.h>

namespace quennic::util {

// The ordinary heap. Blocks are not zeroed when handed out nor wiped when
// returned: buffers that carry key material use the SecureAllocator.
class DefaultAllocator final : public Allocator {
public:
    static DefaultAllocator& Instance() noexcept;

    void* Allocate(std::size_t size) override;
    void Free(void* block, std::size_t size) noexcept override;
};

}  // namespace quennic::util
