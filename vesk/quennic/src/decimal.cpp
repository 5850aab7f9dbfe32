#include <quennic/util/decimal.h>

#include <quennic/util/exception.h>

namespace quennic::util {

std::uint16_t DecimalToUI16(const std::string& text) {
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
    if (value > 0xFFFF) {
        ThrowSystemError(QUENNIC_HERE, ErrorInvalidParameter);
    }
    return static_cast<std::uint16_t>(value);
}

}  // namespace quennic::util
