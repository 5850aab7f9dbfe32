/*
 * Tests the wide/UTF-8 conversions and the known-folder path lookup. The conversions must
 * round-trip, and any invalid input must give an empty string. The lookup tests install a fake
 * shell function for their scope through scoped_known_folder_lookup. They then expect either that
 * function's path with backslashes, or an empty string and one warning when it fails.
 */
#include <vesk/util/platform_win.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <knownfolders.h>
#include <objbase.h>

#include <nollard/testing/log_capture.h>

namespace {

using vesk::util::platform::get_known_folder_path;
using vesk::util::platform::scoped_known_folder_lookup;

TEST(Utf8Helpers, Table) {
    const std::string utf8 = "d\xC3\xA9j\xC3\xA0 \xE2\x82\xAC \xF0\x9F\x98\x80";
    const std::wstring wide = L"d\u00e9j\u00e0 \u20ac \U0001F600";
    EXPECT_EQ(vesk::util::platform::wide_to_utf8(wide), utf8);
    EXPECT_EQ(vesk::util::platform::utf8_to_wide(utf8), wide);
    EXPECT_EQ(vesk::util::platform::wide_to_utf8(L""), "");
    // A high surrogate with no low one after it cannot be encoded, so the whole conversion is
    // expected to give an empty string rather than a partial one.
    const wchar_t lone[] = {L'a', 0xD800, L'b', 0};
    EXPECT_EQ(vesk::util::platform::wide_to_utf8(lone), "") << "unpaired surrogate";
    EXPECT_EQ(vesk::util::platform::utf8_to_wide("a\xC3"), L"") << "malformed UTF-8";
    EXPECT_EQ(vesk::util::platform::utf8_to_wide("\xFF"), L"");
}

TEST(KnownFolder, ProgramFilesAndProgramData_UnderWine) {
    EXPECT_EQ(get_known_folder_path(FOLDERID_ProgramFiles, nullptr), "C:\\Program Files");
    EXPECT_EQ(get_known_folder_path(FOLDERID_ProgramData, nullptr), "C:\\ProgramData");
}

// Copies text, terminator included, into CoTaskMemAlloc memory so the code under test can release
// it as it would a buffer returned by the shell.
PWSTR shell_copy(const wchar_t* text) {
    const std::size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
    auto* copy = static_cast<PWSTR>(CoTaskMemAlloc(bytes));
    std::memcpy(copy, text, bytes);
    return copy;
}

HRESULT slashed_folder(const GUID&, DWORD, HANDLE, PWSTR* path) {
    *path = shell_copy(L"C:/Fake/Folder");
    return S_OK;
}

HRESULT failing_folder(const GUID&, DWORD, HANDLE, PWSTR* path) {
    // The shell may hand back a buffer even when it fails; the caller frees it.
    *path = shell_copy(L"");
    return E_FAIL;
}

TEST(KnownFolder, ForwardSlashes_ComeBackAsBackslashes) {
    const scoped_known_folder_lookup fake(&slashed_folder);
    EXPECT_EQ(get_known_folder_path(FOLDERID_ProgramData, nullptr), "C:\\Fake\\Folder");
}

TEST(KnownFolder, FailedLookup_GivesEmptyAndAWarning) {
    const scoped_known_folder_lookup fake(&failing_folder);
    nollard::testing::log_capture log;
    EXPECT_EQ(get_known_folder_path(FOLDERID_ProgramData, nullptr), "");
    // The E_FAIL returned by failing_folder shows up as its hex value in the warning.
    EXPECT_EQ(log.text(),
              "warning|vesk::util::platform::get_known_folder_path|SHGetKnownFolderPath failed "
              "(hr=0x80004005)\n\n");
}

}  // namespace
