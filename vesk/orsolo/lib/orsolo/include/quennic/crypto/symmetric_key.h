#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <openssl/types.h>

#include <quennic/crypto/serializable.h>
#include <quennic/util/fixed_buffer.h>

namespace quennic::crypto {

// A symmetric key of 1 to 64 bytes with its ID, name and description. The
// key bytes never leave the object except through its serialised forms; the
// JSON and XML forms carry them as clear hex and must never be logged.
class SymmetricKey final : public Serializable {
public:
    static constexpr std::size_t MaxKeyLength = 64;

    // An empty key with a fresh ID: the target of a Read.
    SymmetricKey() = default;
    // length bytes of key; more than 64 raise the kit exception (code 87).
    SymmetricKey(const void* key, std::size_t length, const ID& id, std::string name,
                 std::string description);

    // A key of keyLength bytes derived from secret and salt with digest:
    // blocks of count chained digest rounds, each block starting from the
    // previous one.
    static RefCounted::SharedPtr<SymmetricKey> FromSecretAndSalt(
        const void* secret, std::size_t secretLength, const void* salt, std::size_t saltLength,
        std::size_t keyLength, const EVP_MD* digest, std::size_t count, const ID& id,
        std::string name, std::string description);

    const std::uint8_t* GetKey() const noexcept { return key.GetReadPointer(); }
    std::size_t GetKeyLength() const noexcept { return key.ReadableSize(); }

    // After the base fields: the key length as a SizeT, then the key bytes.
    std::size_t Size() const override;
    const char* Type() const override { return "SymmetricKey"; }
    std::uint16_t Version() const override { return 1; }
    void Read(const util::TextHeader& header, const util::JSONObject& object) override;
    void Read(const util::TextHeader& header, const util::XMLElement& element) override;
    void Read(const util::BinHeader& header, util::Serializer& serializer) override;
    void Write(util::JSONObject& object) const override;
    void Write(util::XMLElement& element) const override;
    void Write(util::Serializer& serializer) const override;

private:
    void ReadHexKey(const std::string* text);
    std::string KeyAsHex() const;

    util::FixedBuffer<MaxKeyLength> key;
};

}  // namespace quennic::crypto
