/*
 * Serves the kit's ordinary heap blocks from malloc and free through one process-wide allocator
 * object.
 */
#include <quennic/util/default_allocator.h>

#include <cstdlib>

#include <quennic/util/exception.h>

namespace quennic::util {

DefaultAllocator& DefaultAllocator::Instance() noexcept {
    // Never destroyed: the kit's workers may still allocate while the
    // process exits.
    static DefaultAllocator* const instance = new DefaultAllocator();
    return *instance;
}

void* DefaultAllocator::Allocate(std::size_t size) {
    // A zero-size request gives a null block without calling malloc; freeing that null later is
    // harmless.
    if (size == 0) {
        return nullptr;
    }
    void* block = std::malloc(size);
    // Failure raises the kit's not-enough-memory error rather than returning null.
    if (block == nullptr) {
        ThrowException(QUENNIC_HERE, ErrorNotEnoughMemory, "Out of memory allocating %zu bytes.",
                       size);
    }
    return block;
}

// The size is unused, because free finds the block's extent itself.
void DefaultAllocator::Free(void* block, std::size_t) noexcept {
    std::free(block);
}

}  // namespace quennic::util
