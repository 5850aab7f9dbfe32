/*
 * Holds cipher keys by their IDs and hands out a Cipher for one of them, picked at random. Each
 * Cipher is built with the ring's suite on first use and cached under its key's ID.
 */
#include <quennic/crypto/key_ring.h>

#include <cstdint>
#include <iterator>

#include <quennic/util/exception.h>
#include <quennic/util/random_source.h>

namespace quennic::crypto {

void KeyRing::AddCipherKey(const RefCounted::SharedPtr<SymmetricKey>& key) {
    // A second key under one ID would leave the cache with a cipher of the
    // first.
    if (!key || !cipherKeys.emplace(key->GetId(), key).second) {
        util::ThrowSystemError(QUENNIC_HERE, util::ErrorInvalidParameter);
    }
}

util::RefCounted::SharedPtr<Cipher> KeyRing::GetRandomCipher() {
    const std::size_t count = cipherKeys.size();
    if (count == 0) {
        return nullptr;
    }
    auto chosen = cipherKeys.begin();
    if (count > 1) {
        // The 32-bit draw modulo the key count gives the position: a draw of 7 with 3 keys takes
        // index 1. std::advance then walks there one step at a time.
        const std::uint64_t draw = util::RandomSource::Get().Getui32();
        std::advance(chosen, static_cast<std::ptrdiff_t>(draw % count));
    }
    const auto cached = cipherCache.find(chosen->first);
    if (cached != cipherCache.end()) {
        return cached->second;
    }
    // GetCipher throws if the key's length does not fit the suite's cipher, and nothing is cached
    // in that case.
    auto cipher = suite.GetCipher(chosen->second);
    cipherCache.emplace(chosen->first, cipher);
    return cipher;
}

}  // namespace quennic::crypto
