/*
 * Builds filesystem_error in three forms that differ only in how many paths they record: each
 * passes the message to std::runtime_error and keeps the error code, and any path not given stays
 * empty.
 */
#include <vesk/filesystem/filesystem_error.h>

namespace vesk::filesystem {

filesystem_error::filesystem_error(const std::string& what, const path& path1, const path& path2,
                                   std::error_code code)
    : std::runtime_error(what), code_(code), path1_(path1), path2_(path2) {}

filesystem_error::filesystem_error(const std::string& what, const path& path1, std::error_code code)
    : std::runtime_error(what), code_(code), path1_(path1) {}

filesystem_error::filesystem_error(const std::string& what, std::error_code code)
    : std::runtime_error(what), code_(code) {}

}  // namespace vesk::filesystem
