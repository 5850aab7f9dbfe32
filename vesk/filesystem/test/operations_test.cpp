/*
 * Tests the free functions in operations: the existence and type checks, file_size, remove,
 * create_directories, last_write_time, weakly_canonical and temp_directory_path. Where an
 * error_code form exists, it is checked to report through ec. The throwing form is checked to
 * throw a filesystem_error whose message starts with the operation name and which carries the
 * path. A missing target counts as an answer, false, rather than an error for exists and remove.
 * scoped_environment lets the temp folder tests redirect TMP for one test.
 */
#include <vesk/filesystem/filesystem_error.h>
#include <vesk/filesystem/operations.h>

#include <cstdlib>
#include <string>
#include <system_error>

#include <gtest/gtest.h>
#include <windows.h>

#include <nollard/testing/win_test_support.h>

namespace {

namespace fs = vesk::filesystem;
using fs::path;
using nollard::testing::temp_folder;
using nollard::testing::write_bytes;

std::wstring text(const path& p) {
    return p.native().native();
}

// Sets an environment variable of this process for one test.
class scoped_environment {
public:
    // Saves the old value, if there is one, then sets the new one; the destructor puts the old
    // value back or deletes the variable.
    scoped_environment(const wchar_t* name, const std::wstring& value) : name_(name) {
        wchar_t buffer[32768];
        const DWORD length = GetEnvironmentVariableW(name, buffer, 32768);
        // GetEnvironmentVariableW returns 0 for an absent variable and the size needed, NUL
        // included, when the buffer is too small. So only a nonzero length below 32768 is a value
        // that fit.
        had_value_ = length != 0 && length < 32768;
        if (had_value_) {
            old_value_.assign(buffer, length);
        }
        SetEnvironmentVariableW(name, value.c_str());
    }
    scoped_environment(const scoped_environment&) = delete;
    scoped_environment& operator=(const scoped_environment&) = delete;
    ~scoped_environment() {
        // A null value deletes the variable, so one that did not exist before is removed again.
        SetEnvironmentVariableW(name_, had_value_ ? old_value_.c_str() : nullptr);
    }

private:
    // Only the pointer is kept, so the name must outlive the object, as the literals passed here
    // do.
    const wchar_t* name_;
    bool had_value_ = false;
    std::wstring old_value_;
};

TEST(FilesystemOperations, MissingTarget_IsAnAnswerNotAFailure) {
    const temp_folder folder;
    // The second path also lacks its parent folders, which the platform reports with a different
    // error; both must read as missing.
    for (const std::wstring& missing : {folder / L"missing.txt", folder / L"no\\such\\file"}) {
        const path p(missing);
        // Preset to io_error so the check shows that exists clears ec instead of leaving it alone.
        std::error_code ec = std::make_error_code(std::errc::io_error);
        EXPECT_FALSE(fs::exists(p, ec));
        EXPECT_FALSE(ec) << ec.message();
        EXPECT_FALSE(fs::exists(p));
        EXPECT_FALSE(fs::is_directory(p));
        EXPECT_FALSE(fs::is_regular_file(p));

        ec = std::make_error_code(std::errc::io_error);
        EXPECT_FALSE(fs::remove(p, ec));
        EXPECT_FALSE(ec) << ec.message();
        EXPECT_FALSE(fs::remove(p));

        // UINT64_MAX signals failure. ec keeps the platform's own code in the system category,
        // which still compares equal to the portable condition.
        EXPECT_EQ(fs::file_size(p, ec), UINT64_MAX);
        EXPECT_EQ(ec, std::errc::no_such_file_or_directory) << ec.message();
        EXPECT_EQ(ec.category(), std::system_category());
    }
}

TEST(FilesystemOperations, CreateDirectories_CreatesEveryLevelOnce) {
    const temp_folder folder;
    // Mixed separators; three levels are created below the temp folder.
    const path nested(folder / L"a\\b/c");
    EXPECT_TRUE(fs::create_directories(nested));
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_FALSE(fs::create_directories(nested)) << "an existing folder is not created again";
    std::error_code ec;
    // A trailing separator names the same folder, so nothing is created and ec stays clear.
    EXPECT_FALSE(fs::create_directories(path(folder / L"a\\b\\c\\"), ec));
    EXPECT_FALSE(ec) << ec.message();
    // Here only d is new under the existing a, and the call still reports a creation.
    EXPECT_TRUE(fs::create_directories(path(folder / L"a\\d"), ec));
}

TEST(FilesystemOperations, CreateDirectoriesOfEmptyPath_FailsWithPathNotFound) {
    std::error_code ec;
    EXPECT_FALSE(fs::create_directories(path(), ec));
    // The raw Win32 value, not an errno, yet it matches errc::no_such_file_or_directory below.
    EXPECT_EQ(ec.value(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(ec.category(), std::system_category());
    EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
}

TEST(FilesystemOperations, CreateDirectoriesThroughAFile_ThrowsWithOperationAndPath) {
    const temp_folder folder;
    write_bytes(folder / L"file", "x");
    // Both a file at the target itself and a file standing where a parent folder should be must
    // fail.
    for (const std::wstring& target : {folder / L"file", folder / L"file\\sub"}) {
        const path p(target);
        try {
            fs::create_directories(p);
            ADD_FAILURE() << "no exception for " << p.string();
        } catch (const fs::filesystem_error& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.rfind("create_directories: ", 0), 0u) << what;
            EXPECT_NE(what.find("\"" + p.string() + "\""), std::string::npos) << what;
            EXPECT_EQ(text(e.path1()), target);
            EXPECT_TRUE(e.path2().empty());
            EXPECT_TRUE(e.code()) << "a failure carries its code";
        }
    }
}

TEST(FilesystemOperations, FileAndFolder_AreToldApart) {
    const temp_folder folder;
    // The literal is split so the digits after \0 are not read as part of one octal escape; the
    // explicit length 5 keeps the NUL in the string.
    write_bytes(folder / L"five.bin", std::string("12\0"
                                                  "45",
                                                  5));
    const path file(folder / L"five.bin");
    const path dir(folder.wide());
    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_FALSE(fs::is_directory(file));
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_FALSE(fs::is_regular_file(dir));
    std::error_code ec;
    EXPECT_EQ(fs::file_size(file, ec), 5u);
    EXPECT_FALSE(ec);
    EXPECT_EQ(fs::file_size(dir, ec), UINT64_MAX);
    EXPECT_TRUE(ec) << "a folder has no file size";
}

TEST(FilesystemOperations, Remove_FileAndEmptyFolderButNotAFullFolder) {
    const temp_folder folder;
    write_bytes(folder / L"f.txt", "x");
    CreateDirectoryW((folder / L"empty").c_str(), nullptr);
    CreateDirectoryW((folder / L"full").c_str(), nullptr);
    write_bytes(folder / L"full\\g.txt", "y");

    EXPECT_TRUE(fs::remove(path(folder / L"f.txt")));
    EXPECT_FALSE(fs::exists(path(folder / L"f.txt")));
    EXPECT_TRUE(fs::remove(path(folder / L"empty")));

    const path full(folder / L"full");
    std::error_code ec;
    EXPECT_FALSE(fs::remove(full, ec));
    // A folder with content is not removed, and the reason comes back as directory_not_empty.
    EXPECT_EQ(ec, std::errc::directory_not_empty) << ec.message();
    try {
        fs::remove(full);
        ADD_FAILURE() << "no exception";
    } catch (const fs::filesystem_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("remove: ", 0), 0u) << e.what();
        EXPECT_EQ(e.code(), std::errc::directory_not_empty);
        EXPECT_EQ(text(e.path1()), text(full));
    }
}

TEST(FilesystemOperations, LastWriteTime_IsTheFileTimeInTicksSince1970) {
    const temp_folder folder;
    const std::wstring file = folder / L"stamped.txt";
    write_bytes(file, "x");
    // 2021-01-01 00:00:00.5 UTC as a FILETIME.
    constexpr std::int64_t seconds_since_1970 = 1609459200;
    // The first constant is the count of 100 ns ticks between the FILETIME epoch and the Unix
    // epoch. 10000000 ticks make one second and 5000000 the extra half second.
    const std::uint64_t file_time =
        116444736000000000ULL + seconds_since_1970 * 10000000ULL + 5000000;
    const HANDLE handle =
        CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    // FILETIME takes its low 32 bits first, then the high ones.
    FILETIME stamp{static_cast<DWORD>(file_time), static_cast<DWORD>(file_time >> 32)};
    // Only the last write time is set; creation and access times are passed as null and stay as
    // they are.
    ASSERT_TRUE(SetFileTime(handle, nullptr, nullptr, &stamp));
    CloseHandle(handle);

    const std::int64_t ticks = fs::last_write_time(path(file)).time_since_epoch().count();
    // Integer division drops the half second, leaving whole seconds since the Unix epoch.
    EXPECT_EQ(ticks / 10000000, seconds_since_1970);
    // Whole milliseconds relative to now, so within a millisecond (plus the
    // time between the two clock readings) of the file time.
    EXPECT_GE(ticks, seconds_since_1970 * 10000000 + 5000000);
    // 10000 ticks are one millisecond, and 10000000 add one second of room for the gap between
    // clock readings.
    EXPECT_LT(ticks, seconds_since_1970 * 10000000 + 5000000 + 10000 + 10000000);
}

TEST(FilesystemOperations, LastWriteTimeOfMissingFile_Throws) {
    const temp_folder folder;
    try {
        fs::last_write_time(path(folder / L"missing"));
        ADD_FAILURE() << "no exception";
    } catch (const fs::filesystem_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("last_write_time: ", 0), 0u) << e.what();
        EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
    }
}

