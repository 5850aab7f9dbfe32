/*
 * Wraps the Win32 calls the filesystem code needs: reading a file's attributes, size and last
 * write time, telling "nothing there" errors apart, resolving the final name of an existing file
 * or folder, and turning an error code into a thrown filesystem_error. The readers report failure
 * as a Win32 error code, with ERROR_SUCCESS on success, and do not throw. Throwing is left to
 * throw_error. Handles opened here are held in file_handle, so each early return closes them.
 */
#include "win_file.h"

#include <vector>

#include <vesk/filesystem/filesystem_error.h>

namespace vesk::filesystem::win {
namespace {

std::uint64_t combine(DWORD high, DWORD low) noexcept {
    // The cast widens before the shift, since shifting a 32-bit DWORD by 32 would be undefined;
    // high 1 and low 5 give 4294967301.
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

// Gives "operation: system text" and, when a path is given, one more ": " and the path in quotes,
// e.g. remove: <text>: "C:\x".
std::string compose_message(const char* operation, const std::error_code& code, const path* path1) {
    std::string message = operation;
    message += ": ";
    message += code.message();
    if (path1 != nullptr) {
        message += ": \"" + path1->string() + "\"";
    }
    return message;
}

bool starts_with(const std::wstring& text, const wchar_t* prefix) {
    // When the prefix is longer than the text, compare looks only at the characters that are there
    // and reports a difference, so a short text gives false without throwing.
    return text.compare(0, std::char_traits<wchar_t>::length(prefix), prefix) == 0;
}

}  // namespace

DWORD read_file_info(const std::wstring& native, bool follow, file_info& info) {
    // An empty path is refused before any platform call, with an error that is_not_found counts as
    // missing.
    if (native.empty()) {
        return ERROR_PATH_NOT_FOUND;
    }
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(native.c_str(), GetFileExInfoStandard, &data)) {
        return GetLastError();
    }
    if (follow && (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // The attributes above describe the link itself; opening it reaches
        // the target (and fails when the target is gone).
        const file_handle target(CreateFileW(native.c_str(), FILE_READ_ATTRIBUTES,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                             nullptr));
        // A link whose target is gone fails here and reports the open error instead of the link's
        // own attributes.
        if (!target.valid()) {
            return GetLastError();
        }
        BY_HANDLE_FILE_INFORMATION by_handle{};
        if (!GetFileInformationByHandle(target.get(), &by_handle)) {
            return GetLastError();
        }
        // All three fields come from the handle, replacing what GetFileAttributesExW reported for
        // the link itself.
        info.attributes = by_handle.dwFileAttributes;
        info.size = combine(by_handle.nFileSizeHigh, by_handle.nFileSizeLow);
        info.last_write = combine(by_handle.ftLastWriteTime.dwHighDateTime,
                                  by_handle.ftLastWriteTime.dwLowDateTime);
        return ERROR_SUCCESS;
    }
    info.attributes = data.dwFileAttributes;
    info.size = combine(data.nFileSizeHigh, data.nFileSizeLow);
    info.last_write =
        combine(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime);
    return ERROR_SUCCESS;
}

bool is_not_found(DWORD error) noexcept {
    // ERROR_INVALID_NAME counts too, so a malformed name reads as an absent file, not as a
    // failure.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
           error == ERROR_BAD_NETPATH || error == ERROR_INVALID_NAME;
}

void throw_error(const char* operation, std::error_code code) {
    throw filesystem_error(compose_message(operation, code, nullptr), code);
}

void throw_error(const char* operation, std::error_code code, const path& path1) {
    throw filesystem_error(compose_message(operation, code, &path1), path1, code);
}

DWORD final_path(const std::wstring& native, std::wstring& result) {
    if (native.empty()) {
        return ERROR_PATH_NOT_FOUND;
    }
    // No access rights are needed to ask for the name; backup semantics lets
    // folders open too.
    const file_handle handle(
        CreateFileW(native.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.valid()) {
        return GetLastError();
    }
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(handle.get(), buffer.data(),
                                                       static_cast<DWORD>(buffer.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        // Zero means the call failed; result is assigned only on success, so it keeps its old
        // value on every error return.
        if (length == 0) {
            return GetLastError();
        }
        // When the name fits, the return is its length without the NUL and so is below the buffer
        // size. When it does not fit, the return is the size needed with the NUL and is never
        // below it. For a 300-character name the first call returns 301 and the buffer grows to
        // 302. The second call then returns 300 and the loop ends.
        if (length < buffer.size()) {
            result.assign(buffer.data(), length);
            break;
        }
        buffer.resize(length + 1);  // the answer was the size needed, NUL included
    }
    // The platform answers in the long form; callers expect the usual one.
    if (starts_with(result, L"\\\\?\\UNC\\")) {
        // "\\?\UNC\server\share" becomes "\\server\share": the 8-character prefix gives way to two
        // backslashes.
        result.replace(0, 8, L"\\\\");
    } else if (starts_with(result, L"\\\\?\\") && result.size() >= 6 && result[5] == L':') {
        // Only drive-letter forms, with ':' at index 5 as in "\\?\C:\x", lose the 4-character
        // prefix; other forms such as volume names keep it.
        result.erase(0, 4);
    }
    return ERROR_SUCCESS;
}

}  // namespace vesk::filesystem::win
