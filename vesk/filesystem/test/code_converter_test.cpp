/*
 * Tests the code page converters, the surrogate pair scan, narrow-text path construction and
 * filesystem_error. Input the platform cannot convert gives empty text without throwing and leaves
 * ERROR_NO_UNICODE_TRANSLATION as the last error. A lone surrogate that the conversion itself
 * produces throws instead. That case is reached by putting a fake multibyte-to-wide call into the
 * platform_calls table, since the platform rejects such input on its own.
 */
#include <vesk/filesystem/code_converter.h>
#include <vesk/filesystem/filesystem_error.h>
#include <vesk/filesystem/path.h>

#include <string>
#include <system_error>

#include <gtest/gtest.h>
#include <windows.h>

namespace {

using vesk::filesystem::CodeConverterAcpToUtf;
using vesk::filesystem::CodeConverterImpl;
using vesk::filesystem::CodeConverterUtf;
using vesk::filesystem::filesystem_error;

TEST(FilesystemCodeConverter, InvalidUtf8_GivesEmptyWithoutThrowing) {
    // Cleared first so the check shows that the converter's own call set the error, not some
    // earlier call.
    SetLastError(0);
    std::wstring result;
    EXPECT_NO_THROW(result = CodeConverterUtf().from_bytes("\x80", 1));
    EXPECT_EQ(result, L"");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(FilesystemCodeConverter, LoneSurrogate_GivesEmptyNarrowText) {
    const wchar_t lone[] = {0xD800, 0};
    SetLastError(0);
    EXPECT_EQ(CodeConverterUtf().to_bytes(lone, 1), "");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(FilesystemCodeConverter, Page65000_TakesNoFlags) {
    // The same page serves as input and output, and plain ASCII comes back unchanged.
    EXPECT_EQ(CodeConverterImpl(0, 65000, 65000).to_bytes(L"abc", 3), "abc");
}

TEST(FilesystemCodeConverter, SurrogateScan_Table) {
    // Only this one is well formed: the high half 0xD83D followed directly by the low half 0xDE00.
    const wchar_t pair[] = {L'a', 0xD83D, 0xDE00, L'b', 0};
    const wchar_t lone_low[] = {L'a', 0xDC00, 0};
    const wchar_t high_at_end[] = {L'a', 0xD800, 0};
    const wchar_t high_then_letter[] = {0xD800, L'a', 0};
    const wchar_t reversed_pair[] = {0xDE00, 0xD83D, 0};
    EXPECT_NO_THROW(vesk::filesystem::check_surrogate_pairs(pair));
    // Each bad case breaks the pairing another way: a low half alone, a high half at the end, a
    // high half before an ordinary letter, and the two halves in reverse order.
    for (const wchar_t* bad : {lone_low, high_at_end, high_then_letter, reversed_pair}) {
        EXPECT_THROW(vesk::filesystem::check_surrogate_pairs(bad), filesystem_error);
    }
}

// Windows rejects encoded surrogates itself; a fake conversion shows the scan.
int fake_mb2wc(unsigned, unsigned long, const char*, int, wchar_t* out, int capacity) {
    // Writes 'a' and a lone high half only when there is room for both, and returns 2 whether or
    // not a buffer was given.
    if (out != nullptr && capacity >= 2) {
        out[0] = L'a';
        out[1] = 0xD800;
    }
    return 2;
}

TEST(FilesystemCodeConverter, FromBytesProducingLoneSurrogate_Throws) {
    // Starts from the real call table and replaces only the multibyte-to-wide call, so every other
    // call still reaches the platform while the scope object lives.
    vesk::util::code_page::platform_calls fake = vesk::util::code_page::real_platform_calls();
    fake.multi_byte_to_wide_char = &fake_mb2wc;
    vesk::util::code_page::scoped_platform_calls scope(fake);
    const CodeConverterUtf utf;
    const CodeConverterAcpToUtf acp;
    // Both converters are run, so the message is pinned for the ACP converter as well, including
    // its wording about UTF-8.
    for (const CodeConverterImpl* converter : {static_cast<const CodeConverterImpl*>(&utf),
                                               static_cast<const CodeConverterImpl*>(&acp)}) {
        try {
            converter->from_bytes("ab", 2);
            ADD_FAILURE() << "no exception";
        } catch (const filesystem_error& e) {
            EXPECT_STREQ(e.what(), "Invalid UTF-16 string produced during conversion from UTF-8!");
            // A generic-category value rather than a system code, and neither path is set.
            EXPECT_EQ(e.code(), std::error_code(42, std::generic_category()));
            EXPECT_TRUE(e.path1().empty());
            EXPECT_TRUE(e.path2().empty());
        }
    }
}

TEST(FilesystemCodeConverter, AcpToUtf_FollowsFileApisAndWritesUtf8) {
    // The converter reads the file API mode when it is built: oem keeps page 1 after the switch
    // back, and ansi gets page 0. The process is left in ANSI mode afterwards.
    SetFileApisToOEM();
    const CodeConverterAcpToUtf oem;
    SetFileApisToANSI();
    const CodeConverterAcpToUtf ansi;
    EXPECT_EQ(oem.input_code_page(), 1u);
    EXPECT_EQ(ansi.input_code_page(), 0u);
    EXPECT_EQ(CodeConverterAcpToUtf(1252).input_code_page(), 1252u);
    for (const CodeConverterAcpToUtf* c : {&oem, &ansi}) {
        // For both, output is page 65001, so the accented letter comes out as its two UTF-8 bytes.
        EXPECT_EQ(c->output_code_page(), 65001u);
        EXPECT_EQ(c->to_bytes(L"\u00e9", 1), "\xC3\xA9");
    }
    EXPECT_EQ(CodeConverterAcpToUtf(1252).from_bytes("\xE9", 1), L"\u00e9");
}

TEST(FilesystemPath, Utf8Text_RoundTrips) {
    const std::string text = "C:\\d\xC3\xA9j\xC3\xA0\\\xE2\x82\xAC\xF0\x9F\x98\x80.txt";
    const vesk::filesystem::path p(text);
    EXPECT_EQ(p.string(), text);
    // The four-byte character becomes a surrogate pair in the wide form and comes back intact
    // through string().
    EXPECT_EQ(p.native().native(), L"C:\\d\u00e9j\u00e0\\\u20ac\U0001F600.txt");
    EXPECT_TRUE(vesk::filesystem::path("\xC3").empty()) << "invalid UTF-8 gives an empty path";
    EXPECT_TRUE(vesk::filesystem::path(static_cast<const char*>(nullptr)).empty());
    // Bytes read in code page 1252 come back from string() as UTF-8.
    EXPECT_EQ(vesk::filesystem::path("\xE9t\xE9", false, 1252).string(), "\xC3\xA9t\xC3\xA9");
}

TEST(FilesystemError, Constructors_KeepMessageCodeAndPaths) {
    const std::error_code code = std::make_error_code(std::errc::no_such_file_or_directory);
    const filesystem_error both("m", vesk::filesystem::path("a"), vesk::filesystem::path("b"),
                                code);
    const filesystem_error one("m", vesk::filesystem::path("a"), code);
    const filesystem_error none("m", code);
    // The copy keeps the message, the code and both paths; the two shorter constructors leave the
    // paths they do not take empty.
    const filesystem_error copy(both);
    EXPECT_STREQ(copy.what(), "m");
    EXPECT_EQ(copy.code(), code);
    EXPECT_EQ(copy.path1().string(), "a");
    EXPECT_EQ(copy.path2().string(), "b");
    EXPECT_EQ(one.path1().string(), "a");
    EXPECT_TRUE(one.path2().empty());
    EXPECT_TRUE(none.path1().empty());
    // Seen through its runtime_error base, what() gives the same message.
    const std::runtime_error& base = none;
    EXPECT_STREQ(base.what(), "m");
}

}  // namespace
