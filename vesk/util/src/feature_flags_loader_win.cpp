// The loaders' file work, over the filesystem wrapper (Windows only).

#include <vesk/util/feature_flags_loader.h>

#include <sstream>
#include <system_error>

#include <utils/string_format.h>
#include <vesk/filesystem/file_contents.h>
#include <vesk/filesystem/operations.h>
#include <vesk/filesystem/path.h>

#include "log_line.h"

namespace vesk::util::feature_flags {

namespace fs = vesk::filesystem;

void list_loader::load() {
    const process::WinExecutablePathProvider provider;
    load(provider);
}

void list_loader::load(const process::IExecutablePathProvider& provider) {
    load_path(process::executable_directory(provider), true);
}

void list_loader::load_path(const std::string& folder, bool recursive) {
    const fs::path directory(folder);
    if (!directory.is_absolute()) {
        return;
    }
    const fs::path file = directory / fs::path(file_name_);
    std::error_code ec;
    if (fs::exists(file, ec)) {
        std::istringstream stream(read_file_to_string(file.string()));
        load_stream(stream);
    } else if (ec) {
        VESK_UTIL_LOG(spdlog::level::err, "vesk::util::feature_flags::list_loader::load_path",
                      utils::string::format("Error when checking if the file exists: %s",
                                            ec.message().c_str()));
    }
    if (recursive) {
        // The root is its own parent: it is read once more with recursion
        // off, which ends the walk.
        load_path(directory.parent_path().string(), directory != directory.root_path());
    }
}

void json_loader::load(const std::string& path) {
    std::error_code ec;
    if (!fs::exists(fs::path(path), ec)) {
        VESK_UTIL_LOG(spdlog::level::err, "vesk::util::feature_flags::json_loader::load",
                      utils::string::format(
                          "Cannot load json features flags! '%s' does not exist!\n", path.c_str()));
        return;
    }
    load_text(read_file_to_string(path));
}

std::string read_file_to_string(const std::string& path) {
    std::optional<std::string> contents = fs::read_file_contents(fs::path(path));
    return contents ? std::move(*contents) : std::string();
}

}  // namespace vesk::util::feature_flags
