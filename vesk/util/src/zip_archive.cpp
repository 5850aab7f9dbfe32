#include <vesk/util/zip_archive.h>

#include <algorithm>
#include <optional>
#include <system_error>
#include <utility>
#include <variant>

#include <windows.h>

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

archive_file_write g_archive_file_write = &vesk::filesystem::write_file_contents;

// Puts the archive's bytes at target without ever leaving a partial archive
// there: they are written beside it first and moved over it only once all
// of them are on the disk, so a write that fails (a full disk) keeps the
// archive that was there before. Logged and false on failure, when the
// temporary file is gone again.
bool write_in_place_of(const vesk::filesystem::path& target, const std::string& archive_path,
                       const std::string& bytes) {
    // A bare file name is no place for an archive (nor for its temporary).
    if (target.parent_path().empty()) {
        warn(utils::string::format("archive %s not written", archive_path.c_str()));
        return false;
    }
    const vesk::filesystem::path temporary(archive_path + ".tmp");
    std::error_code ignored;
    if (!g_archive_file_write(temporary, bytes)) {
        warn(utils::string::format("archive %s not written", archive_path.c_str()));
        vesk::filesystem::remove(temporary, ignored);
        return false;
    }
    if (!MoveFileExW(temporary.native().c_str(), target.native().c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        warn(utils::string::format("archive %s not written: MoveFileExW failed with error %lu",
                                   archive_path.c_str(), error));
        vesk::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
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
    if (!write_in_place_of(vesk::filesystem::path(archive_path), archive_path,
                           std::get<std::string>(archive))) {
        return result;
    }
    result.packed = std::move(added);
    result.written = true;
    return result;
}

scoped_archive_file_write::scoped_archive_file_write(archive_file_write write)
    : previous_(g_archive_file_write) {
    g_archive_file_write = write;
}

scoped_archive_file_write::~scoped_archive_file_write() {
    g_archive_file_write = previous_;
}

}  // namespace vesk::util::platform
