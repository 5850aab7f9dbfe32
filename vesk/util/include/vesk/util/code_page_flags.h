#pragma once

#include <cstdint>

namespace vesk::util::code_page {

// Lengths handed to the converters: this value means "up to the first NUL".
constexpr std::uint64_t until_nul = ~std::uint64_t{0};

// The two converter families pick WideCharToMultiByte flags differently.
enum class flag_rule {
    filesystem,  // vesk::filesystem converters
    string,      // utils::string converters
};

constexpr std::uint32_t wc_no_best_fit_chars = 0x400;  // WC_NO_BEST_FIT_CHARS
constexpr std::uint32_t wc_err_invalid_chars = 0x80;   // WC_ERR_INVALID_CHARS

// The WideCharToMultiByte flags for writing narrow text in output_page.
// Pages that refuse every flag get none: the ANSI page 0 always, and the
// ISO-2022, ISCII and UTF-7 pages in the filesystem family; GB18030 and UTF-8
// reject invalid UTF-16; every other page refuses best-fit substitutes.
constexpr std::uint32_t wide_to_narrow_flags(std::uint32_t output_page, flag_rule rule) {
    if (output_page == 0) {
        return 0;
    }
    if (output_page == 54936 || output_page == 65001) {
        return wc_err_invalid_chars;
    }
    const bool flagless_page =
        output_page == 50220 || output_page == 50221 || output_page == 50222 ||
        output_page == 50225 || output_page == 50227 || output_page == 50229 ||
        (output_page >= 57002 && output_page <= 57011) || output_page == 65000;
    if (flagless_page && rule == flag_rule::filesystem) {
        return 0;
    }
    return wc_no_best_fit_chars;
}

}  // namespace vesk::util::code_page
