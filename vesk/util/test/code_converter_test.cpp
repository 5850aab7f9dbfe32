/*
 * Tests CodeConverterUtf and CodeConverterImpl. It covers whole-string convert_in and convert_out
 * over null, empty, NUL-bearing, invalid and oversized input, together with the last error each
 * leaves. It also covers the utf8 helpers' round trip, flags on real code pages, a faked platform
 * call that contradicts its own measurement, and the codecvt facet operations. Many tests first
 * set the last error to a marker, so a call that must clear or set the error can be told from one
 * that left it alone.
 */
#include <utils/code_converter.h>
#include <utils/utf8.h>

#include <cstdint>
#include <string>

#include <gtest/gtest.h>
#include <windows.h>

namespace {

using utils::string::CodeConverterImpl;
using utils::string::CodeConverterUtf;
using vesk::util::code_page::until_nul;

// 2^31, one past the largest 32-bit int. The cases expect this length refused with
// ERROR_INVALID_PARAMETER although the text holds only three letters.
constexpr std::uint64_t k_2_31 = std::uint64_t{1} << 31;

TEST(StringCodeConverter, NarrowToWide_WholeStringCases) {
    struct Case {
        const char* name;
        const char* text;
        std::uint64_t length;
        std::wstring expected;
        DWORD last_error;
    };
    // A null pointer must fail even with length 3. until_nul stops at the first NUL, so "abc\0def"
    // gives "abc". Length 4 over "abc\0" also gives "abc", so the trailing NUL is dropped. 2^32 +
    // 3 would become 3 if it were cut to 32 bits, and the case requires a refusal instead.
    const Case cases[] = {
        {"null pointer", nullptr, 3, L"", ERROR_INVALID_PARAMETER},
        {"empty", "", 0, L"", 0},
        {"three letters", "abc", 3, L"abc", 0},
        {"letters with NUL", "abc\0", 4, L"abc", 0},
        {"up to the first NUL", "abc\0def", until_nul, L"abc", 0},
        {"lone NUL", "\0", 1, L"", 0},
        {"invalid UTF-8", "\x80", 1, L"", ERROR_NO_UNICODE_TRANSLATION},
        {"2^31 is refused", "abc", k_2_31, L"", ERROR_INVALID_PARAMETER},
        {"2^32 + 3 is refused, not cut to 3", "abc", (std::uint64_t{1} << 32) + 3, L"",
         ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        // 0xDEAD marks the last error. When the expected result is empty, the error must match
        // exactly, so the "empty" and "lone NUL" cases require the converter to reset it to 0.
        SetLastError(0xDEAD);
        const std::wstring result = CodeConverterUtf().convert_in(c.text, c.length);
        const DWORD error = GetLastError();
        EXPECT_EQ(result, c.expected) << c.name;
        if (c.last_error != 0 || c.expected.empty()) {
            EXPECT_EQ(error, c.last_error) << c.name;
        }
    }
}

TEST(StringCodeConverter, WideToNarrow_WholeStringCases) {
    // A lone high surrogate, which has no UTF-8 form.
    const wchar_t lone[] = {0xD800, 0};
    struct Case {
        const char* name;
        const wchar_t* text;
        std::uint64_t length;
        std::string expected;
        DWORD last_error;
    };
    const Case cases[] = {
        {"null pointer", nullptr, 3, "", ERROR_INVALID_PARAMETER},
        {"empty", L"", 0, "", 0},
        {"three letters", L"abc", 3, "abc", 0},
        {"letters with NUL", L"abc\0", 4, "abc", 0},
        {"up to the first NUL", L"abc\0def", until_nul, "abc", 0},
        {"lone surrogate", lone, 1, "", ERROR_NO_UNICODE_TRANSLATION},
        {"2^31 is refused", L"abc", k_2_31, "", ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SetLastError(0xDEAD);
        const std::string result = CodeConverterUtf().convert_out(c.text, c.length);
        const DWORD error = GetLastError();
        EXPECT_EQ(result, c.expected) << c.name;
        // Only empty results are checked against the last error here; successful non-empty
        // conversions may leave the marker in place.
        if (c.expected.empty()) {
            EXPECT_EQ(error, c.last_error) << c.name;
        }
    }
}

TEST(StringCodeConverter, RoundTrip_KeepsEveryPlane) {
    const std::string utf8 = "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // é € 😀
    const std::wstring wide = utils::string::from_utf8(utf8);
    EXPECT_EQ(wide, L"\u00e9\u20ac\U0001F600");
    EXPECT_EQ(utils::string::to_utf8(wide), utf8);
    EXPECT_EQ(utils::string::to_utf8(L""), "");
    // A truncated two-byte sequence gives an empty string and no partial result.
    EXPECT_EQ(utils::string::from_utf8("\xC3"), L"");
    // A lone low surrogate after 'a' makes the whole conversion fail, so even the 'a' is not
    // returned.
    const wchar_t lone[] = {L'a', 0xDC00, 0};
    EXPECT_EQ(utils::string::to_utf8(lone), "");
}

// Where the two families differ, real calls show the flags reaching Windows.
TEST(StringCodeConverter, Page1252_RefusesBestFitSubstitutes) {
    char best_fit[4] = {};
    // The raw platform call with no flags substitutes 'A' for U+0100. The converter on page 1252
    // gives "?" for the same input, which shows it passes a flag that refuses best-fit
    // substitutes.
    ASSERT_EQ(WideCharToMultiByte(1252, 0, L"\u0100", 1, best_fit, 4, nullptr, nullptr), 1);
    EXPECT_EQ(best_fit[0], 'A') << "without WC_NO_BEST_FIT_CHARS Windows maps U+0100 to 'A'";
    EXPECT_EQ(CodeConverterImpl(0, 1252, 1252).convert_out(L"\u0100", 1), "?");
}

TEST(StringCodeConverter, Page65000_FailsWithInvalidFlags) {
    SetLastError(0);
    // Page 65000 gets a nonzero flag under the string rule (see code_page_flags_test), and the
    // platform rejects it. The converter must return empty and keep ERROR_INVALID_FLAGS.
    EXPECT_EQ(CodeConverterImpl(0, 65000, 65000).convert_out(L"abc", 3), "");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
}

// Fakes for what Windows does not do on its own.
int g_measure = 0;
// The measuring call (null output) returns g_measure. The converting call fills every slot with
// 'x' and reports one fewer than capacity, so the two answers disagree.
int fake_mb2wc(unsigned, unsigned long, const char*, int, wchar_t* out, int capacity) {
    if (out == nullptr) {
        return g_measure;
    }
    for (int i = 0; i < capacity; ++i) {
        out[i] = L'x';
    }
    return capacity - 1;  // disagrees with the measurement
}

// With g_measure 3, the converter sees a measurement of 3 and a conversion of 2. It must return
// empty and set ERROR_UNIDENTIFIED_ERROR rather than hand back the 'x's.
TEST(StringCodeConverter, SecondCallDisagrees_GivesEmptyAndUnidentifiedError) {
    vesk::util::code_page::platform_calls fake = vesk::util::code_page::real_platform_calls();
    fake.multi_byte_to_wide_char = &fake_mb2wc;
    vesk::util::code_page::scoped_platform_calls scope(fake);
    g_measure = 3;
    SetLastError(0);
    EXPECT_EQ(CodeConverterUtf().convert_in("abc", 3), L"");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNIDENTIFIED_ERROR));
}

// Gives each facet test a fresh state and converter.
class FacetIn : public ::testing::Test {
protected:
    std::mbstate_t state{};
    CodeConverterUtf converter;
};

// The output is exactly as long as the input. in returns ok, and the '#' at out[3] stays, so no
// terminator is written outside [to, to_end).
TEST_F(FacetIn, ExactFit_IsOkAndWritesNoTerminatorPastTheEnd) {
    const char in[] = "abc";
    wchar_t out[4] = {L'-', L'-', L'-', L'#'};
    const char* in_next = nullptr;
    wchar_t* out_next = nullptr;
    EXPECT_EQ(converter.in(state, in, in + 3, in_next, out, out + 3, out_next),
              std::codecvt_base::ok);
    EXPECT_EQ(in_next, in + 3);
    EXPECT_EQ(out_next, out + 3);
    EXPECT_EQ(std::wstring(out, 3), L"abc");
    EXPECT_EQ(out[3], L'#');
}

// With room left after "ab", in stores a NUL right after the converted text, at out[2].
TEST_F(FacetIn, RoomLeft_StoresTerminator) {
    const char in[] = "ab";
    wchar_t out[4] = {L'-', L'-', L'-', L'-'};
    const char* in_next = nullptr;
    wchar_t* out_next = nullptr;
    EXPECT_EQ(converter.in(state, in, in + 2, in_next, out, out + 4, out_next),
              std::codecvt_base::ok);
    EXPECT_EQ(out[2], L'\0');
}

// in_next and out_next start at marker addresses. Every case must reset them to from and to and
// leave the listed last error. Output that is too small or empty gives partial rather than error.
TEST_F(FacetIn, Failures_ResetNextPointersAndSetLastError) {
    const char in[] = "abcdef";
    const char bad[] = "a\x80";
    wchar_t out[8];
    struct Case {
        const char* name;
        const char* from;
        const char* from_end;
        wchar_t* to;
        wchar_t* to_end;
        std::codecvt_base::result expected;
        DWORD last_error;
    };
    const Case cases[] = {
        {"null input", nullptr, in + 1, out, out + 8, std::codecvt_base::error,
         ERROR_INVALID_ADDRESS},
        {"reversed input", in + 2, in, out, out + 8, std::codecvt_base::error,
         ERROR_INVALID_PARAMETER},
        {"null output", in, in + 3, nullptr, out + 8, std::codecvt_base::error,
         ERROR_INVALID_ADDRESS},
        {"reversed output", in, in + 3, out + 4, out, std::codecvt_base::error,
         ERROR_INVALID_PARAMETER},
        {"output too small", in, in + 6, out, out + 2, std::codecvt_base::partial,
         ERROR_INSUFFICIENT_BUFFER},
        {"no output room", in, in + 6, out, out, std::codecvt_base::partial,
         ERROR_INSUFFICIENT_BUFFER},
        {"invalid input", bad, bad + 2, out, out + 8, std::codecvt_base::error,
         ERROR_NO_UNICODE_TRANSLATION},
    };
    for (const Case& c : cases) {
        const char* in_next = reinterpret_cast<const char*>(0x1);
        wchar_t* out_next = reinterpret_cast<wchar_t*>(0x2);
        SetLastError(0);
        EXPECT_EQ(converter.in(state, c.from, c.from_end, in_next, c.to, c.to_end, out_next),
                  c.expected)
            << c.name;
        EXPECT_EQ(GetLastError(), c.last_error) << c.name;
        EXPECT_EQ(in_next, c.from) << c.name << ": nothing was consumed";
        EXPECT_EQ(out_next, c.to) << c.name << ": nothing was written";
    }
}

// Both rooms are tried. With 2, a NUL is stored at the start of the output; with 0, the '#' stays.
// Either way the next pointers stay at the range starts.
TEST(StringCodeConverter, EmptyInput_FacetsConvertNothingAndSucceed) {
    // The platform refuses a count of 0; an empty range is no error for a facet.
    CodeConverterUtf converter;
    std::mbstate_t state{};
    const char narrow_in[] = "x";
    const wchar_t wide_in[] = L"x";
    for (const int room : {2, 0}) {
        SCOPED_TRACE(room);
        wchar_t wide_out[2] = {L'#', L'#'};
        const char* narrow_next = nullptr;
        wchar_t* wide_next = nullptr;
        EXPECT_EQ(converter.in(state, narrow_in, narrow_in, narrow_next, wide_out, wide_out + room,
                               wide_next),
                  std::codecvt_base::ok);
        EXPECT_EQ(narrow_next, narrow_in);
        EXPECT_EQ(wide_next, wide_out);
        EXPECT_EQ(wide_out[0], room != 0 ? L'\0' : L'#') << "a terminator only where there is room";

        char narrow_out[2] = {'#', '#'};
        const wchar_t* wide_in_next = nullptr;
        char* narrow_out_next = nullptr;
        EXPECT_EQ(converter.out(state, wide_in, wide_in, wide_in_next, narrow_out,
                                narrow_out + room, narrow_out_next),
                  std::codecvt_base::ok);
        EXPECT_EQ(wide_in_next, wide_in);
        EXPECT_EQ(narrow_out_next, narrow_out);
        EXPECT_EQ(narrow_out[0], room != 0 ? '\0' : '#');
    }
    SetLastError(5);
    // length over an empty range is 0 and resets the marker error 5 to 0.
    EXPECT_EQ(converter.length(state, narrow_in, narrow_in, 10), 0);
    EXPECT_EQ(GetLastError(), 0u);
}

// é takes two UTF-8 bytes, so the output is the three bytes C3 A9 'a' with a NUL at out_next. With
// one byte of room, out returns partial and both next pointers stay at their starts.
TEST(StringCodeConverter, FacetOut_ConvertsAndReportsSmallBuffer) {
    std::mbstate_t state{};
    CodeConverterUtf converter;
    const wchar_t in[] = L"\u00e9a";
    char out[8] = {};
    const wchar_t* in_next = nullptr;
    char* out_next = nullptr;
    EXPECT_EQ(converter.out(state, in, in + 2, in_next, out, out + 8, out_next),
              std::codecvt_base::ok);
    EXPECT_EQ(std::string(out, out_next),
              "\xC3\xA9"
              "a");
    EXPECT_EQ(*out_next, '\0');
    EXPECT_EQ(converter.out(state, in, in + 2, in_next, out, out + 1, out_next),
              std::codecvt_base::partial);
    EXPECT_EQ(in_next, in);
    EXPECT_EQ(out_next, out);
}

// Each call after SetLastError(5) must reset the error to 0. unshift has no shift state to end, so
// it returns noconv with next at the buffer start. For the five bytes "éé" plus 'x', which hold
// three characters, length returns 3 when max is 10, and returns max itself when max is 2 or 0.
TEST(StringCodeConverter, FixedAnswers_OfTheOtherFacetOperations) {
    CodeConverterUtf converter;
    std::mbstate_t state{};
    SetLastError(5);
    EXPECT_FALSE(converter.always_noconv());
    EXPECT_EQ(GetLastError(), 0u);
    SetLastError(5);
    EXPECT_EQ(converter.encoding(), 0);
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(converter.max_length(), 6);
    char buffer[2];
    char* next = nullptr;
    SetLastError(5);
    EXPECT_EQ(converter.unshift(state, buffer, buffer + 2, next), std::codecvt_base::noconv);
    EXPECT_EQ(next, buffer);
    EXPECT_EQ(GetLastError(), 0u);
    const char text[] = "\xC3\xA9\xC3\xA9x";
    EXPECT_EQ(converter.length(state, text, text + 5, 10), 3);
    EXPECT_EQ(converter.length(state, text, text + 5, 2), 2);
    EXPECT_EQ(converter.length(state, text, text + 5, 0), 0);
}

}  // namespace
