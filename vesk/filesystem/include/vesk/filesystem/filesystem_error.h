#pragma once

#include <stdexcept>
#include <string>
#include <system_error>

#include <vesk/filesystem/path.h>

namespace vesk::filesystem {

// The one exception of the filesystem wrapper: a message, an error code and
// up to two paths (empty when not supplied).
class filesystem_error : public std::runtime_error {
public:
    filesystem_error(const std::string& what, const path& path1, const path& path2,
                     std::error_code code);
    filesystem_error(const std::string& what, const path& path1, std::error_code code);
    filesystem_error(const std::string& what, std::error_code code);
    filesystem_error(const filesystem_error&) = default;
    filesystem_error& operator=(const filesystem_error&) = default;
    ~filesystem_error() override = default;

    const std::error_code& code() const noexcept { return code_; }
    const path& path1() const noexcept { return path1_; }
    const path& path2() const noexcept { return path2_; }

private:
    std::error_code code_;
    path path1_;
    path path2_;
};

}  // namespace vesk::filesystem
