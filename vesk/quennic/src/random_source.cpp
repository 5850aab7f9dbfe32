#include <quennic/util/random_source.h>

#include <algorithm>
#include <atomic>
#include <climits>

#include <openssl/rand.h>

#include <quennic/util/exception.h>

namespace quennic::util {
namespace {

std::atomic<RandomSource*> installed{nullptr};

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
    static RandomSource openssl;
    return openssl;
}

RandomSource* RandomSource::Install(RandomSource* source) noexcept {
    return installed.exchange(source, std::memory_order_acq_rel);
}

}  // namespace quennic::util
