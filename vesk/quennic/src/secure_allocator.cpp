#include <quennic/util/secure_allocator.h>

#include <atomic>

#include <openssl/crypto.h>

#include <quennic/util/exception.h>

namespace quennic::util {
namespace {

// Size of the locked region. Keys are at most 64 bytes and their hex texts
// 128; the region holds a few hundred of them and stays far below the usual
// locked-memory limit of a user process.
constexpr std::size_t LockedRegionSize = 64 * 1024;
constexpr std::size_t LockedRegionMinimumBlock = 16;

std::atomic<std::size_t> fallbackCount{0};

}  // namespace

SecureAllocator::SecureAllocator() {
    // OpenSSL's secure heap locks and guards the region where the platform
    // allows it; when it cannot, every allocation falls back to the heap.
    if (CRYPTO_secure_malloc_initialized() == 0) {
        (void)CRYPTO_secure_malloc_init(LockedRegionSize, LockedRegionMinimumBlock);
    }
}

SecureAllocator& SecureAllocator::Instance() {
    // Never destroyed, like the default allocator.
    static SecureAllocator* const instance = new SecureAllocator();
    return *instance;
}

void* SecureAllocator::Allocate(std::size_t size) {
    if (size == 0) {
        return nullptr;
    }
    void* block = OPENSSL_secure_zalloc(size);
    if (block == nullptr) {
        ThrowException(QUENNIC_HERE, ErrorNotEnoughMemory, "Out of memory allocating %zu bytes.",
                       size);
    }
    if (CRYPTO_secure_allocated(block) == 0) {
        fallbackCount.fetch_add(1, std::memory_order_relaxed);
    }
    return block;
}

void SecureAllocator::Free(void* block, std::size_t size) noexcept {
    if (block != nullptr) {
        OPENSSL_secure_clear_free(block, size);
    }
}

bool SecureAllocator::IsLocked(const void* block) noexcept {
    return block != nullptr && CRYPTO_secure_allocated(block) != 0;
}

std::size_t SecureAllocator::GetFallbackCount() const noexcept {
    return fallbackCount.load(std::memory_order_relaxed);
}

void SecureZero(void* block, std::size_t size) noexcept {
    if (block != nullptr && size != 0) {
        OPENSSL_cleanse(block, size);
    }
}

}  // namespace quennic::util
