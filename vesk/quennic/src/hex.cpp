/*
 * Converts bytes to lowercase hexadecimal, two characters per byte with the high nibble first, and
 * back again. Decoding accepts either letter case.
 */
#include <quennic/util/hex.h>

#include <algorithm>

#include <quennic/util/exception.h>

namespace quennic::util {
namespace {

constexpr char Digits[] = "0123456789abcdef";

int DigitValue(char c) noexcept {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

// Writes exactly 2*size characters and no terminator, so text needs that much room. For example,
// the byte 0xA7 becomes 'a' then '7'.
void HexEncode(const void* data, std::size_t size, char* text) noexcept {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        text[2 * i] = Digits[bytes[i] >> 4];
        text[2 * i + 1] = Digits[bytes[i] & 0x0F];
    }
}

std::string HexEncode(const void* data, std::size_t size) {
    // The string is sized up front so that the raw encoder can fill its own buffer.
    std::string text(2 * size, '\0');
    HexEncode(data, size, text.data());
    return text;
}

std::size_t HexDecode(const char* text, std::size_t length, void* out, std::size_t outSize) {
    // An odd length is refused before anything is written. A null pointer is accepted only
    // together with a zero length or size.
    if (length % 2 != 0 || (length != 0 && text == nullptr) || (outSize != 0 && out == nullptr)) {
        ThrowSystemError(QUENNIC_HERE, ErrorInvalidParameter);
    }
    auto* bytes = static_cast<unsigned char*>(out);
    // Decodes only what fits. Ten characters into a 3-byte buffer give 3 bytes, the rest of the
    // text is neither checked nor used, and the return value says how many bytes were written.
    const std::size_t count = std::min(length / 2, outSize);
    for (std::size_t i = 0; i < count; ++i) {
        const int high = DigitValue(text[2 * i]);
        const int low = DigitValue(text[2 * i + 1]);
        // The offset is that of the first bad character in the pair, and bytes decoded before it
        // are already written.
        if (high < 0 || low < 0) {
            ThrowException(QUENNIC_HERE, ErrorGeneric, "Invalid hexadecimal digit at offset %zu.",
                           high < 0 ? 2 * i : 2 * i + 1);
        }
        bytes[i] = static_cast<unsigned char>((high << 4) | low);
    }
    return count;
}

}  // namespace quennic::util
