/*
 * Checks the suite's path and name functions: known folders and their fallback to empty paths when
 * the folder lookup fails, executable names, and dump file names built from the temporary folder,
 * the process id and the dump id. It also checks how a bad id or an unusable temporary folder is
 * reported. It ends with the in-memory log provider, which starts empty and hands out shared
 * references that outlive a reset.
 */
#include <vesk/util/suite_files.h>

#include <string>

#include <gtest/gtest.h>
#include <windows.h>

#include <vesk/filesystem/filesystem_error.h>
#include <vesk/filesystem/operations.h>
#include <vesk/util/executable_path.h>
#include <vesk/util/platform_win.h>

#include <nollard/testing/log_capture.h>
#include <nollard/testing/win_test_support.h>

namespace {

namespace platform = vesk::util::platform;
namespace fs = vesk::filesystem;
using nollard::testing::scoped_environment;
using nollard::testing::temp_folder;

TEST(SuiteFolders, KnownFolders_UnderWine) {
    EXPECT_EQ(platform::install_directory_path(), "C:\\Program Files\\VeskTessaro");
    EXPECT_EQ(platform::data_directory_path(), "C:\\ProgramData\\VeskTessaro");
    EXPECT_EQ(platform::features_cache_path(), "C:\\ProgramData\\VeskTessaro\\features_cache.json");
}

// Matches the folder lookup's signature; it clears the out-path and fails with access denied.
HRESULT failing_folder(const GUID&, DWORD, HANDLE, PWSTR* path) {
    *path = nullptr;
    return E_ACCESSDENIED;
}

TEST(SuiteFolders, FailedLookup_GivesEmptyPathsNotRelativeOnes) {
    const platform::scoped_known_folder_lookup fake(&failing_folder);
    nollard::testing::log_capture log;
    EXPECT_EQ(platform::install_directory_path(), "");
    EXPECT_EQ(platform::data_directory_path(), "");
    EXPECT_EQ(platform::features_cache_path(), "");
    // 0x80070005 is the value of E_ACCESSDENIED, the failure returned by failing_folder.
    EXPECT_NE(log.text().find("SHGetKnownFolderPath failed (hr=0x80070005)\n"), std::string::npos)
        << log.text();
}

TEST(SuiteFiles, ExecutableNames) {
    EXPECT_EQ(platform::nollard_executable_name(), "vesktessaro_nollard.exe");
    EXPECT_EQ(platform::agent_executable_name(), "vesktessaro_agent.exe");
    EXPECT_EQ(platform::updater_executable_name(), "vesktessaro_updater.exe");
}

TEST(SuiteFiles, DumpNames_Table) {
    const temp_folder temp;
    // TMP is redirected so the dump folder lands under a fresh temporary folder; the rfind at
    // position 0 checks that prefix.
    const scoped_environment tmp(L"TMP", temp.wide());
    const std::string folder = platform::dump_directory_path();
    EXPECT_EQ(folder, (fs::temp_directory_path() / fs::path("VeskTessaroDumps")).string());
    EXPECT_EQ(folder.rfind(fs::path(temp.wide()).string(), 0), 0u) << folder;

    const std::string pid = std::to_string(vesk::util::process::current_process_id());
    // The empty id still fills its slot, which leaves two underscores in a row, as the archive
    // check after the loop spells out.
    for (const std::string id : {"purple_screen", "", "high_cpu"}) {
        // Every name starts with the process id, so the same id gives different files in different
        // processes.
        const std::string in_folder = folder + "\\vesktessaro_" + pid;
        EXPECT_EQ(platform::agent_dump_file_path(id), in_folder + "_agent_" + id + "_sample.dmp");
        EXPECT_EQ(platform::updater_dump_file_path(id),
                  in_folder + "_updater_" + id + "_sample.dmp");
        EXPECT_EQ(platform::voice_dump_file_path(id), in_folder + "_voice_" + id + "_sample.dmp");
        EXPECT_EQ(platform::agent_dump_meta_path(id),
                  in_folder + "_agent_" + id + "_sample_meta.txt");
        EXPECT_EQ(platform::updater_dump_meta_path(id),
                  in_folder + "_updater_" + id + "_sample_meta.txt");
        EXPECT_EQ(platform::voice_dump_meta_path(id),
                  in_folder + "_voice_" + id + "_sample_meta.txt");
        EXPECT_EQ(platform::in_memory_log_path(id), in_folder + "_" + id + "_inmemory.log");
        EXPECT_EQ(platform::dump_archive_path(id), in_folder + "_" + id + "_log.zip");
        // Repeated calls give the same path.
        EXPECT_EQ(platform::dump_archive_path(id), platform::dump_archive_path(id));
    }
    EXPECT_EQ(platform::dump_archive_path(""), folder + "\\vesktessaro_" + pid + "__log.zip");
    EXPECT_EQ(platform::logs_archive_path(platform::high_cpu_logs_kind),
              folder + "\\VeskTessaro_high_cpu-logs.zip");
    // Only names are computed; the dump folder is never created.
    EXPECT_FALSE(fs::exists(fs::path(folder))) << "naming the dump folder does not create it";
}

TEST(SuiteFiles, IdThatIsNotUtf8_GivesNoPathRatherThanTheFolder) {
    // An id that cannot be converted gives an empty string instead of a path naming just the
    // folder.
    EXPECT_EQ(platform::dump_archive_path("\xFF"), "");
}

TEST(SuiteFiles, UnusableTemporaryFolder_ReachesTheCaller) {
    const temp_folder temp;
    const std::wstring file = temp.wide() + L"\\file";
    nollard::testing::write_bytes(file, "x");
    const scoped_environment tmp(L"TMP", file);
    // Even a call that only builds a name throws filesystem_error when TMP is a file.
    try {
        platform::agent_dump_file_path("purple_screen");
        ADD_FAILURE() << "no exception";
    } catch (const fs::filesystem_error& e) {
        EXPECT_STREQ(e.what(), "Unable to resolve or create temp directory");
    }
}

// Records the last target and always reports success.
class recording_log : public platform::in_memory_log {
public:
    bool write_in_memory_log(const std::string& target_path) override {
        last_target = target_path;
        return true;
    }
    std::string last_target;
};

TEST(InMemoryLogProvider, EmptyUntilSetAndReleasable) {
    // The provider holds no log before any reset.
    EXPECT_EQ(platform::in_memory_log_provider.lock(), nullptr);
    auto log = std::make_shared<recording_log>();
    platform::in_memory_log_provider.reset(log);
    // lock yields an owning reference, so the log survives both the provider's reset and the
    // release of the local pointer.
    const std::shared_ptr<platform::in_memory_log> held = platform::in_memory_log_provider.lock();
    platform::in_memory_log_provider.reset();
    log.reset();
    ASSERT_NE(held, nullptr) << "a taken reference outlives the release";
    EXPECT_TRUE(held->write_in_memory_log("x"));
    EXPECT_EQ(platform::in_memory_log_provider.lock(), nullptr);
}

}  // namespace
