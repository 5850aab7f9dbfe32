#pragma once

// Where the suite keeps its files and how they are named. Every function
// computes its answer afresh and returns UTF-8: a Windows path with '\'
// separators, or a bare file name. Windows only.

#include <memory>
#include <mutex>
#include <string>

namespace vesk::util::platform {

// The logs-archive kind that the dump code packs.
const std::string high_cpu_logs_kind = "high_cpu";

// The product folder under Program Files; empty when the shell cannot name
// Program Files (never a relative path).
std::string install_directory_path();
// The product folder under ProgramData; empty when the shell cannot name it.
std::string data_directory_path();
// The cached feature-flag document in the data folder; empty with it.
std::string features_cache_path();

// Bare executable names of the suite's processes.
std::string nollard_executable_name();
std::string agent_executable_name();
std::string updater_executable_name();

// The suite's dump folder under the temporary folder (not created here).
// Throws vesk::filesystem::filesystem_error when the temporary folder can be
// neither resolved nor created; so do the names in it below.
std::string dump_directory_path();

// Dump and dump-metadata files of the three dump origins, named with this
// process's id and the caller's dump id (inserted unchanged).
std::string agent_dump_file_path(const std::string& id);
std::string updater_dump_file_path(const std::string& id);
std::string voice_dump_file_path(const std::string& id);
std::string agent_dump_meta_path(const std::string& id);
std::string updater_dump_meta_path(const std::string& id);
std::string voice_dump_meta_path(const std::string& id);
std::string in_memory_log_path(const std::string& id);
std::string dump_archive_path(const std::string& id);
// A logs archive of the given kind; it carries no process id.
std::string logs_archive_path(const std::string& kind);

// A log kept in memory that can write its lines to a file.
class in_memory_log {
public:
    virtual ~in_memory_log() = default;
    // Writes the log's content to the file at target_path (UTF-8); true on success.
    virtual bool write_in_memory_log(const std::string& target_path) = 0;
};

// The process-wide access to the in-memory log, empty unless something sets
// it. Readers take a temporary owning reference, so the log may be replaced
// or released at any time without harm.
class in_memory_log_access {
public:
    in_memory_log_access() = default;
    in_memory_log_access(const in_memory_log_access&) = delete;
    in_memory_log_access& operator=(const in_memory_log_access&) = delete;

    std::shared_ptr<in_memory_log> lock() const {
        std::lock_guard<std::mutex> hold(mutex_);
        return log_;
    }
    void reset(std::shared_ptr<in_memory_log> log = nullptr) {
        std::lock_guard<std::mutex> hold(mutex_);
        log_.swap(log);
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<in_memory_log> log_;
};

extern in_memory_log_access in_memory_log_provider;

}  // namespace vesk::util::platform
