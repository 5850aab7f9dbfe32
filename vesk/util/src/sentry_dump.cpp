/*
 * Packs a process dump, its metadata, a high-CPU logs archive and the in-memory log into one zip
 * in the shared dump folder, then removes the files that went into it. create_sentry_dump checks
 * the origin against a fixed table of three families, each of which supplies the path builders for
 * its dump and meta files. It then optionally clears old dumps, makes the folder, has a child
 * process write the dump, and archives whatever exists. delete_sentry_dump empties the dump
 * folder, or removes only files at least an hour old. The in-memory log comes through the shared
 * in_memory_log_provider.
 */
#include <vesk/util/sentry_dump.h>

#include <time.h>

#include <cstdint>
#include <memory>
#include <vector>

#include <utils/string_format.h>
#include <vesk/filesystem/directory_iterator.h>
#include <vesk/filesystem/filesystem_error.h>
#include <vesk/filesystem/operations.h>
#include <vesk/filesystem/path.h>
#include <vesk/util/suite_files.h>
#include <vesk/util/zip_archive.h>

#include "log_line.h"

namespace vesk::util::platform {
namespace {

// Function names passed to the log macro as the source of each message.
const char* const create_function = "vesk::util::platform::create_sentry_dump";
const char* const delete_function = "vesk::util::platform::delete_sentry_dump";

// Files at least this old are removed by a clearing of old dumps.
constexpr double old_dump_minutes = 60.0;
// last_write_time counts in 100-nanosecond ticks, ten million to the second.
constexpr std::int64_t file_time_ticks_per_second = 10'000'000;

// Ties an origin string to the functions that build its dump and meta file paths from an id.
struct dump_family {
    const char* origin;
    std::string (*dump_file)(const std::string& id);
    std::string (*meta_file)(const std::string& id);
};

const dump_family families[] = {
    {"backend", &agent_dump_file_path, &agent_dump_meta_path},
    {"updater", &updater_dump_file_path, &updater_dump_meta_path},
    {"voice", &voice_dump_file_path, &voice_dump_meta_path},
};

// Linear search by exact string match. An unknown origin gives nullptr, and so does an empty one,
// since no table entry is empty.
const dump_family* family_of(const std::string& origin) {
    for (const dump_family& family : families) {
        if (origin == family.origin) {
            return &family;
        }
    }
    return nullptr;
}

}  // namespace

// Returns false only when write_dump is set and the origin is empty or unknown. Every later
// failure is logged and the call still returns true. Without write_dump, the origin is not checked
// and only the logs are archived.
bool create_sentry_dump(const std::string& origin, const std::string& id, bool delete_old,
                        bool write_dump) {
    const dump_family* family = nullptr;
    if (write_dump) {
        family = family_of(origin);
        // Checked after the lookup so that an empty origin gets its own message instead of the
        // unsupported-origin one.
        if (origin.empty()) {
            VESK_UTIL_LOG(spdlog::level::warn, create_function,
                          "An empty origin string has been provided\n");
            return false;
        }
        if (family == nullptr) {
            VESK_UTIL_LOG(spdlog::level::warn, create_function,
                          utils::string::format("Unsupported origin has been provided: %s\n",
                                                origin.c_str()));
            return false;
        }
    }

    vesk::filesystem::path dump_file;
    vesk::filesystem::path meta_file;
    if (write_dump) {
        // Both paths embed the current process id and the caller's id.
        dump_file = vesk::filesystem::path(family->dump_file(id));
        meta_file = vesk::filesystem::path(family->meta_file(id));
    }

    if (delete_old) {
        // Runs before the new dump is written, so only files from earlier runs can be old enough
        // to be removed.
        delete_sentry_dump(true);
    }

    try {
        // A failure here is only logged. The later steps still run and may simply find no files to
        // pack.
        vesk::filesystem::create_directories(vesk::filesystem::path(dump_directory_path()));
    } catch (const vesk::filesystem::filesystem_error& error) {
        VESK_UTIL_LOG(spdlog::level::err, create_function,
                      utils::string::format(
                          "An exception has been occurred during dump directory creation: %s\n",
                          error.what()));
    }

    // A failed child dump does not stop the call; whatever files do exist are still archived.
    if (write_dump && !write_process_dump_via_child(dump_file.string())) {
        VESK_UTIL_LOG(spdlog::level::warn, create_function, "Child process dump failed");
    }

    std::vector<vesk::filesystem::path> members;
    if (write_dump) {
        // Only files that exist are packed, so a missing dump or meta file does not make the
        // archive fail.
        if (vesk::filesystem::exists(dump_file)) {
            members.push_back(dump_file);
        }
        if (vesk::filesystem::exists(meta_file)) {
            members.push_back(meta_file);
        }
    }
    const vesk::filesystem::path high_cpu_logs(logs_archive_path(high_cpu_logs_kind));
    const bool high_cpu_logs_exist = vesk::filesystem::exists(high_cpu_logs);
    // The high-CPU logs archive is added only when the id is exactly high_cpu_logs_kind and the
    // file is present.
    if (id == high_cpu_logs_kind && high_cpu_logs_exist) {
        members.push_back(high_cpu_logs);
    }
    // One owning reference for the whole call: the log may be released
    // meanwhile by whoever set it.
    if (const std::shared_ptr<in_memory_log> log = in_memory_log_provider.lock()) {
        // The file is named after the process id and the id, in the dump folder.
        const std::string in_memory_file = in_memory_log_path(id);
        // Added only when writing succeeded, so a failed write never puts a missing file into the
        // member list.
        if (log->write_in_memory_log(in_memory_file)) {
            members.emplace_back(in_memory_file);
        }
    }

    // With nothing to pack, no archive is written and the call still counts as a success.
    if (members.empty()) {
        VESK_UTIL_LOG(spdlog::level::warn, create_function, "Nothing to add to the dump archive\n");
        return true;
    }

    // Only what reached the archive is removed: a file left out, or an
    // archive that was never written, must not cost the dump or the logs.
    const zip_archive_result archive =
        write_zip_archive(members, dump_archive_path(id), dump_directory_path());
    // Only archive.packed is removed. A removal that throws ends the loop and leaves the remaining
    // packed files in place.
    try {
        for (const vesk::filesystem::path& packed : archive.packed) {
            vesk::filesystem::remove(packed);
        }
    } catch (const vesk::filesystem::filesystem_error& error) {
        VESK_UTIL_LOG(
            spdlog::level::err, create_function,
            utils::string::format("An exception has been occurred during dump files removal: %s\n",
                                  error.what()));
    }
    return true;
}

// Removes plain files directly inside the dump folder. Subfolders are skipped and not descended
// into. Any filesystem error stops the pass and is logged at info level.
void delete_sentry_dump(bool only_old) {
    try {
        const vesk::filesystem::path folder(dump_directory_path());
        // A missing folder, or a path that is not a folder, means there is nothing to delete.
        if (!vesk::filesystem::exists(folder) || !vesk::filesystem::is_directory(folder)) {
            return;
        }
        const std::int64_t now = _time64(nullptr);
        for (const vesk::filesystem::directory_entry& entry :
             vesk::filesystem::directory_iterator(folder)) {
            const vesk::filesystem::path file = entry.path();
            if (vesk::filesystem::is_directory(file)) {
                continue;
            }
            if (only_old) {
                // Converts the tick count to whole seconds so that it can be subtracted from now.
                const std::int64_t written =
                    vesk::filesystem::last_write_time(file).time_since_epoch().count() /
                    file_time_ticks_per_second;
                // Age in minutes is (now - written) / 60. For example, a 7200-second difference
                // gives 120 minutes, which is not below 60, so the file is removed; 1800 seconds
                // gives 30 minutes and the file is kept.
                if (static_cast<double>(now - written) / 60.0 < old_dump_minutes) {
                    continue;
                }
            }
            vesk::filesystem::remove(file);
        }
    } catch (const vesk::filesystem::filesystem_error& error) {
        VESK_UTIL_LOG(
            spdlog::level::info, delete_function,
            utils::string::format("An exception has been occurred during reports removal: %s\n",
                                  error.what()));
    }
}

}  // namespace vesk::util::platform
