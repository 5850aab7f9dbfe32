#pragma once

// File-system operations on vesk::filesystem::path.
//
// The forms without an error-code argument throw filesystem_error (and only
// that, for file-system failures); its code is the platform's error in the
// system category. The forms that take an error code never throw for
// file-system failures: the code receives the platform error, or is cleared.
// A target that is not found (file, path or network path not found, or an
// invalid name) is an answer for exists, is_directory and is_regular_file,
// not a failure.

#include <chrono>
#include <cstdint>
#include <ratio>
#include <system_error>

#include <vesk/filesystem/path.h>

namespace vesk::filesystem {

// Wall-clock time in 100 ns ticks since 1970-01-01 UTC.
using file_time_type =
    std::chrono::time_point<std::chrono::system_clock,
                            std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>;

// True when a directory was created (false when it already existed).
bool create_directories(const path& p);
// An empty path fails with "path not found".
bool create_directories(const path& p, std::error_code& ec);

bool exists(const path& p);
bool exists(const path& p, std::error_code& ec);

// Both follow symbolic links.
bool is_directory(const path& p);
bool is_regular_file(const path& p);

// The last write time of the file (following symbolic links), truncated to
// whole milliseconds relative to the present.
file_time_type last_write_time(const path& p);

// True when a file or an empty directory was removed, false when there was none.
bool remove(const path& p);
bool remove(const path& p, std::error_code& ec);

// The canonical form of the longest existing leading part of p, followed by
// the rest of p in lexically normal form.
path weakly_canonical(const path& p);

// The temporary folder the platform names, in canonical form. A missing folder
// is created and returned as named; when it cannot be created, or something
// else stands in its place, throws "Unable to resolve or create temp directory".
path temp_directory_path();

// Size in bytes, following symbolic links; all ones on failure.
std::uint64_t file_size(const path& p, std::error_code& ec);

}  // namespace vesk::filesystem
