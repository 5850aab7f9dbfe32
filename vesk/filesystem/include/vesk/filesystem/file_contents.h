#pragma once

// Whole-file helpers over the C run time's wide-path stdio. They report
// through their results, never through exceptions.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>

#include <vesk/filesystem/path.h>

namespace vesk::filesystem {

// Opens the file with a UTF-8 mode as for fopen ("rb", "wb", ...); null on failure.
std::FILE* open_file(const path& p, const std::string& mode);

// The whole file's bytes; empty on failure, when ec holds the C run time's
// errno (generic category). Files of 2 GiB or more fail with EFBIG.
std::optional<std::string> read_file_contents(const path& p);
std::optional<std::string> read_file_contents(const path& p, std::error_code& ec);
// As above for a file of at most max_size bytes: a larger one is not read and
// fails with EFBIG. `size` receives the file's size once it is known (0 until
// then).
std::optional<std::string> read_file_contents(const path& p, std::uint64_t max_size,
                                              std::uint64_t& size, std::error_code& ec);

// Creates the missing parent folders, then writes data as the whole file.
// True only when every byte reached the file and it closed cleanly. A bare
// file name (no folder part) is not written.
bool write_file_contents(const path& p, const std::string& data);

}  // namespace vesk::filesystem
