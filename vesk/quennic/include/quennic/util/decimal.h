#pragma once

#include <cstdint>
#include <string>

namespace quennic::util {

// Decimal text to an unsigned 16-bit value. Empty text is 0 (an absent
// attribute reads as empty); anything but 1 to 5 digits up to 65535 raises
// the kit exception with code 87.
std::uint16_t DecimalToUI16(const std::string& text);

// Decimal text to a signed 64-bit value: an optional minus sign and 1 to 19
// digits within the signed 64-bit range. Empty text is 0 (an absent
// attribute reads as empty); anything else raises the kit exception with
// code 87.
std::int64_t DecimalToI64(const std::string& text);

}  // namespace quennic::util
