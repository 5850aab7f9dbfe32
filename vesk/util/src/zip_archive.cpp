#include <vesk/util/zip_archive.h>

#include <algorithm>
#include <optional>
#include <system_error>
#include <utility>
#include <variant>

#include <utils/string_format.h>
#include <vesk/filesystem/file_contents.h>
#include <vesk/filesystem/operations.h>
#include <vesk/util/zip_writer.h>

#include "log_line.h"

namespace vesk::util::platform {
namespace {

const char* const function_name = "vesk::util::platform::write_zip_archive";

void warn(const std::string& text) {
    VESK_UTIL_LOG(spdlog::level::warn, function_name, text);
}

// The member name of a listed file. ZIP names separate folders with '/'
// whatever the platform; an empty name (a file on another root than the
// base) is no usable member name.
std::string member_name(const vesk::filesystem::path& file, const std::string& base) {
    std::string name = base.empty()
                           ? file.string()
                           : file.lexically_relative(vesk::filesystem::path(base)).string();
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

}  // namespace

zip_archive_result write_zip_archive(const std::vector<vesk::filesystem::path>& files,
                                     const std::string& archive_path, const std::string& base) {
    zip_archive_result result;
    ZipWriter writer;
    std::vector<vesk::filesystem::path> added;
    for (const vesk::filesystem::path& file : files) {
        if (!vesk::filesystem::is_regular_file(file)) {
            continue;
        }
        const std::string name = member_name(file, base);
        if (name.empty()) {
            warn(utils::string::format("%s is not under %s, left out of the archive",
                                       file.string().c_str(), base.c_str()));
            continue;
        }
        std::error_code ec;
        std::optional<std::string> content = vesk::filesystem::read_file_contents(file, ec);
        if (!content) {
            warn(utils::string::format("cannot read %s, left out of the archive: %s",
                                       file.string().c_str(), ec.message().c_str()));
            continue;
        }
        const auto accepted = writer.addFile(name, std::move(*content));
        if (const auto* refused = std::get_if<ZipError>(&accepted)) {
            warn(utils::string::format("%s left out of the archive: %s", file.string().c_str(),
                                       refused->message.c_str()));
            continue;
        }
        added.push_back(file);
    }

    const auto archive = writer.finalize();
    if (const auto* failure = std::get_if<ZipError>(&archive)) {
        warn(utils::string::format("archive %s not written: %s", archive_path.c_str(),
                                   failure->message.c_str()));
        return result;
    }
    const vesk::filesystem::path target(archive_path);
    if (!vesk::filesystem::write_file_contents(target, std::get<std::string>(archive))) {
        warn(utils::string::format("archive %s not written", archive_path.c_str()));
        // Whatever part of it reached the disk is no archive.
        std::error_code ignored;
        if (!target.empty()) {
            vesk::filesystem::remove(target, ignored);
        }
        return result;
    }
    result.packed = std::move(added);
    result.written = true;
    return result;
}

}  // namespace vesk::util::platform
