#pragma once

#include <cstddef>
#include <string>

namespace quennic::util {

// Writes size bytes as 2 * size lower-case hexadecimal digits at text (no
// terminator).
void HexEncode(const void* data, std::size_t size, char* text) noexcept;
std::string HexEncode(const void* data, std::size_t size);

// Decodes length hexadecimal digits (either case) into at most outSize bytes
// at out and returns how many it wrote. An odd length raises the kit
// exception with code 87; a character that is no hexadecimal digit raises
// "Invalid hexadecimal digit at offset %zu.". Nothing is decoded past outSize.
std::size_t HexDecode(const char* text, std::size_t length, void* out, std::size_t outSize);

}  // namespace quennic::util
