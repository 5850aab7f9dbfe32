/*
 * Parses plain decimal text into an unsigned 16-bit or a signed 64-bit value. Any character other
 * than a digit, a leading minus in the 64-bit form excepted, raises the kit's invalid-parameter
 * error, and so does a value out of range.
 */
#include <quennic/util/decimal.h>

#include <limits>

#include <quennic/util/exception.h>

namespace quennic::util {

std::uint16_t DecimalToUI16(const std::string& text) {
    // Five digits are at most 99999, so the 32-bit accumulator cannot overflow. Empty text reads
    // as 0.
    if (text.size() > 5) {
        ThrowSystemError(QUENNIC_HERE, ErrorInvalidParameter);
    }
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            ThrowSystemError(QUENNIC_HERE, ErrorInvalidParameter);
        }
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    // For example, "65536" passes the length check but is refused here.
    if (value > 0xFFFF) {
        ThrowSystemError(QUENNIC_HERE, ErrorInvalidParameter);
    }
    return static_cast<std::uint16_t>(value);
}

std::int64_t DecimalToI64(const std::string& text) {
    if (text.empty()) {
        return 0;
    }
    const bool negative = text[0] == '-';
    const std::size_t first = negative ? 1 : 0;
    // A lone "-" is refused. At most 19 digits keep the magnitude below 10^19, inside the unsigned
    // 64-bit range, so the loop cannot wrap.
    if (text.size() == first || text.size() - first > 19) {
        ThrowSystemError(QUENNIC_HERE, ErrorInvalidParameter);
    }
    // Accumulated as a magnitude, so that the most negative value, whose
    // magnitude has no positive counterpart, reads too.
    std::uint64_t magnitude = 0;
    for (std::size_t i = first; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            ThrowSystemError(QUENNIC_HERE, ErrorInvalidParameter);
        }
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // The extra one admits "-9223372036854775808" (magnitude 2^63), while the same digits without
    // the minus are refused.
    const std::uint64_t limit =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    if (magnitude > limit) {
        ThrowSystemError(QUENNIC_HERE, ErrorInvalidParameter);
    }
    if (negative) {
        // Two's complement negation of the magnitude, without signed overflow.
        return static_cast<std::int64_t>(~magnitude + 1);
    }
    return static_cast<std::int64_t>(magnitude);
}

}  // namespace quennic::util
