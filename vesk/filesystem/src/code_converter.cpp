/*
 * Converts narrow text to UTF-16 and then rejects results holding a lone surrogate. The conversion
 * itself comes from the code-page facet base, so this step adds only the surrogate check.
 */
#include <vesk/filesystem/code_converter.h>

#include <system_error>

#include <vesk/filesystem/filesystem_error.h>

namespace vesk::filesystem {

// A high unit followed by a low one is a valid pair and both are skipped. For example, D83D DE00
// passes, while D83D at the end or a DC00 standing alone throws.
void check_surrogate_pairs(const std::wstring& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto unit = static_cast<std::uint16_t>(text[i]);
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        // The bound check makes a high surrogate in the last position count as unpaired.
        if (high && i + 1 < text.size()) {
            const auto next = static_cast<std::uint16_t>(text[i + 1]);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                ++i;
                continue;
            }
        }
        if (high || low) {
            throw filesystem_error("Invalid UTF-16 string produced during conversion from UTF-8!",
                                   std::make_error_code(std::errc::illegal_byte_sequence));
        }
    }
}

std::wstring CodeConverterImpl::from_bytes(const char* text, std::uint64_t length) const {
    std::wstring result = narrow_to_wide_text(text, length);
    // The check runs on the whole converted string, so a bad pair anywhere discards the entire
    // result by throwing.
    check_surrogate_pairs(result);
    return result;
}

}  // namespace vesk::filesystem
