// The loaders' file work, over the filesystem wrapper (Windows only).

#include <vesk/util/feature_flags_loader.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <system_error>

#include <utils/string_format.h>
#include <vesk/filesystem/file_contents.h>
#include <vesk/filesystem/operations.h>
#include <vesk/filesystem/path.h>

#include "log_line.h"

namespace vesk::util::feature_flags {

namespace fs = vesk::filesystem;

namespace {

// A flag document's bytes, read only when it holds at most
// max_flag_document_size of them. A larger one is logged, with its size, on
// behalf of `function` and gives nothing; a file that cannot be read gives
// the empty text, as it always has.
std::optional<std::string> read_flag_document(const fs::path& file, const char* function) {
    std::uint64_t size = 0;
    std::error_code ec;
    std::optional<std::string> contents =
        fs::read_file_contents(file, max_flag_document_size, size, ec);
    if (contents) {
        return contents;
    }
    if (ec == std::errc::file_too_large) {
        // Not even the report may end the start-up: should building or
        // writing the line fail (memory runs short), the line is lost.
        try {
            VESK_UTIL_LOG(spdlog::level::err, function,
                          utils::string::format(
                              "Not reading feature flags from '%s': it holds %llu bytes, more "
                              "than the %llu a flag file may hold\n",
                              file.string().c_str(), static_cast<unsigned long long>(size),
                              static_cast<unsigned long long>(max_flag_document_size)));
        } catch (...) {
        }
        return std::nullopt;
    }
    return std::string();
}

bool file_system_exists(const std::string& file, std::error_code& ec) {
    return fs::exists(fs::path(file), ec);
}

}  // namespace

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
    const char* const function = "vesk::util::feature_flags::list_loader::load_path";
    const fs::path file = directory / fs::path(file_name_);
    std::error_code ec;
    if ((exists_ != nullptr ? exists_ : &file_system_exists)(file.string(), ec)) {
        std::istringstream stream(read_flag_document(file, function).value_or(std::string()));
        load_stream(stream);
    } else if (ec) {
        VESK_UTIL_LOG(spdlog::level::err, function,
                      utils::string::format("Error when checking if the file exists: %s",
                                            ec.message().c_str()));
    }
    // The walk ends at the root, whose file is read last and once: the root
    // is its own parent, and reading it again would only repeat its
    // messages.
    if (recursive && directory != directory.root_path()) {
        load_path(directory.parent_path().string(), true);
    }
}

void json_loader::load(const std::string& path) {
    const char* const function = "vesk::util::feature_flags::json_loader::load";
    std::error_code ec;
    if (!fs::exists(fs::path(path), ec)) {
        VESK_UTIL_LOG(spdlog::level::err, function,
                      utils::string::format(
                          "Cannot load json features flags! '%s' does not exist!\n", path.c_str()));
        return;
    }
    if (const std::optional<std::string> text = read_flag_document(fs::path(path), function)) {
        load_text(*text);
    }
}

std::string read_file_to_string(const std::string& path) {
    std::optional<std::string> contents = fs::read_file_contents(fs::path(path));
    return contents ? std::move(*contents) : std::string();
}

}  // namespace vesk::util::feature_flags
