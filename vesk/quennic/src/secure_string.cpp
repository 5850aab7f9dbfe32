/*
 * Keeps a fixed-length secret text in memory from the kit's secure allocator, which hands it out
 * zeroed and clears it when it is freed.
 */
#include <quennic/crypto/secure_string.h>

#include <cstring>

#include <quennic/util/secure_allocator.h>

namespace quennic::crypto {

SecureString::SecureString(std::size_t length)
    : text(static_cast<char*>(util::SecureAllocator::Instance().Allocate(length))),
      length(length) {}

// A zero length gets a null buffer from the allocator, so the copy is skipped.
SecureString::SecureString(const char* source, std::size_t length) : SecureString(length) {
    if (length != 0) {
        std::memcpy(text, source, length);
    }
}

SecureString::~SecureString() {
    util::SecureAllocator::Instance().Free(text, length);
}

bool SecureString::IsLocked() const noexcept {
    return util::SecureAllocator::IsLocked(text);
}

}  // namespace quennic::crypto
