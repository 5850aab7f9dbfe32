#include <vesk/filesystem/file_contents.h>
#include <vesk/filesystem/operations.h>

#include <cerrno>
#include <cstdint>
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

// The file's bytes read with the platform's own calls, as an oracle.
std::string read_raw(const std::wstring& file) {
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return "<missing>";
    }
    std::string bytes(1 << 16, '\0');
    DWORD read = 0;
    ReadFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(handle);
    bytes.resize(read);
    return bytes;
}

TEST(FileContents, EmptyFile_ReadsAsEmptyStringNotNothing) {
    const temp_folder folder;
    write_bytes(folder / L"empty", "");
    std::error_code ec = std::make_error_code(std::errc::io_error);
    const auto contents = fs::read_file_contents(path(folder / L"empty"), ec);
    ASSERT_TRUE(contents.has_value());
    EXPECT_EQ(*contents, "");
    EXPECT_FALSE(ec);
}

TEST(FileContents, MissingFile_GivesNothingWithErrno) {
    const temp_folder folder;
    std::error_code ec;
    EXPECT_FALSE(fs::read_file_contents(path(folder / L"missing"), ec).has_value());
    EXPECT_EQ(ec, std::error_code(ENOENT, std::generic_category()));
    EXPECT_FALSE(fs::read_file_contents(path(folder / L"missing")).has_value());
}

TEST(FileContents, WriteWithFolders_CreatesThemAndRoundTripsEveryByte) {
    const temp_folder folder;
    const std::string data("line\r\nnul\0here\n\xFF\x00", 18);
    const std::wstring target = folder / L"a\\b\\c.bin";
    ASSERT_TRUE(fs::write_file_contents(path(target), data));
    EXPECT_EQ(read_raw(target), data) << "written in binary mode";
    const auto back = fs::read_file_contents(path(target));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, data);

    ASSERT_TRUE(fs::write_file_contents(path(target), ""));
    EXPECT_EQ(read_raw(target), "") << "an existing file is truncated";
}

TEST(FileContents, BareFileName_IsNotWritten) {
    const std::string name = "nollard-bare-" + std::to_string(GetCurrentProcessId()) + ".bin";
    EXPECT_FALSE(fs::write_file_contents(path(name), "x"));
    EXPECT_FALSE(fs::exists(path(name)));
}

TEST(FileContents, FileOf2GiB_IsRefusedWithFileTooLarge) {
    const temp_folder folder;
    const std::wstring big = folder / L"big.bin";
    const HANDLE handle =
        CreateFileW(big.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    size.QuadPart = 0x80000000LL;  // sparse on the host's file system
    ASSERT_TRUE(SetFilePointerEx(handle, size, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(handle));
    CloseHandle(handle);

    std::error_code ec;
    EXPECT_FALSE(fs::read_file_contents(path(big), ec).has_value());
    EXPECT_EQ(ec, std::errc::file_too_large) << ec.message();
}

// A limit below the 2 GiB one: a file up to it is read whole, one byte more
// is refused with its size, and a file that cannot be opened has no size.
TEST(FileContents, SizeLimit_FileUpToItReadAndLargerRefusedWithItsSize) {
    const temp_folder folder;
    write_bytes(folder / L"ten", "0123456789");
    const struct {
        const wchar_t* file;
        std::uint64_t limit;
        bool read;
        std::uint64_t size;
        std::error_code ec;
    } cases[] = {
        {L"ten", 10, true, 10, {}},
        {L"ten", 9, false, 10, std::make_error_code(std::errc::file_too_large)},
        {L"missing", 9, false, 0, std::error_code(ENOENT, std::generic_category())},
    };
    for (const auto& c : cases) {
        std::uint64_t size = 99;
        std::error_code ec;
        const auto contents = fs::read_file_contents(path(folder / c.file), c.limit, size, ec);
        EXPECT_EQ(contents.has_value(), c.read) << c.limit;
        EXPECT_EQ(contents.value_or(""), c.read ? "0123456789" : "") << c.limit;
        EXPECT_EQ(size, c.size) << c.limit;
        EXPECT_EQ(ec, c.ec) << c.limit << ": " << ec.message();
    }
}

TEST(FileContents, WriteToAFullDevice_ReportsFailure) {
    // The host's /dev/full accepts the buffered bytes and fails the flush:
    // the end of a file lost on a full disk must not count as written. Wine
    // maps the host's root to drive Z: in every prefix; without it this test
    // cannot show the flush failure and must not pass unseen.
    const path full(L"Z:\\dev\\full");
    std::FILE* probe = fs::open_file(full, "wb");
    ASSERT_NE(probe, nullptr) << "no /dev/full behind drive Z: (errno " << errno << ")";
    std::fclose(probe);
    EXPECT_FALSE(fs::write_file_contents(full, "some bytes"));
}

TEST(FileContents, OpenFile_TakesUtf8ModeAndPath) {
    const temp_folder folder;
    const path file(folder / L"caf\u00e9.txt");
    std::FILE* out = fs::open_file(file, "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("ok", out);
    std::fclose(out);
    EXPECT_EQ(read_raw(folder / L"caf\u00e9.txt"), "ok");
    EXPECT_EQ(fs::open_file(file, ""), nullptr);
    EXPECT_EQ(fs::open_file(path(folder / L"missing"), "rb"), nullptr);
}

}  // namespace
