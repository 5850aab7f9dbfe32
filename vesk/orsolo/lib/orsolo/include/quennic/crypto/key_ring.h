#pragma once

#include <cstdint>
#include <map>

#include <quennic/crypto/cipher.h>
#include <quennic/crypto/cipher_suite.h>
#include <quennic/crypto/id.h>
#include <quennic/crypto/serializable.h>
#include <quennic/crypto/symmetric_key.h>
#include <utils/non_copyable.h>

namespace quennic::crypto {

// The keys of a peer link and the suite they are used with. Each outgoing
// packet draws its cipher from here; a cipher built for a key is kept and
// reused for every later packet under that key. No lock of its own: the
// owner serialises its use.
//
// A serialisable object of type "KeyRing" with a fresh ID and empty texts;
// its serialised forms carry those base fields only, never the keys.
class KeyRing : public Serializable, private utils::object_oriented::NonCopyable {
public:
    explicit KeyRing(const CipherSuite& suite) : suite(suite) {}

    const char* Type() const override { return "KeyRing"; }
    std::uint16_t Version() const override { return 1; }

    // Adds a cipher key; a missing key, or one whose ID is already in the
    // ring, raises the kit exception with code 87.
    void AddCipherKey(const RefCounted::SharedPtr<SymmetricKey>& key);

    // The cipher of a key picked at random (a 32-bit draw modulo the key
    // count, counted from the smallest ID), or an empty pointer when the
    // ring holds no keys. One key is taken without a draw.
    RefCounted::SharedPtr<Cipher> GetRandomCipher();

    const CipherSuite& GetCipherSuite() const noexcept { return suite; }

private:
    CipherSuite suite;
    std::map<ID, RefCounted::SharedPtr<SymmetricKey>> cipherKeys;
    std::map<ID, RefCounted::SharedPtr<Cipher>> cipherCache;
};

}  // namespace quennic::crypto