TEST(FilesystemOperations, WeaklyCanonical_ResolvesTheExistingPartAndNormalisesTheRest) {
    const temp_folder folder;
    CreateDirectoryW((folder / L"sub").c_str(), nullptr);
    write_bytes(folder / L"sub\\file.txt", "x");
    // The base is made canonical too, so the expected paths match whatever form the platform gives
    // the temp folder.
    const path base = fs::weakly_canonical(path(folder.wide()));
    EXPECT_TRUE(base.is_absolute()) << base.string();
    EXPECT_TRUE(fs::is_directory(base));

    EXPECT_EQ(text(fs::weakly_canonical(path(folder / L"sub\\..\\sub/file.txt"))),
              text(base / path(L"sub\\file.txt")));
    // Only sub exists on disk. missing, "..", "." and the later names are settled from the text
    // alone, giving sub\x\y.
    EXPECT_EQ(text(fs::weakly_canonical(path(folder / L"sub\\missing\\..\\x\\.\\y"))),
              text(base / path(L"sub\\x\\y")));
}

TEST(FilesystemOperations, TempDirectoryPath_ExistingFolderComesBackCanonical) {
    const path temp = fs::temp_directory_path();
    EXPECT_TRUE(temp.is_absolute()) << temp.string();
    EXPECT_TRUE(fs::is_directory(temp)) << temp.string();
    // Equal here means the returned path was already in canonical form.
    EXPECT_FALSE(temp != fs::weakly_canonical(temp)) << temp.string();
}

