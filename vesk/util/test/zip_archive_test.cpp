/*
 * Tests write_zip_archive, which packs listed files into a zip under names relative to a base
 * folder, returns the files it packed and logs a warning for each one it leaves out. Archives are
 * read back with walk_zip and checked member by member. The placement tests swap the write, flush
 * and move calls through scoped_archive_file_calls. Some record that the temporary archive is
 * flushed in full before it is moved over the target. Others make a write stop halfway or a flush
 * fail, then check that the earlier archive is intact and no temporary file remains.
 */
#include <vesk/util/zip_archive.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include <vesk/filesystem/file_contents.h>
#include <vesk/filesystem/operations.h>
#include <vesk/filesystem/path.h>

#include <nollard/testing/log_capture.h>
#include <nollard/testing/win_test_support.h>

#include "zip_test_data.h"
#include "zip_walk.h"

namespace {

namespace fs = vesk::filesystem;
using nollard::testing::log_capture;
using nollard::testing::names_in;
using nollard::testing::temp_folder;
using nollard::testing::write_bytes;
using vesk::util::platform::write_zip_archive;
using vesk::util::platform::zip_archive_result;
using vesk::util::testing::walk_zip;
using vesk::util::testing::walked_archive;

// write_zip_archive takes the target and the base in this narrow form.
std::string utf8(const std::wstring& wide) {
    return fs::path(wide).string();
}

// As strings, EXPECT_EQ can compare and print the lists.
std::vector<std::string> texts(const std::vector<fs::path>& paths) {
    std::vector<std::string> result;
    for (const fs::path& p : paths) {
        result.push_back(p.string());
    }
    return result;
}

// An unreadable archive comes back with one problem and no members, so the caller's assertion on
// problems fails with a message.
walked_archive read_archive(const std::wstring& file) {
    const auto bytes = fs::read_file_contents(fs::path(file));
    if (!bytes) {
        walked_archive missing;
        missing.problems.push_back("archive cannot be read");
        return missing;
    }
    return walk_zip(*bytes);
}

// One problem per line, for an assertion's message.
std::string problems(const walked_archive& archive) {
    std::string text;
    for (const auto& problem : archive.problems) {
        text += problem + "\n";
    }
    return text;
}

bool exists(const std::wstring& file) {
    return GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST(WriteZipArchive, FilesUnderBase_PackedInListOrderWithRelativeNames) {
    const temp_folder temp;
    const std::wstring dir = temp.wide();
    const std::string dump = vesk::util::testing::random_bytes(100 * 1024, 7);
    const std::string log = vesk::util::testing::text_bytes(50 * 1024, 8);
    write_bytes(dir + L"\\dump.dmp", dump);
    write_bytes(dir + L"\\meta.txt", "meta");
    CreateDirectoryW((dir + L"\\sub").c_str(), nullptr);
    write_bytes(dir + L"\\sub\\inner.log", log);
    // A stale archive of an earlier call is replaced.
    write_bytes(dir + L"\\out.zip", "not an archive");

    const std::vector<fs::path> files = {
        fs::path(dir + L"\\dump.dmp"),       fs::path(dir + L"\\missing.txt"),
        fs::path(dir + L"\\meta.txt"),       fs::path(dir + L"\\sub"),
        fs::path(dir + L"\\sub\\inner.log"),
    };
    const zip_archive_result result = write_zip_archive(files, utf8(dir + L"\\out.zip"), utf8(dir));

    EXPECT_TRUE(result.written);
    // The missing file and the folder sub are absent from the list, and the three files keep their
    // list order.
    EXPECT_EQ(texts(result.packed), texts({files[0], files[2], files[4]}));
    const walked_archive archive = read_archive(dir + L"\\out.zip");
    ASSERT_TRUE(archive.problems.empty()) << problems(archive);
    ASSERT_EQ(archive.members.size(), 3u);
    EXPECT_EQ(archive.members[0].name, "dump.dmp");
    // Compared with == so that a mismatch does not print 100 KiB of random bytes.
    EXPECT_TRUE(archive.members[0].content == dump);
    EXPECT_EQ(archive.members[1].name, "meta.txt");
    EXPECT_EQ(archive.members[1].content, "meta");
    // The member name takes forward slashes even though the path was given with backslashes.
    EXPECT_EQ(archive.members[2].name, "sub/inner.log");
    EXPECT_TRUE(archive.members[2].content == log);
}

// With an empty base, the member name is the whole path with its backslashes turned to forward
// slashes.
TEST(WriteZipArchive, EmptyBase_MemberNamedByItsWholePath) {
    const temp_folder temp;
    const std::wstring file = temp.wide() + L"\\whole.txt";
    write_bytes(file, "whole");
    const zip_archive_result result =
        write_zip_archive({fs::path(file)}, utf8(temp.wide() + L"\\out.zip"), "");
    EXPECT_TRUE(result.written);
    const walked_archive archive = read_archive(temp.wide() + L"\\out.zip");
    ASSERT_TRUE(archive.problems.empty()) << problems(archive);
    ASSERT_EQ(archive.members.size(), 1u);
    std::string expected = utf8(file);
    // A file at C:\t\whole.txt is expected as C:/t/whole.txt; the last check makes sure the
    // expected name itself holds no backslash.
    for (char& c : expected) {
        c = c == '\\' ? '/' : c;
    }
    EXPECT_EQ(archive.members[0].name, expected);
    EXPECT_EQ(expected.find('\\'), std::string::npos);
}

// Files the archive cannot take are left out, logged, and not reported as
// packed, so that the caller keeps them.
TEST(WriteZipArchive, FilesThatCannotBePacked_LeftOutLoggedNotReported) {
    const temp_folder temp;
    const std::wstring dir = temp.wide();
    write_bytes(dir + L"\\kept.txt", "kept");
    write_bytes(dir + L"\\locked.txt", "locked");
    // Opened without sharing: nobody else can read it while this is open.
    const HANDLE lock = CreateFileW((dir + L"\\locked.txt").c_str(), GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    // 2 GiB without writing them: the file is extended, not filled.
    const HANDLE big = CreateFileW((dir + L"\\big.dmp").c_str(), GENERIC_WRITE, 0, nullptr,
                                   CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(big, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size{};
    // 2 GiB is 2147483648 bytes; the expected log line below reports this file as unreadable.
    size.QuadPart = 2LL * 1024 * 1024 * 1024;
    ASSERT_TRUE(SetFilePointerEx(big, size, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(big));
    CloseHandle(big);
    // A file on another root than the base has no relative name.
    const std::wstring elsewhere =
        std::wstring(L"Z:\\tmp\\nollard-zip-") + std::to_wstring(GetCurrentProcessId()) + L".txt";
    write_bytes(elsewhere, "elsewhere");

    log_capture captured;
    const std::vector<fs::path> files = {
        fs::path(dir + L"\\locked.txt"), fs::path(dir + L"\\big.dmp"),  fs::path(elsewhere),
        fs::path(dir + L"\\kept.txt"),   fs::path(dir + L"\\kept.txt"),
    };
    const zip_archive_result result = write_zip_archive(files, utf8(dir + L"\\out.zip"), utf8(dir));
    // The lock is held through the call, so the writer's open of locked.txt meets the sharing
    // refusal.
    CloseHandle(lock);
    DeleteFileW(elsewhere.c_str());

    EXPECT_TRUE(result.written);
    EXPECT_EQ(texts(result.packed), texts({files[3]}));
    const walked_archive archive = read_archive(dir + L"\\out.zip");
    ASSERT_TRUE(archive.problems.empty()) << problems(archive);
    ASSERT_EQ(archive.members.size(), 1u);
    EXPECT_EQ(archive.members[0].name, "kept.txt");

    const std::string text = captured.text();
    const std::string where = "warning|vesk::util::platform::write_zip_archive|";
    // The first two lines stop at the colon because the system's error text follows; the
    // duplicate's line quotes the writer's own message in full.
    for (const std::string& expected : {
             where + "cannot read " + files[0].string() + ", left out of the archive: ",
             where + "cannot read " + files[1].string() + ", left out of the archive: ",
             where + files[2].string() + " is not under " + utf8(dir) +
                 ", left out of the archive\n",
             where + files[4].string() +
                 " left out of the archive: ZipWriter: cannot add the same file twice!\n",
         }) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nin:\n" << text;
    }
}

// A plain file named blocker stands where the archive's folder would be, so the archive cannot be
// created at all.
TEST(WriteZipArchive, ArchiveCannotBeWritten_NothingReportedPackedAndNoFileLeft) {
    const temp_folder temp;
    const std::wstring dir = temp.wide();
    write_bytes(dir + L"\\a.txt", "a");
    // A file where the archive's folder would have to be.
    write_bytes(dir + L"\\blocker", "file");
    const std::string target = utf8(dir + L"\\blocker\\out.zip");

    log_capture captured;
    const zip_archive_result result =
        write_zip_archive({fs::path(dir + L"\\a.txt")}, target, utf8(dir));
    EXPECT_FALSE(result.written);
    EXPECT_TRUE(result.packed.empty());
    EXPECT_FALSE(exists(dir + L"\\blocker\\out.zip"));
    EXPECT_NE(captured.text().find("warning|vesk::util::platform::write_zip_archive|archive " +
                                   target + " not written\n"),
              std::string::npos)
        << captured.text();
}

// Writes only the first half and reports failure, like a disk that fills during the write.
bool write_half_then_fail(const fs::path& file, const std::string& bytes) {
    fs::write_file_contents(file, bytes.substr(0, bytes.size() / 2));
    return false;
}

// The real calls, with a write that stops halfway.
vesk::util::platform::archive_file_calls full_disk_calls() {
    // Starts from the real calls so that flush and move still work; only the write is replaced.
    vesk::util::platform::archive_file_calls calls =
        vesk::util::platform::platform_archive_file_calls();
    calls.write = &write_half_then_fail;
    return calls;
}

// The calls that put the archive in place, as the test saw them: the file's
// name (and size, for a flush), in call order.
std::vector<std::string> g_placement;
// While not ERROR_SUCCESS, recording_flush records the call but fails with this error instead of
// flushing.
DWORD g_flush_error = ERROR_SUCCESS;

// find_last_of returns npos when there is no backslash, and npos + 1 wraps to 0, so the whole name
// is kept.
std::string leaf(const std::wstring& file) {
    return utf8(file.substr(file.find_last_of(L'\\') + 1));
}

BOOL WINAPI recording_flush(HANDLE file) {
    wchar_t name[MAX_PATH * 2] = {};
    // The flush receives only a handle, so the file's name is read from it; the size taken here
    // shows how much of the archive the flush covers.
    const DWORD length = GetFinalPathNameByHandleW(file, name, MAX_PATH * 2, FILE_NAME_NORMALIZED);
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    g_placement.push_back("flush " + leaf(std::wstring(name, length)) + " of " +
                          std::to_string(size.QuadPart) + " bytes");
    if (g_flush_error != ERROR_SUCCESS) {
        SetLastError(g_flush_error);
        return FALSE;
    }
    return FlushFileBuffers(file);
}

BOOL WINAPI recording_move(LPCWSTR existing, LPCWSTR replacement, DWORD flags) {
    g_placement.push_back("move " + leaf(existing) + " to " + leaf(replacement));
    return MoveFileExW(existing, replacement, flags);
}

// A rename can reach the disk before the renamed file's data: the archive
// is flushed in full before it takes the earlier one's place.
TEST(WriteZipArchive, Written_FlushedInFullBeforeMovedInPlace) {
    const temp_folder temp;
    const std::wstring dir = temp.wide();
    write_bytes(dir + L"\\a.txt", vesk::util::testing::text_bytes(20 * 1024, 3));
    write_bytes(dir + L"\\out.zip", "earlier archive");
    // The globals are reset here because an earlier test may have left them set.
    g_placement.clear();
    g_flush_error = ERROR_SUCCESS;
    zip_archive_result result;
    {
        // The block ends before the checks, so the replaced calls are in force only for this one
        // write.
        const vesk::util::platform::scoped_archive_file_calls recording(
            {&fs::write_file_contents, &recording_flush, &recording_move});
        result =
            write_zip_archive({fs::path(dir + L"\\a.txt")}, utf8(dir + L"\\out.zip"), utf8(dir));
    }
    ASSERT_TRUE(result.written);
    const std::string archive = fs::read_file_contents(fs::path(dir + L"\\out.zip")).value_or("");
    ASSERT_TRUE(read_archive(dir + L"\\out.zip").problems.empty());
    // The flushed size equals the final archive's size, and the move comes after the flush; this
    // shows the temporary file was complete before it replaced out.zip.
    EXPECT_EQ(g_placement, (std::vector<std::string>{
                               "flush out.zip.tmp of " + std::to_string(archive.size()) + " bytes",
                               "move out.zip.tmp to out.zip"}));
}

enum class placement_failure { write_stops_halfway, folder_in_the_way, flush_fails };

const char* name_of(placement_failure failure) {
    switch (failure) {
        case placement_failure::write_stops_halfway:
            return "the write stops halfway";
        case placement_failure::folder_in_the_way:
            return "a folder stands in the archive's place";
        case placement_failure::flush_fails:
            return "the flush fails";
    }
    // Reached only for a value outside the enum's three names.
    return "";
}

// A new archive that cannot be written in full, not be flushed to the disk,
// or not put in place (a folder stands there), costs nothing that was there
// before and leaves nothing of its own behind.
TEST(WriteZipArchive, ReplacementFails_EarlierArchiveKeptAndNoPartialFileLeft) {
    // Each case gets its own temp folder, and SCOPED_TRACE names the case in any failure message.
    for (const placement_failure failure :
         {placement_failure::write_stops_halfway, placement_failure::folder_in_the_way,
          placement_failure::flush_fails}) {
        const bool folder_in_the_way = failure == placement_failure::folder_in_the_way;
        SCOPED_TRACE(name_of(failure));
        const temp_folder temp;
        const std::wstring dir = temp.wide();
        write_bytes(dir + L"\\a.txt", "new content");
        const std::wstring target = dir + L"\\out.zip";
        std::string before;
        // A folder at the target leaves no earlier archive to keep. In the other cases an earlier
        // archive is written first, and old.txt is then deleted, so the listing below must show
        // only a.txt and out.zip.
        if (folder_in_the_way) {
            ASSERT_TRUE(CreateDirectoryW(target.c_str(), nullptr));
        } else {
            write_bytes(dir + L"\\old.txt", "old content");
            ASSERT_TRUE(
                write_zip_archive({fs::path(dir + L"\\old.txt")}, utf8(target), utf8(dir)).written);
            before = fs::read_file_contents(fs::path(target)).value_or("");
            ASSERT_FALSE(before.empty());
            DeleteFileW((dir + L"\\old.txt").c_str());
        }

        log_capture captured;
        zip_archive_result result;
        std::string logged = "warning|vesk::util::platform::write_zip_archive|archive " +
                             utf8(target) + " not written";
        if (failure == placement_failure::write_stops_halfway) {
            const vesk::util::platform::scoped_archive_file_calls full_disk(full_disk_calls());
            result = write_zip_archive({fs::path(dir + L"\\a.txt")}, utf8(target), utf8(dir));
        } else if (failure == placement_failure::flush_fails) {
            // ERROR_IO_DEVICE is 1117, the code quoted in the expected log line.
            g_flush_error = ERROR_IO_DEVICE;
            const vesk::util::platform::scoped_archive_file_calls failing_disk(
                {&fs::write_file_contents, &recording_flush, &recording_move});
            result = write_zip_archive({fs::path(dir + L"\\a.txt")}, utf8(target), utf8(dir));
            // Reset before the next case so its flush works again.
            g_flush_error = ERROR_SUCCESS;
            logged += ": FlushFileBuffers failed with error 1117\n";
        } else {
            result = write_zip_archive({fs::path(dir + L"\\a.txt")}, utf8(target), utf8(dir));
        }

        EXPECT_FALSE(result.written);
        EXPECT_TRUE(result.packed.empty());
        // No temporary archive or partial file remains beside the target.
        EXPECT_EQ(names_in(dir), (std::vector<std::wstring>{L"a.txt", L"out.zip"}));
        if (folder_in_the_way) {
            // The folder still stands in the archive's place.
            EXPECT_NE(GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
        } else {
            EXPECT_TRUE(fs::read_file_contents(fs::path(target)).value_or("") == before)
                << "the earlier archive was touched";
        }
        EXPECT_NE(captured.text().find(logged), std::string::npos) << captured.text();
    }
}

}  // namespace
