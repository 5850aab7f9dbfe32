// Cipher frames against the bare OpenSSL calls that make them: each frame
// benchmark has a baseline that draws the same IV, runs the same EVP
// encryption (and for CBC the same HMAC over IV and ciphertext) on the same
// plaintext into a buffer allocated once.
#include <cstdint>
#include <vector>

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <benchmark/benchmark.h>

#include <quennic/crypto/cipher_suite.h>
#include <quennic/crypto/symmetric_key.h>

namespace {

using quennic::crypto::Cipher;
using quennic::crypto::CipherSuite;
using quennic::crypto::ID;
using quennic::crypto::SymmetricKey;

// Fills size bytes from seed, stepping by 13 and wrapping modulo 256 through the cast: seed 1 at i
// = 20 gives 261, stored as 5. The frame benchmarks and the baselines use the same seeds, so each
// pair works on identical plaintext and key bytes.
std::vector<std::uint8_t> Bytes(std::size_t size, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(seed + i * 13);
    }
    return bytes;
}

quennic::util::RefCounted::SharedPtr<Cipher> MakeCipher(const CipherSuite& suite,
                                                        const std::vector<std::uint8_t>& key) {
    return suite.GetCipher(
        quennic::util::MakeShared<SymmetricKey>(key.data(), key.size(), ID(), "", ""));
}

// Builds the plaintext and the cipher once, outside the timed loop, so each iteration times only
// EncryptAndFrame. The byte count is the plaintext length, so throughput compares directly with
// the baseline's.
void Frame(benchmark::State& state, const CipherSuite& suite, std::size_t keyLength) {
    const auto plaintext = Bytes(static_cast<std::size_t>(state.range(0)), 1);
    const auto cipher = MakeCipher(suite, Bytes(keyLength, 7));
    for (auto _ : state) {
        auto frame = cipher->EncryptAndFrame(plaintext.data(), plaintext.size(), nullptr, 0);
        benchmark::DoNotOptimize(frame->GetData());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// The 16-byte key matches the AES-128 key of the CBC baseline.
void BM_Frame_Aes128CbcSha256(benchmark::State& state) {
    Frame(state, quennic::crypto::DefaultCBCSuite, 16);
}

// The 32-byte key matches the AES-256 key of the GCM baseline.
void BM_Frame_Aes256Gcm(benchmark::State& state) {
    Frame(state, quennic::crypto::DefaultGCMSuite, 32);
}

void BM_RawEvp_Aes128CbcHmacSha256(benchmark::State& state) {
    const auto plaintext = Bytes(static_cast<std::size_t>(state.range(0)), 1);
    const auto key = Bytes(16, 7);
    // out has 64 spare bytes; CBC padding adds at most one 16-byte block. For example, 100 bytes
    // become 112, and 1024 bytes become 1040 because a full block is added.
    std::vector<std::uint8_t> macKey(32), out(plaintext.size() + 64), iv(16), mac(32);
    unsigned int macKeyLength = 0;
    // The HMAC key here is the SHA-256 digest of the cipher key, computed once before the loop.
    EVP_Digest(key.data(), key.size(), macKey.data(), &macKeyLength, EVP_sha256(), nullptr);

    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    // The key is set once with no IV. Each iteration then re-inits with only the IV and keeps this
    // key.
    EVP_EncryptInit_ex(context, EVP_aes_128_cbc(), nullptr, key.data(), nullptr);
    EVP_MAC* hmac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    EVP_MAC_CTX* macContext = EVP_MAC_CTX_new(hmac);
    char digestName[] = "SHA256";
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
        OSSL_PARAM_construct_end()};
    // The MAC context gets its key and digest once. The per-iteration init at 748 passes no key
    // and reuses this one.
    EVP_MAC_init(macContext, macKey.data(), macKeyLength, params);

    for (auto _ : state) {
        RAND_bytes(iv.data(), 16);
        EVP_EncryptInit_ex(context, nullptr, nullptr, nullptr, iv.data());
        int length = 0, total = 0;
        EVP_EncryptUpdate(context, out.data(), &length, plaintext.data(),
                          static_cast<int>(plaintext.size()));
        total = length;
        // Final writes the padding block after Update's output, and total grows by its length.
        EVP_EncryptFinal_ex(context, out.data() + total, &length);
        total += length;
        std::size_t macLength = 0;
        EVP_MAC_init(macContext, nullptr, 0, nullptr);
        // The HMAC covers the IV first, then the total ciphertext bytes.
        EVP_MAC_update(macContext, iv.data(), iv.size());
        EVP_MAC_update(macContext, out.data(), static_cast<std::size_t>(total));
        EVP_MAC_final(macContext, mac.data(), &macLength, mac.size());
        benchmark::DoNotOptimize(mac.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    EVP_MAC_CTX_free(macContext);
    EVP_MAC_free(hmac);
    EVP_CIPHER_CTX_free(context);
}

void BM_RawEvp_Aes256Gcm(benchmark::State& state) {
    const auto plaintext = Bytes(static_cast<std::size_t>(state.range(0)), 1);
    const auto key = Bytes(32, 7);
    std::vector<std::uint8_t> out(plaintext.size() + 16), iv(12), tag(16);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(context, EVP_aes_256_gcm(), nullptr, key.data(), nullptr);
    // The IV length must be set before the IV is given at 770.
    EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr);
    for (auto _ : state) {
        RAND_bytes(iv.data(), 12);
        EVP_EncryptInit_ex(context, nullptr, nullptr, nullptr, iv.data());
        int length = 0;
        EVP_EncryptUpdate(context, out.data(), &length, plaintext.data(),
                          static_cast<int>(plaintext.size()));
        // For GCM, Final adds no bytes, so the ciphertext length equals the plaintext length.
        EVP_EncryptFinal_ex(context, out.data() + length, &length);
        // The tag can only be read after Final.
        EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, 16, tag.data());
        benchmark::DoNotOptimize(tag.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    EVP_CIPHER_CTX_free(context);
}

// 100 bytes is not a multiple of the block size; 1 KiB and 64 KiB show how the cost scales with
// size.
void Sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(100)->Arg(1024)->Arg(64 * 1024);
}

// Each frame benchmark is registered just before its baseline, so the output lists them in pairs.
BENCHMARK(BM_Frame_Aes128CbcSha256)->Apply(Sizes);
BENCHMARK(BM_RawEvp_Aes128CbcHmacSha256)->Apply(Sizes);
BENCHMARK(BM_Frame_Aes256Gcm)->Apply(Sizes);
BENCHMARK(BM_RawEvp_Aes256Gcm)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
