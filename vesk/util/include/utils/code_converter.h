#pragma once

// Code-page converters of utils::string: facets between UTF-16 (wchar_t) and
// narrow code-page text over the Windows conversion calls. A user builds one
// per conversion and calls convert_in or convert_out; failures give an empty
// string and leave the reason in the thread's last-error value. Windows only.

#include <cstdint>
#include <cwchar>
#include <locale>
#include <string>

#include <vesk/util/code_page_conversion.h>

namespace utils::string {

class CodeConverterBase : public std::codecvt<wchar_t, char, std::mbstate_t> {
public:
    explicit CodeConverterBase(std::size_t refs)
        : std::codecvt<wchar_t, char, std::mbstate_t>(refs) {}

    // Narrow text of `length` bytes (code_page::until_nul: up to its NUL) as UTF-16.
    virtual std::wstring convert_in(const char* text, std::uint64_t length) const = 0;
    // UTF-16 text of `length` units as narrow text.
    virtual std::string convert_out(const wchar_t* text, std::uint64_t length) const = 0;
};

class CodeConverterImpl
    : public vesk::util::code_page::facet_operations<CodeConverterBase,
                                                     vesk::util::code_page::flag_rule::string> {
public:
    CodeConverterImpl(std::size_t refs, std::uint32_t input_page, std::uint32_t output_page)
        : facet_operations(refs, input_page, output_page) {}

    std::wstring convert_in(const char* text, std::uint64_t length) const override {
        return narrow_to_wide_text(text, length);
    }
    std::string convert_out(const wchar_t* text, std::uint64_t length) const override {
        return wide_to_narrow_text(text, length);
    }
};

// UTF-8 on both sides.
class CodeConverterUtf : public CodeConverterImpl {
public:
    explicit CodeConverterUtf(std::size_t refs = 0) : CodeConverterImpl(refs, 65001, 65001) {}
};

}  // namespace utils::string
