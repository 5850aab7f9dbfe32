#pragma once

// Conversions between UTF-16 and narrow code-page text over
// MultiByteToWideChar and WideCharToMultiByte, shared by the converter
// families of vesk::filesystem and utils::string. Failures leave the reason in
// the thread's last-error value. Windows only.

#include <cstdint>
#include <cwchar>
#include <locale>
#include <string>

#include <vesk/util/code_page_flags.h>

namespace vesk::util::code_page {

// The two platform calls, replaceable by tests that must show what the
// platform cannot (a failing second call, a result with a lone surrogate).
struct platform_calls {
    int (*multi_byte_to_wide_char)(unsigned code_page, unsigned long flags, const char* text,
                                   int length, wchar_t* out, int capacity);
    int (*wide_char_to_multi_byte)(unsigned code_page, unsigned long flags, const wchar_t* text,
                                   int length, char* out, int capacity, const char* default_char,
                                   int* used_default);
};

// The real MultiByteToWideChar and WideCharToMultiByte.
const platform_calls& real_platform_calls();

// Installs calls for the life of the object (tests only; not thread-safe).
class scoped_platform_calls {
public:
    explicit scoped_platform_calls(const platform_calls& calls);
    ~scoped_platform_calls();
    scoped_platform_calls(const scoped_platform_calls&) = delete;
    scoped_platform_calls& operator=(const scoped_platform_calls&) = delete;

private:
    const platform_calls* previous_;
};

// Whole-string conversions. `length` counts input units; until_nul reads to
// the first NUL. A terminating NUL of the input is not kept in the result.
// Lengths of 2^31 units or more (other than until_nul) are refused with
// ERROR_INVALID_PARAMETER: the platform takes 32-bit signed counts.
std::wstring narrow_to_wide(std::uint32_t input_page, const char* text, std::uint64_t length);
std::string wide_to_narrow(std::uint32_t output_page, std::uint32_t flags, const wchar_t* text,
                           std::uint64_t length);

// The standard facet operations into a caller's buffer.
using facet_result = std::codecvt_base::result;
facet_result facet_in(std::uint32_t input_page, const char* from, const char* from_end,
                      const char*& from_next, wchar_t* to, wchar_t* to_end, wchar_t*& to_next);
facet_result facet_out(std::uint32_t output_page, std::uint32_t flags, const wchar_t* from,
                       const wchar_t* from_end, const wchar_t*& from_next, char* to, char* to_end,
                       char*& to_next);
int facet_length(std::uint32_t input_page, const char* from, const char* from_end, std::size_t max);
// Sets the thread's last-error value (for the facet operations that only
// report success).
void set_last_error(unsigned long code);

// The code page of the file functions: CP_ACP (0) when AreFileApisANSI,
// otherwise CP_OEMCP (1).
std::uint32_t file_apis_code_page();

// Overrides of the standard facet operations shared by both converter
// families; `Base` is the family's CodeConverterBase.
template <class Base, flag_rule Rule>
class facet_operations : public Base {
public:
    facet_operations(std::size_t refs, std::uint32_t input_page, std::uint32_t output_page)
        : Base(refs), input_page_(input_page), output_page_(output_page) {}

    std::uint32_t input_code_page() const noexcept { return input_page_; }
    std::uint32_t output_code_page() const noexcept { return output_page_; }

protected:
    using state_type = std::mbstate_t;

    bool do_always_noconv() const noexcept override {
        set_last_error(0);
        return false;
    }
    int do_max_length() const noexcept override { return 6; }
    int do_encoding() const noexcept override {
        set_last_error(0);
        return 0;
    }
    std::codecvt_base::result do_in(state_type&, const char* from, const char* from_end,
                                    const char*& from_next, wchar_t* to, wchar_t* to_end,
                                    wchar_t*& to_next) const override {
        return facet_in(input_page_, from, from_end, from_next, to, to_end, to_next);
    }
    std::codecvt_base::result do_out(state_type&, const wchar_t* from, const wchar_t* from_end,
                                     const wchar_t*& from_next, char* to, char* to_end,
                                     char*& to_next) const override {
        return facet_out(output_page_, out_flags(), from, from_end, from_next, to, to_end, to_next);
    }
    std::codecvt_base::result do_unshift(state_type&, char* to, char*,
                                         char*& to_next) const override {
        to_next = to;
        set_last_error(0);
        return std::codecvt_base::noconv;
    }
    int do_length(state_type&, const char* from, const char* from_end,
                  std::size_t max) const override {
        return facet_length(input_page_, from, from_end, max);
    }

    std::wstring narrow_to_wide_text(const char* text, std::uint64_t length) const {
        return narrow_to_wide(input_page_, text, length);
    }
    std::string wide_to_narrow_text(const wchar_t* text, std::uint64_t length) const {
        return wide_to_narrow(output_page_, out_flags(), text, length);
    }

private:
    std::uint32_t out_flags() const { return wide_to_narrow_flags(output_page_, Rule); }

    std::uint32_t input_page_;
    std::uint32_t output_page_;
};

}  // namespace vesk::util::code_page
