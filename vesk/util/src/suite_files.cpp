#include <vesk/util/suite_files.h>

#include <windows.h>
// After windows.h, which it needs.
#include <knownfolders.h>

#include <vesk/filesystem/operations.h>
#include <vesk/filesystem/path.h>
#include <vesk/util/executable_path.h>
#include <vesk/util/platform_win.h>

namespace vesk::util::platform {

in_memory_log_access in_memory_log_provider;

namespace {

const std::string product_folder = "VeskTessaro";
const std::string file_prefix = "vesktessaro_";
const std::string features_cache_file = "features_cache.json";
// One folder for every dump of the suite, under the temporary folder.
const std::string dump_folder_name = "VeskTessaroDumps";
const std::string agent_infix = "_agent_";
const std::string updater_infix = "_updater_";
const std::string voice_infix = "_voice_";
const std::string dump_suffix = "_sample.dmp";
const std::string dump_meta_suffix = "_sample_meta.txt";
const std::string in_memory_log_suffix = "_inmemory.log";
const std::string dump_archive_suffix = "_log.zip";
const std::string logs_archive_suffix = "-logs.zip";

// The product folder inside a known folder. A failed lookup gives an empty
// folder and then an empty answer: a bare "VeskTessaro" would be resolved
// against whatever the current folder happens to be.
std::string product_directory(const GUID& known_folder) {
    const std::string base = get_known_folder_path(known_folder, nullptr);
    if (base.empty()) {
        return {};
    }
    return (vesk::filesystem::path(base) / vesk::filesystem::path(product_folder)).string();
}

// A name that is not UTF-8 (from a caller's id) would otherwise turn into
// an empty path, and the answer into the dump folder itself.
std::string in_dump_folder(const std::string& file_name) {
    const vesk::filesystem::path name(file_name);
    if (name.empty()) {
        return {};
    }
    return (vesk::filesystem::path(dump_directory_path()) / name).string();
}

std::string with_process_id(const std::string& infix, const std::string& id,
                            const std::string& suffix) {
    return in_dump_folder(file_prefix + std::to_string(process::current_process_id()) + infix + id +
                          suffix);
}

}  // namespace

std::string install_directory_path() {
    return product_directory(FOLDERID_ProgramFiles);
}

std::string data_directory_path() {
    return product_directory(FOLDERID_ProgramData);
}

std::string features_cache_path() {
    const std::string data = data_directory_path();
    if (data.empty()) {
        return {};
    }
    return (vesk::filesystem::path(data) / vesk::filesystem::path(features_cache_file)).string();
}

std::string nollard_executable_name() {
    return "vesktessaro_nollard.exe";
}
std::string agent_executable_name() {
    return "vesktessaro_agent.exe";
}
std::string updater_executable_name() {
    return "vesktessaro_updater.exe";
}

std::string dump_directory_path() {
    return (vesk::filesystem::temp_directory_path() / vesk::filesystem::path(dump_folder_name))
        .string();
}

std::string agent_dump_file_path(const std::string& id) {
    return with_process_id(agent_infix, id, dump_suffix);
}
std::string updater_dump_file_path(const std::string& id) {
    return with_process_id(updater_infix, id, dump_suffix);
}
std::string voice_dump_file_path(const std::string& id) {
    return with_process_id(voice_infix, id, dump_suffix);
}
std::string agent_dump_meta_path(const std::string& id) {
    return with_process_id(agent_infix, id, dump_meta_suffix);
}
std::string updater_dump_meta_path(const std::string& id) {
    return with_process_id(updater_infix, id, dump_meta_suffix);
}
std::string voice_dump_meta_path(const std::string& id) {
    return with_process_id(voice_infix, id, dump_meta_suffix);
}
std::string in_memory_log_path(const std::string& id) {
    return with_process_id("_", id, in_memory_log_suffix);
}
std::string dump_archive_path(const std::string& id) {
    return with_process_id("_", id, dump_archive_suffix);
}
std::string logs_archive_path(const std::string& kind) {
    return in_dump_folder(product_folder + "_" + kind + logs_archive_suffix);
}

}  // namespace vesk::util::platform