TEST(FilesystemOperations, TempDirectoryPath_MissingFolderIsCreatedAndReturnedAsNamed) {
    const temp_folder folder;
    const std::wstring missing = folder / L"made\\by\\test";
    // TMP points at three levels that do not exist yet.
    const scoped_environment tmp(L"TMP", missing);
    const path temp = fs::temp_directory_path();
    // The result ends in a backslash and is not canonicalised.
    EXPECT_EQ(text(temp), missing + L"\\") << "as the platform names it, not made canonical";
    EXPECT_TRUE(fs::is_directory(temp));
}

TEST(FilesystemOperations, TempDirectoryPath_FileInThePlace_ThrowsWithCodeZero) {
    const temp_folder folder;
    const std::wstring file = folder / L"not-a-folder";
    write_bytes(file, "x");
    // TMP names a file, so no folder can be made in its place.
    const scoped_environment tmp(L"TMP", file);
    try {
        fs::temp_directory_path();
        ADD_FAILURE() << "no exception";
    } catch (const fs::filesystem_error& e) {
        EXPECT_STREQ(e.what(), "Unable to resolve or create temp directory");
        // The error carries code zero, and path1 is the name with a trailing backslash.
        EXPECT_FALSE(e.code()) << e.code().message();
        EXPECT_EQ(text(e.path1()), file + L"\\");
    }
}

}  // namespace
