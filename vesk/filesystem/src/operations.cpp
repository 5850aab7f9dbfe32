#include <vesk/filesystem/operations.h>

#include <string>
#include <vector>

#include <vesk/filesystem/filesystem_error.h>

#include "path_grammar.h"
#include "win_file.h"

namespace vesk::filesystem {
namespace {

// FILETIME of 1970-01-01 UTC.
constexpr std::int64_t unix_epoch_in_file_time = 116444736000000000;
constexpr std::int64_t ticks_per_millisecond = 10000;
// ERROR_DIRECTORY_NOT_SUPPORTED, which the toolchain's headers lack.
constexpr DWORD error_directory_not_supported = 336;

std::wstring native_text(const path& p) {
    return p.native().native();
}

// The ends of the prefixes that create_directories makes one after another:
// each file name of the relative part, from the first to the last.
std::vector<std::size_t> prefix_ends(const std::wstring& text) {
    std::vector<std::size_t> ends;
    std::size_t i = grammar::relative_part_start(text);
    while (i < text.size()) {
        while (i < text.size() && !grammar::is_separator(text[i])) {
            ++i;
        }
        ends.push_back(i);
        while (i < text.size() && grammar::is_separator(text[i])) {
            ++i;
        }
    }
    return ends;
}

bool is_existing_directory(const std::wstring& text) {
    win::file_info info;
    return win::read_file_info(text, true, info) == ERROR_SUCCESS &&
           (info.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// exists with the platform error: true/false, or an error other than not found.
bool exists_with_error(const path& p, DWORD& error) {
    win::file_info info;
    error = win::read_file_info(native_text(p), true, info);
    if (error == ERROR_SUCCESS) {
        return true;
    }
    if (win::is_not_found(error)) {
        error = ERROR_SUCCESS;
    }
    return false;
}

// The attributes for is_directory / is_regular_file; 0 with found = false
// when nothing is there.
DWORD status_attributes(const path& p, bool& found) {
    win::file_info info;
    const DWORD error = win::read_file_info(native_text(p), true, info);
    found = error == ERROR_SUCCESS;
    if (!found && !win::is_not_found(error)) {
        win::throw_error("status", win::system_error_code(error), p);
    }
    return found ? info.attributes : 0;
}

[[noreturn]] void throw_temp_directory_error(const path& p, std::error_code code) {
    throw filesystem_error("Unable to resolve or create temp directory", p, code);
}

// The platform names the temporary folder with a final separator, which makes
// a file of that name look missing; what stands there is asked without it.
std::wstring without_trailing_separators(const std::wstring& text) {
    const std::size_t root = grammar::relative_part_start(text);
    std::size_t end = text.size();
    while (end > root && grammar::is_separator(text[end - 1])) {
        --end;
    }
    return text.substr(0, end);
}

file_time_type now() {
    return std::chrono::time_point_cast<file_time_type::duration>(std::chrono::system_clock::now());
}

}  // namespace

bool create_directories(const path& p, std::error_code& ec) {
    ec.clear();
    const std::wstring text = native_text(p);
    if (text.empty()) {
        ec = win::system_error_code(ERROR_PATH_NOT_FOUND);
        return false;
    }
    const std::vector<std::size_t> ends = prefix_ends(text);
    if (ends.empty()) {
        // A root alone: nothing to create, but it must be there.
        if (!is_existing_directory(text)) {
            ec = win::system_error_code(ERROR_PATH_NOT_FOUND);
        }
        return false;
    }
    bool created = false;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        const std::wstring prefix = text.substr(0, ends[i]);
        if (CreateDirectoryW(prefix.c_str(), nullptr)) {
            created = true;
            continue;
        }
        const DWORD error = GetLastError();
        created = false;
        // An existing folder is fine at every level. Some existing levels
        // (share roots, protected folders) refuse creation with another error
        // than "already exists", so the folder itself is asked.
        if (is_existing_directory(prefix)) {
            continue;
        }
        if (i + 1 < ends.size() && error == ERROR_ALREADY_EXISTS) {
            continue;  // a file in the way: the next level reports it
        }
        ec = win::system_error_code(error);
        return false;
    }
    return created;
}

bool create_directories(const path& p) {
    std::error_code ec;
    const bool created = create_directories(p, ec);
    if (ec) {
        win::throw_error("create_directories", ec, p);
    }
    return created;
}

bool exists(const path& p, std::error_code& ec) {
    DWORD error = ERROR_SUCCESS;
    const bool found = exists_with_error(p, error);
    ec = error == ERROR_SUCCESS ? std::error_code() : win::system_error_code(error);
    return found;
}

bool exists(const path& p) {
    DWORD error = ERROR_SUCCESS;
    const bool found = exists_with_error(p, error);
    if (error != ERROR_SUCCESS) {
        win::throw_error("exists", win::system_error_code(error), p);
    }
    return found;
}

bool is_directory(const path& p) {
    bool found = false;
    const DWORD attributes = status_attributes(p, found);
    return found && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool is_regular_file(const path& p) {
    bool found = false;
    const DWORD attributes = status_attributes(p, found);
    return found && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

file_time_type last_write_time(const path& p) {
    win::file_info info;
    const DWORD error = win::read_file_info(native_text(p), true, info);
    if (error != ERROR_SUCCESS) {
        win::throw_error("last_write_time", win::system_error_code(error), p);
    }
    // The offset of the file time from now, in whole milliseconds (truncated
    // toward zero), added to a second reading of the clock.
    const std::int64_t file_ticks =
        static_cast<std::int64_t>(info.last_write) - unix_epoch_in_file_time;
    std::int64_t offset = file_ticks - now().time_since_epoch().count();
    offset -= offset % ticks_per_millisecond;
    return now() + file_time_type::duration(offset);
}

bool remove(const path& p, std::error_code& ec) {
    ec.clear();
    const std::wstring text = native_text(p);
    if (text.empty()) {
        return false;
    }
    // Without following links: a link is removed, not its target.
    const DWORD attributes = GetFileAttributesW(text.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (!win::is_not_found(error)) {
            ec = win::system_error_code(error);
        }
        return false;
    }
    const BOOL removed = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                             ? RemoveDirectoryW(text.c_str())
                             : DeleteFileW(text.c_str());
    if (!removed) {
        const DWORD error = GetLastError();
        if (!win::is_not_found(error)) {  // gone in the meantime: nothing removed
            ec = win::system_error_code(error);
        }
        return false;
    }
    return true;
}

bool remove(const path& p) {
    std::error_code ec;
    const bool removed = remove(p, ec);
    if (ec) {
        win::throw_error("remove", ec, p);
    }
    return removed;
}

path weakly_canonical(const path& p) {
    const std::wstring text = native_text(p);
    if (text.empty()) {
        return path();
    }
    std::wstring canonical;
    DWORD error = win::final_path(text, canonical);
    if (error == ERROR_SUCCESS) {
        return path(canonical);
    }
    if (!win::is_not_found(error)) {
        win::throw_error("weakly_canonical", win::system_error_code(error), p);
    }

    // Canonicalise the longest existing leading part, then append the rest.
    const std::wstring normal = grammar::lexically_normal(text);
    const std::size_t root_end = grammar::relative_part_start(normal);
    std::wstring result = normal.substr(0, root_end);
    bool reached_missing = false;
    if (!result.empty()) {
        error = win::final_path(result, canonical);
        if (error == ERROR_SUCCESS) {
            result = canonical;
        } else if (win::is_not_found(error)) {
            reached_missing = true;
        } else {
            win::throw_error("weakly_canonical", win::system_error_code(error), p);
        }
    }
    for (const grammar::element& part : grammar::elements(normal)) {
        if (part.type != grammar::element::kind::file_name) {
            continue;
        }
        const std::wstring candidate = grammar::join(result, part.text);
        if (reached_missing || part.text.empty()) {
            result = candidate;
            continue;
        }
        error = win::final_path(candidate, canonical);
        if (error == ERROR_SUCCESS) {
            result = canonical;
        } else if (win::is_not_found(error)) {
            result = candidate;
            reached_missing = true;
        } else {
            win::throw_error("weakly_canonical", win::system_error_code(error), p);
        }
    }
    return path(grammar::lexically_normal(result));
}

path temp_directory_path() {
    // The folder the platform names (TMP, TEMP, the user's profile, ...). It
    // is taken as named; only an existing folder is made canonical.
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    DWORD length = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length >= buffer.size()) {
        buffer.resize(length + 1);
        length = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    }
    if (length == 0 || length >= buffer.size()) {
        throw_temp_directory_error(path(), win::system_error_code(GetLastError()));
    }
    const path named(std::wstring(buffer.data(), length));
    const std::wstring folder = without_trailing_separators(native_text(named));

    win::file_info info;
    const DWORD error = win::read_file_info(folder, true, info);
    if (error == ERROR_SUCCESS && (info.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return weakly_canonical(named);
    }

    // Not a folder: create it, unless something else stands there.
    if (error == ERROR_SUCCESS) {
        throw_temp_directory_error(named, std::error_code());
    }
    if (!win::is_not_found(error)) {
        throw_temp_directory_error(named, win::system_error_code(error));
    }
    std::error_code ec;
    create_directories(named, ec);
    if (ec) {
        throw_temp_directory_error(named, ec);
    }
    const DWORD again = win::read_file_info(folder, true, info);
    if (again != ERROR_SUCCESS) {
        throw_temp_directory_error(
            named, win::is_not_found(again) ? std::error_code() : win::system_error_code(again));
    }
    return named;
}

std::uint64_t file_size(const path& p, std::error_code& ec) {
    ec.clear();
    win::file_info info;
    const DWORD error = win::read_file_info(native_text(p), true, info);
    if (error != ERROR_SUCCESS) {
        ec = win::system_error_code(error);
        return static_cast<std::uint64_t>(-1);
    }
    if ((info.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        ec = win::system_error_code(error_directory_not_supported);
        return static_cast<std::uint64_t>(-1);
    }
    return info.size;
}

}  // namespace vesk::filesystem
