#pragma once

#include <string>

namespace utils::string {

// UTF-16 to UTF-8; empty when the text cannot be converted. Never throws.
std::string to_utf8(const std::wstring& text) noexcept;
// UTF-8 to UTF-16; empty when the text cannot be converted.
std::wstring from_utf8(const std::string& text);

}  // namespace utils::string
