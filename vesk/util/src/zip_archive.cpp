#include <vesk/util/zip_archive.h>

#include <algorithm>
#include <memory>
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

archive_file_calls g_calls = platform_archive_file_calls();

struct handle_closer {
    void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};
using owned_file = std::unique_ptr<void, handle_closer>;

// Sends what the system still caches of the file to the disk. The cache
// belongs to the file, not to the handle that wrote it, so a handle of our
// own flushes what the write left there. Returns the name of the call that
// failed, with its error in `error`, or nullptr; the file is closed again
// either way.
const char* flush_to_disk(const vesk::filesystem::path& file, DWORD& error) {
    // FlushFileBuffers needs write access.
    const HANDLE opened = CreateFileW(file.native().c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return "CreateFileW";
    }
    const owned_file handle(opened);
    if (!g_calls.flush_file_buffers(handle.get())) {
        error = GetLastError();
        return "FlushFileBuffers";
    }
    return nullptr;
}

// Logs why the archive was not written and removes its temporary file.
bool give_up(const std::string& archive_path, const vesk::filesystem::path& temporary,
             const char* call, DWORD error) {
    warn(utils::string::format("archive %s not written: %s failed with error %lu",
                               archive_path.c_str(), call, static_cast<unsigned long>(error)));
    std::error_code ignored;
    vesk::filesystem::remove(temporary, ignored);
    return false;
}

// Puts the archive's bytes at target without ever leaving a partial archive
// there: they are written beside it, flushed to the disk and only then moved
// over it, so a write that fails (a full disk) keeps the archive that was
// there before. The flush is what makes the data durable: a move within one
// volume only renames, changing the file system's records, which can reach
// the disk before the file's data does (MOVEFILE_WRITE_THROUGH waits only
// for moves across volumes, which copy), so after a power loss the new name
// could otherwise stand over data that never reached the disk. Logged and
// false on failure, when the temporary file is gone again.
bool write_in_place_of(const vesk::filesystem::path& target, const std::string& archive_path,
                       const std::string& bytes) {
    // A bare file name is no place for an archive (nor for its temporary).
    if (target.parent_path().empty()) {
        warn(utils::string::format("archive %s not written", archive_path.c_str()));
        return false;
    }
    const vesk::filesystem::path temporary(archive_path + ".tmp");
    if (!g_calls.write(temporary, bytes)) {
        warn(utils::string::format("archive %s not written", archive_path.c_str()));
        std::error_code ignored;
        vesk::filesystem::remove(temporary, ignored);
        return false;
    }
    DWORD error = ERROR_SUCCESS;
    if (const char* failed = flush_to_disk(temporary, error)) {
        return give_up(archive_path, temporary, failed, error);
    }
    if (!g_calls.move_file_ex(temporary.native().c_str(), target.native().c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return give_up(archive_path, temporary, "MoveFileExW", GetLastError());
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

archive_file_calls platform_archive_file_calls() {
    return {&vesk::filesystem::write_file_contents, &FlushFileBuffers, &MoveFileExW};
}

scoped_archive_file_calls::scoped_archive_file_calls(const archive_file_calls& calls)
    : previous_(g_calls) {
    g_calls = calls;
}

scoped_archive_file_calls::~scoped_archive_file_calls() {
    g_calls = previous_;
}

}  // namespace vesk::util::platform
