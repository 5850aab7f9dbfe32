#pragma once

#include <cstddef>

#include <quennic/util/allocator.h>

namespace quennic::util {

// Memory for secrets: blocks come zeroed from a locked region that is never
// paged out, and are wiped before they are freed. When no locked memory can
// be had (the platform refuses to lock, or the region is full) the block
// comes from the ordinary heap instead, is still wiped on free, and the
// fallback is counted.
class SecureAllocator final : public Allocator {
public:
    static SecureAllocator& Instance();

    void* Allocate(std::size_t size) override;
    void Free(void* block, std::size_t size) noexcept override;

    // Whether block lies in the locked region.
    static bool IsLocked(const void* block) noexcept;
    // How many blocks so far came from the ordinary heap instead.
    std::size_t GetFallbackCount() const noexcept;

private:
    SecureAllocator();
};

// Overwrites size bytes at block in a way the compiler cannot drop.
void SecureZero(void* block, std::size_t size) noexcept;

}  // namespace quennic::util
