#include <quennic/util/random_source.h>

#include <algorithm>
#include <atomic>
#include <climits>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <quennic/util/exception.h>

namespace quennic::util {
namespace {

std::atomic<RandomSource*> installed{nullptr};

// Told here, while the statics are made, before OpenSSL's first use:
// - it frees its state (the random generator's locks among it) in an exit
//   handler of its own unless told not to; the kit's workers, which draw and
//   encrypt, are never stopped and may still run then;
// - it reads a configuration file (named by OPENSSL_CONF, or in its own
//   folder) at its first algorithm lookup unless told not to, and such a
//   file can load any module into the process. The program needs none.
const bool openSslInitialised =
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT | OPENSSL_INIT_NO_LOAD_CONFIG, nullptr) == 1;

}  // namespace

std::size_t RandomSource::GetBytes(void* buffer, std::size_t count) {
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    // RAND_bytes takes an int count.
    while (done < count) {
        const std::size_t chunk = std::min<std::size_t>(count - done, INT_MAX);
        if (RAND_bytes(out + done, static_cast<int>(chunk)) != 1) {
            return 0;
        }
        done += chunk;
    }
    return done;
}

std::uint32_t RandomSource::Getui32() {
    unsigned char bytes[4] = {};
    if (GetBytes(bytes, sizeof bytes) != sizeof bytes) {
        ThrowException(QUENNIC_HERE, ErrorGeneric, "Unable to get %zu random bytes for value.",
                       sizeof bytes);
    }
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) |
           (static_cast<std::uint32_t>(bytes[3]) << 24);
}

RandomSource& RandomSource::Get() {
    if (RandomSource* source = installed.load(std::memory_order_acquire)) {
        return *source;
    }
    // Never destroyed: the kit's workers may still draw while the process
    // exits.
    static RandomSource* const openssl = new RandomSource();
    return *openssl;
}

RandomSource* RandomSource::Install(RandomSource* source) noexcept {
    return installed.exchange(source, std::memory_order_acq_rel);
}

}  // namespace quennic::util
