#pragma once

#include <cstddef>
#include <cstdint>

#include <openssl/types.h>

#include <quennic/crypto/mac.h>
#include <quennic/crypto/symmetric_key.h>
#include <utils/non_copyable.h>

namespace quennic::crypto {

// HMAC over an OpenSSL MAC context, keyed once at construction; Init
// restarts it under the same key, so every run is signed independently.
class HMAC final : public MAC, private utils::object_oriented::NonCopyable {
public:
    // A missing key or digest raises the kit exception with code 87.
    HMAC(const util::RefCounted::SharedPtr<SymmetricKey>& key, const EVP_MD* digest);
    ~HMAC() override;

    std::size_t GetMACLength() const override;
    void Init() override;
    void Update(const void* buffer, std::size_t length) override;
    std::size_t Final(std::uint8_t* output) override;

private:
    util::RefCounted::SharedPtr<SymmetricKey> key;
    const EVP_MD* digest;
    EVP_MAC* mac = nullptr;
    EVP_MAC_CTX* context = nullptr;
};

}  // namespace quennic::crypto
