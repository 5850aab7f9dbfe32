/*
 * Tests directory_iterator against temporary folders built with the test support helpers: an empty
 * folder, a flat listing with full paths, shared state between copies, and the errors for a
 * missing folder or an empty path. A default-constructed iterator serves as the end in every test,
 * and only operator!= is used to compare.
 */
#include <vesk/filesystem/directory_iterator.h>
#include <vesk/filesystem/filesystem_error.h>

#include <set>
#include <string>

#include <gtest/gtest.h>
#include <windows.h>

#include <nollard/testing/win_test_support.h>

namespace {

namespace fs = vesk::filesystem;
using fs::directory_iterator;
using fs::path;
using nollard::testing::temp_folder;
using nollard::testing::write_bytes;

TEST(DirectoryIterator, EmptyFolder_BeginIsEnd) {
    const temp_folder folder;
    const directory_iterator it{path(folder.wide())};
    // begin and end are free functions taking the iterator; for an empty folder they already meet.
    EXPECT_FALSE(begin(it) != end(it));
    EXPECT_FALSE(it != directory_iterator());
}

TEST(DirectoryIterator, Folder_YieldsEveryEntryWithItsFullPathOnce) {
    const temp_folder folder;
    write_bytes(folder / L"a.txt", "a");
    write_bytes(folder / L"\u00e9t\u00e9.txt", "b");
    CreateDirectoryW((folder / L"sub").c_str(), nullptr);
    write_bytes(folder / L"sub\\inner.txt", "c");

    std::multiset<std::wstring> seen;
    for (const fs::directory_entry& entry : directory_iterator(path(folder.wide()))) {
        seen.insert(entry.path().native().native());
    }
    // inner.txt is not expected, so the listing does not descend into sub, and "." and ".." never
    // appear. The multiset would also catch an entry reported twice.
    const std::multiset<std::wstring> expected = {folder / L"a.txt", folder / L"\u00e9t\u00e9.txt",
                                                  folder / L"sub"};
    EXPECT_EQ(seen, expected);
}

TEST(DirectoryIterator, Copies_ShareOneEnumeration) {
    const temp_folder folder;
    write_bytes(folder / L"1", "");
    write_bytes(folder / L"2", "");
    directory_iterator first{path(folder.wide())};
    // The copy refers to the same enumeration as first, so a single ++ on either one moves both.
    directory_iterator copy = first;
    const std::wstring before = (*first).path().native().native();
    ++copy;
    EXPECT_NE((*first).path().native().native(), before) << "advancing the copy advanced both";
    EXPECT_EQ((*first).path().native().native(), (*copy).path().native().native());
    ++copy;
    // With two files, the second ++ reaches the end.
    EXPECT_FALSE(copy != directory_iterator()) << "two entries, then the end";
}

TEST(DirectoryIterator, MissingFolderOrEmptyPath_ThrowsWithOperationAndPath) {
    const temp_folder folder;
    // An empty path must not fall back on the current folder, whose files a
    // clean-up walking the iterator would delete.
    const temp_folder current;
    write_bytes(current / L"bystander.txt", "x");
    wchar_t previous[MAX_PATH + 1] = {};
    GetCurrentDirectoryW(MAX_PATH + 1, previous);
    // The current folder is switched to one holding a file, so an empty path read as the current
    // folder would show up as bystander.txt in the failure message.
    ASSERT_TRUE(SetCurrentDirectoryW(current.wide().c_str()));
    for (const path& missing : {path(folder / L"missing"), path(std::string())}) {
        SCOPED_TRACE(missing.string());
        try {
            directory_iterator it(missing);
            ADD_FAILURE() << "no exception; first entry "
                          << (it != directory_iterator() ? (*it).path().string() : "none");
        } catch (const fs::filesystem_error& e) {
            // rfind from position 0 returns 0 only when the message starts with the prefix.
            EXPECT_EQ(std::string(e.what()).rfind("directory_iterator::directory_iterator: ", 0),
                      0u)
                << e.what();
            // Compared through its error condition, so the check holds whatever category the code
            // carries, for the empty path as well.
            EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory) << e.code().message();
            EXPECT_FALSE(e.path1() != missing);
        }
    }
    SetCurrentDirectoryW(previous);
}

}  // namespace
