#pragma once

#include <cstddef>
#include <cstdint>

#include <openssl/types.h>

#include <quennic/util/ref_counted.h>
#include <utils/non_copyable.h>

namespace quennic::crypto {

// An OpenSSL digest context bound to one digest.
class MessageDigest : public virtual util::RefCounted, private utils::object_oriented::NonCopyable {
public:
    // A null digest raises the kit exception with code 87.
    explicit MessageDigest(const EVP_MD* digest);
    ~MessageDigest() override;

    // Starts a new digest.
    void Init();
    // Feeds length bytes; a null buffer with a non-zero length raises 87.
    void Update(const void* buffer, std::size_t length);
    // Writes the digest to output and returns its length.
    std::size_t Final(std::uint8_t* output);
    std::size_t GetLength() const noexcept;

private:
    const EVP_MD* digest;
    EVP_MD_CTX* context;
};

}  // namespace quennic::crypto
