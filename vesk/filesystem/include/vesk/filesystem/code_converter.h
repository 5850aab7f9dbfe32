#pragma once

// Code-page converters of vesk::filesystem, used by the path type: facets
// between UTF-16 (wchar_t) and narrow code-page text over the Windows
// conversion calls. from_bytes also rejects UTF-16 with unpaired surrogates.

#include <cstdint>
#include <cwchar>
#include <locale>
#include <string>

#include <vesk/util/code_page_conversion.h>

namespace vesk::filesystem {

class CodeConverterBase : public std::codecvt<wchar_t, char, std::mbstate_t> {
public:
    explicit CodeConverterBase(std::size_t refs)
        : std::codecvt<wchar_t, char, std::mbstate_t>(refs) {}

    // Narrow text of `length` bytes (code_page::until_nul: up to its NUL) as
    // UTF-16. Throws filesystem_error when the result holds an unpaired
    // surrogate; other failures give an empty string and the last-error value.
    virtual std::wstring from_bytes(const char* text, std::uint64_t length) const = 0;
    // UTF-16 text of `length` units as narrow text; never throws for bad text.
    virtual std::string to_bytes(const wchar_t* text, std::uint64_t length) const = 0;
};

class CodeConverterImpl
    : public vesk::util::code_page::facet_operations<CodeConverterBase,
                                                     vesk::util::code_page::flag_rule::filesystem> {
public:
    CodeConverterImpl(std::size_t refs, std::uint32_t input_page, std::uint32_t output_page)
        : facet_operations(refs, input_page, output_page) {}

    std::wstring from_bytes(const char* text, std::uint64_t length) const override;
    std::string to_bytes(const wchar_t* text, std::uint64_t length) const override {
        return wide_to_narrow_text(text, length);
    }
};

// UTF-8 on both sides.
class CodeConverterUtf : public CodeConverterImpl {
public:
    explicit CodeConverterUtf(std::size_t refs = 0) : CodeConverterImpl(refs, 65001, 65001) {}
};

// Reads narrow text in the given code page (0: the code page of the file
// functions, ANSI or OEM) and writes UTF-8.
class CodeConverterAcpToUtf : public CodeConverterImpl {
public:
    explicit CodeConverterAcpToUtf(std::uint32_t code_page = 0, std::size_t refs = 0)
        : CodeConverterImpl(
              refs, code_page != 0 ? code_page : vesk::util::code_page::file_apis_code_page(),
              65001) {}
};

// Throws filesystem_error unless every high surrogate of `text` is followed by
// a low one and no low surrogate stands alone.
void check_surrogate_pairs(const std::wstring& text);

}  // namespace vesk::filesystem
