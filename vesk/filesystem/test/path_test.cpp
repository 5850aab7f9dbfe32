/*
 * Table tests for path's Windows grammar: root_path, is_absolute and parent_path over drive,
 * drive-relative, UNC and device-prefix forms, then appending, inequality and lexically_relative.
 * Further tests cover construction from narrow text in UTF-8 or a code page, and deep copies. A
 * faked conversion that yields a lone surrogate shows that construction throws while string() does
 * not.
 */
#include <vesk/filesystem/filesystem_error.h>
#include <vesk/filesystem/path.h>

#include <string>

#include <gtest/gtest.h>
#include <windows.h>

#include <vesk/util/code_page_conversion.h>

namespace {

using vesk::filesystem::path;

std::wstring text(const path& p) {
    return p.native().native();
}

// One row: input text, expected root_path, whether the path is absolute, and expected parent_path.
struct decomposition_case {
    const wchar_t* input;
    const wchar_t* root_path;
    bool absolute;
    const wchar_t* parent;
};

TEST(PathGrammar, Decomposition_Table) {
    const decomposition_case cases[] = {
        {L"C:\\dir\\file", L"C:\\", true, L"C:\\dir"},
        {L"C:/dir/file", L"C:/", true, L"C:/dir"},
        {L"C:\\app.exe", L"C:\\", true, L"C:\\"},
        {L"C:\\", L"C:\\", true, L"C:\\"},
        {L"C:\\\\\\a", L"C:\\\\\\", true, L"C:\\\\\\"},
        {L"C:\\a\\b\\", L"C:\\", true, L"C:\\a\\b"},
        {L"C:\\a\\\\b", L"C:\\", true, L"C:\\a"},
        {L"C:dir", L"C:", false, L"C:"},
        {L"C:", L"C:", false, L"C:"},
        {L"dir\\file", L"", false, L"dir"},
        {L"file", L"", false, L""},
        {L"\\dir", L"\\", false, L"\\"},
        {L"\\\\server\\share\\x", L"\\\\server\\", true, L"\\\\server\\share"},
        {L"\\\\server\\share", L"\\\\server\\", true, L"\\\\server\\"},
        {L"//server/share/x", L"//server/", true, L"//server/share"},
        {L"\\\\server", L"\\\\server", true, L"\\\\server"},
        {L"\\\\?\\C:\\x", L"\\\\?\\", true, L"\\\\?\\C:"},
        {L"\\\\.\\C:\\x", L"\\\\.\\", true, L"\\\\.\\C:"},
        {L"\\??\\C:\\x", L"\\??\\", true, L"\\??\\C:"},
        {L"1:\\x", L"", false, L"1:"},
        {L"", L"", false, L""},
    };
    for (const auto& c : cases) {
        const path p(c.input);
        EXPECT_EQ(text(p.root_path()), c.root_path) << "root_path of " << p.string();
        EXPECT_EQ(p.is_absolute(), c.absolute) << "is_absolute of " << p.string();
        // The parent of "C:\a\\b" is "C:\a": the whole run of separators before the last name is
        // dropped, and a trailing separator is dropped likewise.
        EXPECT_EQ(text(p.parent_path()), c.parent) << "parent_path of " << p.string();
    }
}

TEST(PathGrammar, MakePreferred_ReplacesSlashesInPlace) {
    path p("a/b\\c/d");
    path& result = p.make_preferred();
    EXPECT_EQ(&result, &p);
    EXPECT_EQ(text(p), L"a\\b\\c\\d");
}

// A right side with its own drive or UNC root replaces the left, and a root folder alone keeps
// only the left's drive. A drive-relative right appends on the same drive and replaces on another.
// An empty right adds a separator, and a trailing '/' on the left is kept, not doubled.
TEST(PathGrammar, Append_Table) {
    const struct {
        const wchar_t* left;
        const wchar_t* right;
        const wchar_t* expected;
    } cases[] = {
        {L"C:\\a", L"b", L"C:\\a\\b"},
        {L"C:\\a\\", L"b", L"C:\\a\\b"},
        {L"C:\\a/", L"b", L"C:\\a/b"},
        {L"C:\\a", L"D:\\b", L"D:\\b"},
        {L"C:\\a", L"\\b", L"C:\\b"},
        {L"C:\\a", L"\\\\srv\\x", L"\\\\srv\\x"},
        {L"C:", L"b", L"C:b"},
        {L"C:a", L"C:b", L"C:a\\b"},
        {L"C:a", L"D:b", L"D:b"},
        {L"", L"b", L"b"},
        {L"\\\\server", L"share", L"\\\\server\\share"},
        {L"C:\\a", L"", L"C:\\a\\"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(path(c.left) / path(c.right)), c.expected)
            << path(c.left).string() << " / " << path(c.right).string();
    }
}

// The kind and number of separators do not count, but letter case does, and so does a trailing
// separator. In a UNC root name the separators are compared as written.
TEST(PathGrammar, Inequality_Table) {
    const struct {
        const wchar_t* left;
        const wchar_t* right;
        bool different;
    } cases[] = {
        {L"C:\\a\\\\b", L"C:/a/b", false},
        {L"C:\\a", L"C:\\\\\\a", false},
        {L"C:\\", L"C:/", false},
        {L"C:\\a", L"c:\\a", true},
        {L"C:\\a", L"C:\\A", true},
        {L"C:\\a", L"C:a", true},
        {L"a\\b\\", L"a\\b", true},
        {L"\\\\server\\x", L"//server\\x", true},
        {L"", L"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(path(c.left) != path(c.right), c.different)
            << path(c.left).string() << " != " << path(c.right).string();
    }
}

// Empty means no relative path exists: different roots, one side absolute and the other not, or a
// base whose ".." steps climb above its start. A ".." inside the base cancels one of its names, so
// "b\..\c" counts as a single level.
TEST(PathGrammar, LexicallyRelative_Table) {
    const struct {
        const wchar_t* target;
        const wchar_t* base;
        const wchar_t* expected;
    } cases[] = {
        {L"C:\\a\\b\\c", L"C:\\a", L"b\\c"},
        {L"C:\\a", L"C:\\a\\b\\c", L"..\\.."},
        {L"C:\\a\\b", L"C:/a/b", L"."},
        {L"C:\\a\\x", L"C:\\a\\b\\..\\c", L"..\\x"},
        {L"a\\b\\", L"a", L"b\\"},
        {L"a", L"a\\..\\..", L""},
        {L"C:\\a", L"D:\\a", L""},
        {L"a\\b", L"C:\\a", L""},
        {L"\\\\server\\share\\dump.dmp", L"\\\\server\\share", L"dump.dmp"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(path(c.target).lexically_relative(path(c.base))), c.expected)
            << path(c.target).string() << " relative to " << path(c.base).string();
    }
}

TEST(PathConstruction, EmptyAndInvalidText_GiveEmptyPathWithoutThrowing) {
    // Empty text, a null pointer and bytes that are not valid UTF-8 all give an empty path without
    // throwing. One bad byte at the end of an otherwise good path empties the whole path.
    EXPECT_TRUE(path(std::string()).empty());
    EXPECT_EQ(path(std::string()).string(), "");
    EXPECT_TRUE(path(static_cast<const char*>(nullptr)).empty());
    EXPECT_TRUE(path(static_cast<const char*>(nullptr), false, 0).empty());
    path invalid;
    EXPECT_NO_THROW(invalid = path("\xFF"));
    EXPECT_TRUE(invalid.empty());
    EXPECT_NO_THROW(invalid = path(std::string("C:\\a\xFF", 5)));
    EXPECT_TRUE(invalid.empty());
}

TEST(PathConstruction, ExplicitEncoding_UsesTheCodePageOrUtf8) {
    // UTF-8 flag set: the code page is ignored.
    EXPECT_EQ(text(path("caf\xC3\xA9", true, 1252)), L"caf\u00e9");
    EXPECT_EQ(text(path(std::string("caf\xE9"), false, 1252)), L"caf\u00e9");
    EXPECT_EQ(text(path(std::string("\x82"), false, 437)), L"\u00e9");
    // Page 0 reads in the code page of the file functions.
    const UINT file_page = AreFileApisANSI() ? CP_ACP : CP_OEMCP;
    wchar_t expected[4] = {};
    MultiByteToWideChar(file_page, 0, "\xE9", 1, expected, 4);
    EXPECT_EQ(text(path("\xE9", false, 0)), std::wstring(expected));
}

TEST(PathConstruction, CopiesAreDeep) {
    const path original("a/b");
    // make_preferred on the copy must leave the original's separators alone, and self-assignment
    // must keep the text.
    path copy(original);
    copy.make_preferred();
    EXPECT_EQ(text(original), L"a/b");
    path assigned;
    assigned = original;
    assigned = assigned;
    EXPECT_EQ(text(assigned), L"a/b");
}

// Writes a lone low half 0xDC00 when there is room and reports one character in any case.
int lone_surrogate_mb2wc(unsigned, unsigned long, const char*, int, wchar_t* out, int capacity) {
    if (out != nullptr && capacity >= 1) {
        out[0] = 0xDC00;
    }
    return 1;
}

TEST(PathConstruction, ConversionYieldingLoneSurrogate_ThrowsButStringNeverThrows) {
    {
        vesk::util::code_page::platform_calls fake = vesk::util::code_page::real_platform_calls();
        fake.multi_byte_to_wide_char = &lone_surrogate_mb2wc;
        vesk::util::code_page::scoped_platform_calls scope(fake);
        // Both the default constructor and the code-page constructor throw once the conversion
        // yields the lone half.
        EXPECT_THROW(path("x"), vesk::filesystem::filesystem_error);
        EXPECT_THROW(path(std::string("x"), false, 1252), vesk::filesystem::filesystem_error);
    }
    const wchar_t lone[] = {L'a', 0xD800, 0};
    std::string result = "unchanged";
    // The reverse direction does not throw: a path holding a lone high half gives an empty
    // string().
    EXPECT_NO_THROW(result = path(lone).string());
    EXPECT_EQ(result, "");
}

}  // namespace
