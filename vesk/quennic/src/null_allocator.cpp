/*
 * Provides an allocator that never hands out memory: a zero-byte request gets null, any larger
 * request throws an invalid-parameter error, and freeing ignores its arguments.
 */
#include <quennic/util/null_allocator.h>

#include <quennic/util/exception.h>

namespace quennic::util {

NullAllocator& NullAllocator::Instance() noexcept {
    // Never destroyed, like the default allocator.
    static NullAllocator* const instance = new NullAllocator();
    return *instance;
}

void* NullAllocator::Allocate(std::size_t size) {
    if (size == 0) {
        return nullptr;
    }
    ThrowSystemError(QUENNIC_HERE, ErrorInvalidParameter);
}

void NullAllocator::Free(void*, std::size_t) noexcept {}

}  // namespace quennic::util
