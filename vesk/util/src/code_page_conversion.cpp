/*
 * Converts text between a Windows code page and UTF-16, either as whole strings or as
 * codecvt-style steps into a caller's buffer. Every platform call goes through g_calls, a pointer
 * to a pair of conversion functions. scoped_platform_calls replaces that pair for its lifetime and
 * puts the previous one back when it ends. convert_whole measures the output first, sizes the
 * result, then converts. facet_convert converts in one call into the room it is given. Failures
 * are reported through the platform's last-error value, which is set here wherever the platform
 * call itself would not set it.
 */
#include <vesk/util/code_page_conversion.h>

#include <limits>
#include <new>
#include <stdexcept>

#include <windows.h>

namespace vesk::util::code_page {
namespace {

int real_mb2wc(unsigned page, unsigned long flags, const char* text, int length, wchar_t* out,
               int capacity) {
    return MultiByteToWideChar(page, flags, text, length, out, capacity);
}

int real_wc2mb(unsigned page, unsigned long flags, const wchar_t* text, int length, char* out,
               int capacity, const char* default_char, int* used_default) {
    return WideCharToMultiByte(page, flags, text, length, out, capacity, default_char,
                               used_default);
}

// The default pair. Each scoped_platform_calls keeps the pointer it found and restores it on
// destruction, so nested scopes unwind in reverse order.
const platform_calls g_real_calls{&real_mb2wc, &real_wc2mb};
const platform_calls* g_calls = &g_real_calls;

// The platform takes 32-bit signed counts. until_nul becomes -1; any other
// length that does not fit is refused rather than silently truncated.
bool to_platform_length(std::uint64_t length, int& platform_length) {
    if (length == until_nul) {
        platform_length = -1;
        return true;
    }
    // Example: a length of 2147483648 exceeds the int maximum of 2147483647 and is refused rather
    // than passed on as a negative count.
    if (length > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    platform_length = static_cast<int>(length);
    return true;
}

// Measure, size, convert: the common shape of both whole-string directions.
// `convert(out, capacity)` is one platform call; with capacity 0 it measures.
template <class Result, class Input, class Convert>
Result convert_whole(const Input* text, std::uint64_t length, Convert convert) {
    Result result;
    if (text == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return result;
    }
    // An empty result with the last error cleared to 0 means success. A failure also returns an
    // empty result, but leaves a nonzero last error, and that is how a caller tells the two apart.
    if (length == 0) {
        SetLastError(0);
        return result;
    }
    int platform_length = 0;
    if (!to_platform_length(length, platform_length)) {
        return result;
    }
    // The platform returns 0 on failure and sets the last error itself, so that value is left as
    // it is.
    const int measured = convert(platform_length, nullptr, 0);
    if (measured <= 0) {
        return result;
    }
    // A terminating NUL of the input is converted too; it is not kept.
    const bool drop_nul = platform_length == -1 || text[platform_length - 1] == Input{0};
    try {
        result.resize(static_cast<std::size_t>(measured));
    } catch (const std::length_error&) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return Result{};
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return Result{};
    }
    // &result[0] is valid because measured is positive. Any count other than the measured one is a
    // failure. ERROR_UNIDENTIFIED_ERROR is set only if the platform left the last error at 0, so
    // the empty result still reads as a failure.
    const int converted = convert(platform_length, &result[0], measured);
    if (converted != measured) {
        if (GetLastError() == 0) {
            SetLastError(ERROR_UNIDENTIFIED_ERROR);
        }
        return Result{};
    }
    if (drop_nul) {
        result.pop_back();
        // An input made of nothing but a NUL converts to one unit, which is then dropped. Clearing
        // the error marks that empty result as a success.
        if (result.empty()) {
            SetLastError(0);
        }
    }
    return result;
}

// Checks one range given to a facet operation.
template <class T>
bool valid_range(const T* begin, const T* end) {
    if (begin == nullptr || end == nullptr) {
        SetLastError(ERROR_INVALID_ADDRESS);
        return false;
    }
    if (end < begin) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

// The facet conversion into a caller's buffer, both directions. On `error`
// and `partial` nothing counts as consumed: the next pointers are set back to
// the starts of their ranges.
template <class In, class Out, class Convert>
facet_result facet_convert(const In* from, const In* from_end, const In*& from_next, Out* to,
                           Out* to_end, Out*& to_next, Convert convert) {
    // Both next pointers are set back to their starts before returning, so an error never reports
    // anything as consumed.
    if (!valid_range(from, from_end) || !valid_range(to, to_end)) {
        from_next = from;
        to_next = to;
        return std::codecvt_base::error;
    }
    from_next = from;
    to_next = to;
    const std::ptrdiff_t in_count = from_end - from;
    const std::ptrdiff_t capacity = to_end - to;
    // Empty input succeeds with nothing consumed. A NUL is written only if there is room, just as
    // after a real conversion.
    if (in_count == 0) {
        if (to < to_end) {
            *to = Out{0};
        }
        return std::codecvt_base::ok;
    }
    if (in_count > std::numeric_limits<int>::max()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::codecvt_base::error;
    }
    if (capacity == 0) {
        // A capacity of 0 would make the platform measure instead of convert.
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return std::codecvt_base::partial;
    }
    const int written = convert(
        static_cast<int>(in_count), to,
        static_cast<int>(std::min<std::ptrdiff_t>(capacity, std::numeric_limits<int>::max())));
    // The whole input goes into one call, so there is never a partial consumption. A too-small
    // buffer gives partial with both pointers still at their starts, and the caller can retry with
    // more room.
    if (written == 0) {
        return GetLastError() == ERROR_INSUFFICIENT_BUFFER ? std::codecvt_base::partial
                                                           : std::codecvt_base::error;
    }
    from_next = from_end;
    to_next = to + written;
    // The trailing NUL is not counted in to_next and is written only when room remains past the
    // output.
    if (to_next < to_end) {
        *to_next = Out{0};
    }
    return std::codecvt_base::ok;
}

}  // namespace

const platform_calls& real_platform_calls() {
    return g_real_calls;
}

scoped_platform_calls::scoped_platform_calls(const platform_calls& calls) : previous_(g_calls) {
    g_calls = &calls;
}

scoped_platform_calls::~scoped_platform_calls() {
    g_calls = previous_;
}

std::wstring narrow_to_wide(std::uint32_t input_page, const char* text, std::uint64_t length) {
    return convert_whole<std::wstring>(text, length, [&](int n, wchar_t* out, int capacity) {
        return g_calls->multi_byte_to_wide_char(input_page, MB_ERR_INVALID_CHARS, text, n, out,
                                                capacity);
    });
}

std::string wide_to_narrow(std::uint32_t output_page, std::uint32_t flags, const wchar_t* text,
                           std::uint64_t length) {
    return convert_whole<std::string>(text, length, [&](int n, char* out, int capacity) {
        return g_calls->wide_char_to_multi_byte(output_page, flags, text, n, out, capacity, nullptr,
                                                nullptr);
    });
}

facet_result facet_in(std::uint32_t input_page, const char* from, const char* from_end,
                      const char*& from_next, wchar_t* to, wchar_t* to_end, wchar_t*& to_next) {
    return facet_convert(from, from_end, from_next, to, to_end, to_next,
                         [&](int n, wchar_t* out, int capacity) {
                             return g_calls->multi_byte_to_wide_char(
                                 input_page, MB_ERR_INVALID_CHARS, from, n, out, capacity);
                         });
}

facet_result facet_out(std::uint32_t output_page, std::uint32_t flags, const wchar_t* from,
                       const wchar_t* from_end, const wchar_t*& from_next, char* to, char* to_end,
                       char*& to_next) {
    return facet_convert(from, from_end, from_next, to, to_end, to_next,
                         [&](int n, char* out, int capacity) {
                             return g_calls->wide_char_to_multi_byte(
                                 output_page, flags, from, n, out, capacity, nullptr, nullptr);
                         });
}

// Returns the number of UTF-16 units the range would convert to, capped at max. Example: an input
// that makes 5 units with a max of 3 gives 3. Empty, invalid or oversize input gives 0.
int facet_length(std::uint32_t input_page, const char* from, const char* from_end,
                 std::size_t max) {
    if (max == 0) {
        SetLastError(0);
        return 0;
    }
    if (!valid_range(from, from_end)) {
        return 0;
    }
    const std::ptrdiff_t in_count = from_end - from;
    if (in_count == 0) {
        SetLastError(0);
        return 0;
    }
    if (in_count > std::numeric_limits<int>::max()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int units = g_calls->multi_byte_to_wide_char(input_page, MB_ERR_INVALID_CHARS, from,
                                                       static_cast<int>(in_count), nullptr, 0);
    // A failed measurement returns 0, so the result is 0 and the platform's last error is left for
    // the caller.
    return static_cast<int>(std::min<std::size_t>(max, static_cast<std::size_t>(units)));
}

void set_last_error(unsigned long code) {
    SetLastError(code);
}

std::uint32_t file_apis_code_page() {
    // The code page that the platform's file functions use for narrow names, which depends on
    // whether they are set to ANSI or OEM.
    return AreFileApisANSI() ? CP_ACP : CP_OEMCP;
}

}  // namespace vesk::util::code_page
