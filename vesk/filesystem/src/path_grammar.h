#pragma once

// The lexical grammar of Windows paths, over native (UTF-16) text:
//
//   path           = [root-name] [root-directory] relative-part
//   root-name      = drive ("C:") | server ("\\server") | device ("\\?", "\\.", "\??")
//   root-directory = a run of separators right after the root name
//
// Either '/' or '\' separates. The standard library of our toolchain knows
// only the drive form, so the path type parses root names here and keeps the
// standard path only as storage.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::filesystem::grammar {

constexpr wchar_t preferred_separator = L'\\';

inline bool is_separator(wchar_t c) noexcept {
    return c == L'\\' || c == L'/';
}

// Length of the root name at the start of text (0 when there is none).
std::size_t root_name_length(std::wstring_view text) noexcept;
// Where the relative part begins: after the root name and the separators
// that follow it.
std::size_t relative_part_start(std::wstring_view text) noexcept;

inline bool has_root_directory(std::wstring_view text) noexcept {
    const std::size_t name = root_name_length(text);
    return name < text.size() && is_separator(text[name]);
}

// A drive letter is absolute only with a root directory; server and device
// root names are absolute on their own; no root name is never absolute.
bool is_absolute(std::wstring_view text) noexcept;

// Length of the parent path: the text up to the last separator of the
// relative part, with trailing separators removed; a root stays whole.
std::size_t parent_path_length(std::wstring_view text) noexcept;

// left / right by the append rules of the grammar.
std::wstring join(std::wstring_view left, std::wstring_view right);

// Equality of two paths: root names character by character, then the
// presence of a root directory, then the relative parts, where a run of
// separators counts as one and '/' equals '\'.
bool equal(std::wstring_view left, std::wstring_view right);

// One element of a path, as the path's iteration yields them.
struct element {
    enum class kind { root_name, root_directory, file_name } type;
    std::wstring_view text;  // empty for the trailing element after a final separator
};
std::vector<element> elements(std::wstring_view text);

std::wstring lexically_relative(std::wstring_view text, std::wstring_view base);
std::wstring lexically_normal(std::wstring_view text);

}  // namespace vesk::filesystem::grammar
