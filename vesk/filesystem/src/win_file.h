#pragma once

// Win32 helpers shared by the file operations and the directory iterator.

#include <cstdint>
#include <string>
#include <system_error>

#include <windows.h>

#include <vesk/filesystem/path.h>

namespace vesk::filesystem::win {

// Owns a kernel file handle (INVALID_HANDLE_VALUE when empty).
class file_handle {
public:
    explicit file_handle(HANDLE handle) noexcept : handle_(handle) {}
    file_handle(const file_handle&) = delete;
    file_handle& operator=(const file_handle&) = delete;
    ~file_handle() {
        if (valid()) {
            CloseHandle(handle_);
        }
    }
    bool valid() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const noexcept { return handle_; }

private:
    HANDLE handle_;
};

struct file_info {
    DWORD attributes = 0;
    std::uint64_t size = 0;
    // FILETIME: 100 ns ticks since 1601-01-01 UTC.
    std::uint64_t last_write = 0;
};

// Reads the attributes, size and last write time of a file or folder. With
// follow, a symbolic link (reparse point) answers for its target. Returns the
// platform error, 0 on success.
DWORD read_file_info(const std::wstring& native, bool follow, file_info& info);

// Errors that mean "nothing there": file, path or network path not found,
// invalid name.
bool is_not_found(DWORD error) noexcept;

inline std::error_code system_error_code(DWORD error) {
    return std::error_code(static_cast<int>(error), std::system_category());
}

// Throws filesystem_error for the named operation with the code and paths;
// the message names the operation, the system's text for the code and the
// quoted paths.
[[noreturn]] void throw_error(const char* operation, std::error_code code);
[[noreturn]] void throw_error(const char* operation, std::error_code code, const path& path1);

// The canonical, final path of an existing file or folder (links resolved),
// without the "\\?\" prefix the platform adds. Returns the platform error.
DWORD final_path(const std::wstring& native, std::wstring& result);

}  // namespace vesk::filesystem::win
