/*
 * Converts wide strings to UTF-8 and back through a CodeConverterUtf made for each call, and
 * returns an empty string when the conversion throws.
 */
#include <utils/utf8.h>

#include <stdexcept>

#include <utils/code_converter.h>

namespace utils::string {

std::string to_utf8(const std::wstring& text) noexcept {
    try {
        const CodeConverterUtf converter;
        return converter.convert_out(text.data(), text.size());
    } catch (...) {
        return {};
    }
}

std::wstring from_utf8(const std::string& text) {
    try {
        const CodeConverterUtf converter;
        return converter.convert_in(text.data(), text.size());
    } catch (const std::range_error&) {
        return {};
    }
}

}  // namespace utils::string
