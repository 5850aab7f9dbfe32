/*
 * Signs in one shot for any MAC. SignBuffer restarts the MAC, feeds it one non-empty buffer,
 * writes the result and returns its length; signature must hold the full MAC length.
 */
#include <quennic/crypto/mac.h>

#include <quennic/util/exception.h>

namespace quennic::crypto {

std::size_t MAC::SignBuffer(const void* buffer, std::size_t length, std::uint8_t* signature) {
    if (buffer == nullptr || length == 0 || signature == nullptr) {
        util::ThrowSystemError(QUENNIC_HERE, util::ErrorInvalidParameter);
    }
    Init();
    Update(buffer, length);
    return Final(signature);
}

}  // namespace quennic::crypto
