/*
 * Checks utils::string::format, a printf-style formatter that returns std::string, against
 * standard conversions, wide arguments converted to UTF-8, malformed formats, long output and a
 * decimal-comma locale.
 */
#include <utils/string_format.h>

#include <clocale>
#include <cstdarg>
#include <cstddef>
#include <string>

#include <gtest/gtest.h>

namespace {

using utils::string::format;

// The same as format, without the compiler's format check, for formats that
// are wrong on purpose.
std::string unchecked_format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string result = utils::string::vformat(fmt, args);
    va_end(args);
    return result;
}

TEST(Format, Table) {
    EXPECT_EQ(format("%s=%d", "a", 5), "a=5");
    EXPECT_EQ(format("%s", ""), "");
    // The tie 2.25 is expected to round to 2.2, zero-padded to width 5.
    EXPECT_EQ(format("%%|%5d|%-5d|%05.1f", 42, 42, 2.25), "%|   42|42   |002.2");
    EXPECT_EQ(format("%zu %lld %llu %x %c", std::size_t{7}, -(1LL << 40), ~0ULL, 255u, 'q'),
              "7 -1099511627776 18446744073709551615 ff q");
    // A star takes the width or precision from the arguments: 4 right-aligns 1, the left-aligned
    // star with 3 pads ab, and precision star with 2 cuts xyz to xy.
    EXPECT_EQ(format("%*d|%-*s|%.*s", 4, 1, 3, "ab", 2, "xyz"), "   1|ab |xy");
    EXPECT_EQ(format("%s", static_cast<const char*>(nullptr)), "(null)");
}

TEST(Format, WideArguments_AreWrittenAsUtf8) {
    EXPECT_EQ(format("%ls", L"\u00e9"), "\xC3\xA9");
    EXPECT_EQ(format("[%ls]", L"\u20ac\U0001F600"), "[\xE2\x82\xAC\xF0\x9F\x98\x80]");
    EXPECT_EQ(format("%lc", static_cast<wint_t>(L'\u00e9')), "\xC3\xA9");
    // Width and precision count bytes and never split a character.
    EXPECT_EQ(format("%4ls|", L"\u00e9"), "  \xC3\xA9|");
    EXPECT_EQ(format("%.2ls|", L"a\u00e9"), "a|");
}

TEST(Format, UnknownConversionOrCutFormat_GivesEmpty) {
    // Any bad format yields an empty string, never partial output.
    EXPECT_EQ(unchecked_format("abc%"), "");
    EXPECT_EQ(unchecked_format("%y", 1), "");
    EXPECT_EQ(unchecked_format("a%nb", nullptr), "") << "%n is refused";
}

#ifdef _WIN32
TEST(Format, LoneSurrogateInWideArgument_GivesEmpty) {
    const wchar_t lone[] = {0xD800, 0};
    EXPECT_EQ(format("x%lsy", lone), "");
}
#endif

TEST(Format, LongResult_IsComplete) {
    const std::string big(10 * 1024, 'x');
    const std::string result = format("<%s>", big.c_str());
    ASSERT_EQ(result.size(), big.size() + 2);
    EXPECT_EQ(result.substr(1, big.size()), big);
}

TEST(Format, DecimalPoint_IsAFullStopUnderACommaLocale) {
    // Copied now, because later setlocale calls may overwrite the returned text.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const char* comma_locales[] = {"German_Germany.1252", "de_DE.UTF-8", "de_DE.utf8",
                                   "fr_FR.UTF-8"};
    bool switched = false;
    for (const char* name : comma_locales) {
        if (std::setlocale(LC_ALL, name) != nullptr && std::localeconv()->decimal_point[0] == ',') {
            switched = true;
            break;
        }
    }
    if (!switched) {
        // Restored before skipping, so later tests keep the original locale.
        std::setlocale(LC_ALL, previous.c_str());
        GTEST_SKIP() << "no locale with a decimal comma on this machine";
    }
    const std::string result = format("%.1f|%g", 1.5, 0.25);
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(result, "1.5|0.25");
}

}  // namespace
