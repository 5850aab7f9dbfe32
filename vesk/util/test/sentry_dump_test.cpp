/*
 * Tests create_sentry_dump and delete_sentry_dump against a scratch dump folder.
 * create_sentry_dump takes an origin, a dump id and two flags; the last flag, named write_dump
 * where it varies, decides whether a child process writes a dump, and in the packing test an
 * hour-old file is gone when the first flag is set. fake_log, installed through
 * scoped_in_memory_log, receives the request for the in-memory log; stub_child points child
 * launches at a writer that records its arguments; members_of reads the archive back. The
 * expectations compare logged lines, archive members in order, and the names left in the folder.
 */
#include <vesk/util/sentry_dump.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include <nollard/testing/log_capture.h>
#include <nollard/testing/win_test_support.h>
#include <vesk/filesystem/filesystem_error.h>
#include <vesk/util/suite_files.h>
#include <vesk/util/zip_archive.h>

#include "dump_test_support.h"
#include "zip_walk.h"

namespace {

namespace platform = vesk::util::platform;
using namespace vesk::util::testing;
using nollard::testing::log_capture;
using nollard::testing::scoped_environment;
using nollard::testing::write_bytes;

// Captured lines carry the qualified function name as their middle field, and these two constants
// select it.
const char* const create_function = "vesk::util::platform::create_sentry_dump";
const char* const delete_function = "vesk::util::platform::delete_sentry_dump";

// Builds one captured log line, with the fields joined by a bar and a newline at the end:
// line("warning", create_function, "x") gives warning|vesk::util::platform::create_sentry_dump|x
// followed by a newline.
std::string line(const char* level, const char* function, const std::string& text) {
    return std::string(level) + "|" + function + "|" + text + "\n";
}

// A substring test, for checks where other lines may be logged around the expected one.
bool logged(const log_capture& log, const std::string& text) {
    return log.text().find(text) != std::string::npos;
}

// An in-memory log that writes a fixed text, or refuses.
class fake_log : public platform::in_memory_log {
public:
    fake_log(std::string text, bool succeed) : text_(std::move(text)), succeed_(succeed) {}
    // Every target is recorded, refused or not, so tests can count how often the log was asked
    // for; on success the result is whether the file now exists.
    bool write_in_memory_log(const std::string& target_path) override {
        targets.push_back(target_path);
        if (!succeed_) {
            return false;
        }
        write_bytes(wide(target_path), text_);
        return file_exists(wide(target_path));
    }
    std::vector<std::string> targets;

private:
    std::string text_;
    bool succeed_;
};

class scoped_in_memory_log {
public:
    // Installs the log in the global provider for one scope; the destructor empties the provider
    // again, so no later test sees this log.
    explicit scoped_in_memory_log(std::shared_ptr<platform::in_memory_log> log) {
        platform::in_memory_log_provider.reset(std::move(log));
    }
    scoped_in_memory_log(const scoped_in_memory_log&) = delete;
    scoped_in_memory_log& operator=(const scoped_in_memory_log&) = delete;
    ~scoped_in_memory_log() { platform::in_memory_log_provider.reset(); }
};

// The stand-in dump writer, which writes its arguments as the "dump".
class stub_child {
public:
    // Members are built in declaration order, so the mode variable is set before the launch is
    // redirected to the writer, and they are torn down in reverse. The deadline is passed to the
    // launch; the hung-child test lowers it from fifteen seconds to one.
    explicit stub_child(const wchar_t* mode,
                        std::chrono::milliseconds deadline = std::chrono::seconds(15))
        : mode_(L"NOLLARD_DUMP_STUB", mode),
          executable_(dump_writer_stub()),
          launch_(executable_, deadline) {}

private:
    scoped_environment mode_;
    fixed_executable executable_;
    platform::scoped_dump_child_launch launch_;
};

std::wstring name_of(const std::string& path) {
    const std::wstring whole = wide(path);
    // When the path has no backslash, find_last_of gives npos and npos + 1 wraps to 0, so the
    // whole string is returned; for C:\d\a.zip the result is a.zip.
    return whole.substr(whole.find_last_of(L'\\') + 1);
}

std::string narrow_name(const std::string& path) {
    return path.substr(path.find_last_of('\\') + 1);
}

// The members of an archive as name and content; a problem of its structure
// fails the test.
std::vector<std::pair<std::string, std::string>> members_of(const std::string& archive) {
    // A missing archive counts as one failure; the empty list then also fails the comparison that
    // follows, which shows what was expected.
    const auto bytes = read_file(wide(archive));
    if (!bytes) {
        ADD_FAILURE() << "no archive at " << archive;
        return {};
    }
    const walked_archive walked = walk_zip(*bytes);
    // Structural problems are reported one by one, yet the members are still returned so that the
    // content comparison runs too.
    for (const std::string& problem : walked.problems) {
        ADD_FAILURE() << problem;
    }
    std::vector<std::pair<std::string, std::string>> members;
    for (const walked_member& member : walked.members) {
        members.emplace_back(member.name, member.content);
    }
    return members;
}

std::string stub_dump(const std::string& path) {
    // The content the writer produces in write mode is the flag, this process's id and the target
    // path, one per line. A matching member therefore shows the child was asked to dump this
    // process into that file.
    return "--dump-parent\n" + std::to_string(GetCurrentProcessId()) + "\n" + path + "\n";
}

TEST(CreateSentryDump, RefusedOrigins_NothingTouched) {
    // Origins are matched exactly: a capital letter or a trailing space is refused like an unknown
    // word, and the empty origin has a warning of its own.
    const struct {
        std::string origin;
        std::string warning;
    } cases[] = {
        {"", "An empty origin string has been provided\n"},
        {"Backend", "Unsupported origin has been provided: Backend\n"},
        {"nollard", "Unsupported origin has been provided: nollard\n"},
        {"backend ", "Unsupported origin has been provided: backend \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.origin);
        const scratch_dump_folder dumps;
        dumps.create();
        // A two-hour-old file that a clearing step would remove; its survival shows the refusal
        // comes before any cleanup.
        write_bytes(dumps / L"old.dmp", "old");
        ASSERT_TRUE(set_age(dumps / L"old.dmp", 7200));
        const auto log_source = std::make_shared<fake_log>("lines", true);
        const scoped_in_memory_log in_memory(log_source);
        // The log and the child are ready, so any work done before the refusal would leave targets
        // or dump files behind.
        const stub_child child(L"write");
        const log_capture log;

        EXPECT_FALSE(platform::create_sentry_dump(c.origin, "purple_screen", true, true));

        // Exact equality: the warning is the only line logged.
        EXPECT_EQ(log.text(), line("warning", create_function, c.warning));
        EXPECT_EQ(names_in(dumps.wide()), std::vector<std::wstring>{L"old.dmp"});
        EXPECT_TRUE(log_source->targets.empty());
    }

    // Without create() the folder does not exist, and a refused call must not make it.
    const scratch_dump_folder dumps;
    EXPECT_FALSE(platform::create_sentry_dump("nollard", "purple_screen", true, true));
    EXPECT_FALSE(file_exists(dumps.wide())) << "the dump folder is not even created";
}

TEST(CreateSentryDump, WriteDumpClear_OriginNotLookedAtAndNothingToPack) {
    const scratch_dump_folder dumps;
    const log_capture log;
    // With both flags false the empty origin is accepted. With no in-memory log installed and no
    // dump written there is nothing to pack, so no archive is made, yet the call still succeeds.
    EXPECT_TRUE(platform::create_sentry_dump("", "purple_screen", false, false));
    EXPECT_EQ(log.text(), line("warning", create_function, "Nothing to add to the dump archive\n"));
    EXPECT_TRUE(file_exists(dumps.wide())) << "the dump folder is created all the same";
    EXPECT_TRUE(names_in(dumps.wide()).empty());
}

TEST(CreateSentryDump, DumpMetadataAndLog_PackedInOrderAndRemoved) {
    const std::string id = "purple_screen";
    const scratch_dump_folder dumps;
    dumps.create();
    // Every path derives from the id except the high-CPU logs archive, which derives from its own
    // kind.
    const std::string dump = platform::agent_dump_file_path(id);
    const std::string meta = platform::agent_dump_meta_path(id);
    const std::string high_cpu = platform::logs_archive_path(platform::high_cpu_logs_kind);
    write_bytes(wide(meta), "metadata");
    write_bytes(wide(high_cpu), "high cpu logs");
    // An hour old; with the third argument true it is missing from the names left at the end.
    write_bytes(dumps / L"old.txt", "an hour old");
    ASSERT_TRUE(set_age(dumps / L"old.txt", 3600));
    const auto log_source = std::make_shared<fake_log>("log lines", true);
    const scoped_in_memory_log in_memory(log_source);
    const stub_child child(L"write");

    EXPECT_TRUE(platform::create_sentry_dump("backend", id, true, true));

    const std::string archive = platform::dump_archive_path(id);
    // members_of keeps the archive's order, so this also checks the order: dump, metadata, then
    // in-memory log.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {narrow_name(dump), stub_dump(dump)},
        {narrow_name(meta), "metadata"},
        {narrow_name(platform::in_memory_log_path(id)), "log lines"},
    };
    EXPECT_EQ(members_of(archive), expected);
    // The in-memory log is asked for exactly once, at the id's own path.
    EXPECT_EQ(log_source->targets, std::vector<std::string>{platform::in_memory_log_path(id)});
    // The high-CPU logs belong to another dump id: neither packed nor lost.
    std::vector<std::wstring> left = {name_of(high_cpu), name_of(archive)};
    // Sorted, as is every expected name list in this file that holds more than one name.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(names_in(dumps.wide()), left);
}

TEST(CreateSentryDump, OriginsAndHighCpuId_Table) {
    const struct {
        const char* origin;
        std::string (*dump)(const std::string&);
        std::string (*meta)(const std::string&);
    } cases[] = {
        {"backend", &platform::agent_dump_file_path, &platform::agent_dump_meta_path},
        {"updater", &platform::updater_dump_file_path, &platform::updater_dump_meta_path},
        {"voice", &platform::voice_dump_file_path, &platform::voice_dump_meta_path},
    };
    // Here the id is the high-CPU kind itself, so the high-CPU logs archive is packed between the
    // metadata and the in-memory log, and afterwards only the new archive remains.
    const std::string id = platform::high_cpu_logs_kind;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.origin);
        const scratch_dump_folder dumps;
        dumps.create();
        const std::string high_cpu = platform::logs_archive_path(platform::high_cpu_logs_kind);
        // Only the metadata and the high-CPU logs are prepared; the dump file comes from the
        // writer.
        write_bytes(wide(c.meta(id)), "metadata");
        write_bytes(wide(high_cpu), "high cpu logs");
        const scoped_in_memory_log in_memory(std::make_shared<fake_log>("log lines", true));
        const stub_child child(L"write");

        EXPECT_TRUE(platform::create_sentry_dump(c.origin, id, false, true));

        const std::string archive = platform::dump_archive_path(id);
        const std::vector<std::pair<std::string, std::string>> expected = {
            {narrow_name(c.dump(id)), stub_dump(c.dump(id))},
            {narrow_name(c.meta(id)), "metadata"},
            {narrow_name(high_cpu), "high cpu logs"},
            {narrow_name(platform::in_memory_log_path(id)), "log lines"},
        };
        EXPECT_EQ(members_of(archive), expected);
        EXPECT_EQ(names_in(dumps.wide()), std::vector<std::wstring>{name_of(archive)});
    }
}

TEST(CreateSentryDump, HungChild_LoggedAndTheRestPacked) {
    const std::string id = "purple_screen";
    const scratch_dump_folder dumps;
    dumps.create();
    const std::string meta = platform::updater_dump_meta_path(id);
    write_bytes(wide(meta), "metadata");
    // With hang mode and a one-second deadline, the call must still succeed, log the child's
    // failure and pack the metadata alone.
    const stub_child child(L"hang", std::chrono::milliseconds(1000));
    const log_capture log;

    EXPECT_TRUE(platform::create_sentry_dump("updater", id, false, true));

    EXPECT_TRUE(logged(log, line("warning", create_function, "Child process dump failed")))
        << log.text();
    const std::vector<std::pair<std::string, std::string>> expected = {
        {narrow_name(meta), "metadata"}};
    // There is no dump member: the hung child's file is neither packed nor left behind.
    EXPECT_EQ(members_of(platform::dump_archive_path(id)), expected);
    EXPECT_EQ(names_in(dumps.wide()),
              std::vector<std::wstring>{name_of(platform::dump_archive_path(id))});
}

TEST(CreateSentryDump, EmptyDumpFile_PackedThenRemoved) {
    const std::string id = "purple_screen";
    const scratch_dump_folder dumps;
    // The folder is not created beforehand, so the call makes it. In empty mode the writer leaves
    // a zero-length dump, which is logged as a failure yet still packed and then removed.
    const stub_child child(L"empty");
    const log_capture log;

    EXPECT_TRUE(platform::create_sentry_dump("voice", id, false, true));

    EXPECT_TRUE(logged(log, line("warning", create_function, "Child process dump failed")));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {narrow_name(platform::voice_dump_file_path(id)), ""}};
    EXPECT_EQ(members_of(platform::dump_archive_path(id)), expected);
    EXPECT_EQ(names_in(dumps.wide()),
              std::vector<std::wstring>{name_of(platform::dump_archive_path(id))});
}

TEST(CreateSentryDump, ArchiveNotWritten_LooseFilesStay) {
    const std::string id = "purple_screen";
    const scratch_dump_folder dumps;
    dumps.create();
    // A folder where the archive should go: the archive cannot be written.
    CreateDirectoryW(wide(platform::dump_archive_path(id)).c_str(), nullptr);
    // Packing fails because of the directory standing in the archive's place, but the call still
    // returns true.
    write_bytes(wide(platform::agent_dump_meta_path(id)), "metadata");
    const scoped_in_memory_log in_memory(std::make_shared<fake_log>("log lines", true));
    const stub_child child(L"write");

    EXPECT_TRUE(platform::create_sentry_dump("backend", id, false, true));

    // With no archive written, the dump, the metadata and the in-memory log all stay loose, so
    // nothing is lost.
    EXPECT_TRUE(file_exists(wide(platform::agent_dump_file_path(id))));
    EXPECT_EQ(read_file(wide(platform::agent_dump_meta_path(id))).value_or(""), "metadata");
    EXPECT_EQ(read_file(wide(platform::in_memory_log_path(id))).value_or(""), "log lines");
}

TEST(CreateSentryDump, RemovalRefused_LoggedAndTheRemovalsEnd) {
    const std::string id = "purple_screen";
    const scratch_dump_folder dumps;
    dumps.create();
    const std::wstring meta = wide(platform::agent_dump_meta_path(id));
    write_bytes(meta, "metadata");
    // Open for reading without delete sharing: it can be packed, not removed.
    const HANDLE held = CreateFileW(meta.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const scoped_in_memory_log in_memory(std::make_shared<fake_log>("log lines", true));
    const stub_child child(L"write");
    const log_capture log;

    const bool result = platform::create_sentry_dump("backend", id, false, true);
    // Closed before the checks, so the handle never outlives the test, whatever the checks find.
    CloseHandle(held);

    EXPECT_TRUE(result);
    EXPECT_TRUE(logged(log, "error|" + std::string(create_function) +
                                "|An exception has been occurred during dump files removal: "))
        << log.text();
    // Removal stops at the first refusal: the dump, removed earlier, is gone, the held metadata
    // stays, and the in-memory log after it is never reached. The archive still holds all three.
    EXPECT_FALSE(file_exists(wide(platform::agent_dump_file_path(id)))) << "removed before";
    EXPECT_TRUE(file_exists(meta));
    EXPECT_TRUE(file_exists(wide(platform::in_memory_log_path(id)))) << "not reached";
    EXPECT_EQ(members_of(platform::dump_archive_path(id)).size(), 3u);
}

TEST(CreateSentryDump, DumpFolderCannotBeCreated_LoggedAndGoesOn) {
    const scratch_dump_folder dumps;
    // A plain file at the dump folder's path makes the folder impossible to create.
    write_bytes(dumps.wide(), "a file where the dump folder belongs");
    const auto log_source = std::make_shared<fake_log>("log lines", true);
    const scoped_in_memory_log in_memory(log_source);
    const log_capture log;

    EXPECT_TRUE(platform::create_sentry_dump("", "purple_screen", false, false));

    EXPECT_TRUE(logged(log, "error|" + std::string(create_function) +
                                "|An exception has been occurred during dump directory creation: "))
        << log.text();
    // After logging the error the call goes on and asks for the in-memory log once; nothing is
    // packed in the end.
    EXPECT_EQ(log_source->targets.size(), 1u) << "the call went on";
    EXPECT_TRUE(
        logged(log, line("warning", create_function, "Nothing to add to the dump archive\n")));
}

TEST(CreateSentryDump, TemporaryFolderUnusable_ReachesTheCaller) {
    const scratch_dump_folder dumps;
    // TMP points at a regular file, so the temporary folder cannot be resolved; the
    // filesystem_error must reach the caller whether or not a dump is requested.
    const std::wstring file = dumps.scratch() / L"file";
    write_bytes(file, "x");
    const scoped_environment tmp(L"TMP", file);
    for (const bool write_dump : {true, false}) {
        try {
            platform::create_sentry_dump("backend", "purple_screen", true, write_dump);
            ADD_FAILURE() << "no exception, write_dump " << write_dump;
        } catch (const vesk::filesystem::filesystem_error& e) {
            EXPECT_STREQ(e.what(), "Unable to resolve or create temp directory");
        }
    }
}

TEST(CreateSentryDump, SameIdTwice_SecondArchiveReplacesTheFirst) {
    const scratch_dump_folder dumps;
    // Two calls with one id and no flags: the second archive replaces the first, and the loose log
    // is removed both times.
    for (const std::string text : {"first", "second"}) {
        const scoped_in_memory_log in_memory(std::make_shared<fake_log>(text, true));
        EXPECT_TRUE(platform::create_sentry_dump("", "twice", false, false));
    }
    const std::string archive = platform::dump_archive_path("twice");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {narrow_name(platform::in_memory_log_path("twice")), "second"}};
    EXPECT_EQ(members_of(archive), expected);
    EXPECT_EQ(names_in(dumps.wide()), std::vector<std::wstring>{name_of(archive)});
}

// The disk fills up while the second archive of an id is written: the
// first archive stays as it was (its loose files are long gone), and so do
// the second call's loose files.
bool write_half_then_fail(const vesk::filesystem::path& file, const std::string& bytes) {
    // For 10 bytes, 5 are written and failure is reported, leaving a partial file at the given
    // path.
    vesk::filesystem::write_file_contents(file, bytes.substr(0, bytes.size() / 2));
    return false;
}

// The real calls, with a write that stops halfway.
vesk::util::platform::archive_file_calls full_disk_calls() {
    // Starts from the real calls and swaps only the write, so every other call stays real.
    vesk::util::platform::archive_file_calls calls =
        vesk::util::platform::platform_archive_file_calls();
    calls.write = &write_half_then_fail;
    return calls;
}

TEST(CreateSentryDump, SameIdTwiceSecondWriteFails_FirstArchiveAndSecondFilesKept) {
    const scratch_dump_folder dumps;
    {
        const scoped_in_memory_log in_memory(std::make_shared<fake_log>("first", true));
        EXPECT_TRUE(platform::create_sentry_dump("", "twice", false, false));
    }
    const std::string archive = platform::dump_archive_path("twice");
    const std::optional<std::string> first = read_file(wide(archive));
    ASSERT_TRUE(first.has_value());
    {
        const scoped_in_memory_log in_memory(std::make_shared<fake_log>("second", true));
        // Installed only for this block; the first archive's bytes, read above, are kept for the
        // comparison after it.
        const platform::scoped_archive_file_calls full_disk(full_disk_calls());
        EXPECT_TRUE(platform::create_sentry_dump("", "twice", false, false));
    }
    // The first archive must be unchanged byte for byte, while the failed call keeps its loose
    // log, as the lines below show.
    EXPECT_EQ(read_file(wide(archive)), first) << "the first archive was touched";
    const std::string log_file = platform::in_memory_log_path("twice");
    EXPECT_EQ(read_file(wide(log_file)).value_or("<none>"), "second");
    std::vector<std::wstring> expected = {name_of(archive), name_of(log_file)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(dumps.wide()), expected) << "no partial archive left";
}

TEST(CreateSentryDump, InMemoryLogNotWritten_NotPacked) {
    const scratch_dump_folder dumps;
    // The log refuses: it is asked for once, nothing is written, and the folder stays empty even
    // though the call succeeds.
    const auto log_source = std::make_shared<fake_log>("lines", false);
    const scoped_in_memory_log in_memory(log_source);
    const log_capture log;
    EXPECT_TRUE(platform::create_sentry_dump("", "purple_screen", false, false));
    EXPECT_EQ(log_source->targets.size(), 1u);
    EXPECT_TRUE(logged(log, "Nothing to add to the dump archive\n"));
    EXPECT_TRUE(names_in(dumps.wide()).empty());
}

TEST(DeleteSentryDump, OnlyOld_HourOldAndOlderRemovedFoldersUntouched) {
    const scratch_dump_folder dumps;
    dumps.create();
    // The ages straddle the one-hour line: 59 minutes stays, while exactly 60 minutes and two
    // hours go, so the limit is inclusive.
    const struct {
        const wchar_t* name;
        long long age_seconds;
    } files[] = {
        {L"fresh.txt", 0}, {L"59min.dmp", 59 * 60}, {L"60min.dmp", 60 * 60}, {L"2h.zip", 7200}};
    for (const auto& f : files) {
        write_bytes(dumps / f.name, "x");
        ASSERT_TRUE(set_age(dumps / f.name, f.age_seconds));
    }
    // A two-hour-old subfolder with a two-hour-old file inside: both stay, so neither folders nor
    // the files inside them are removed.
    CreateDirectoryW((dumps / L"sub").c_str(), nullptr);
    write_bytes(dumps / L"sub\\inner.dmp", "x");
    ASSERT_TRUE(set_age(dumps / L"sub\\inner.dmp", 7200));
    // Ageing the folder too rules out its age as the reason it is kept.
    ASSERT_TRUE(set_age(dumps / L"sub", 7200));

    platform::delete_sentry_dump(true);

    EXPECT_EQ(names_in(dumps.wide()),
              (std::vector<std::wstring>{L"59min.dmp", L"fresh.txt", L"sub"}));
    EXPECT_TRUE(file_exists(dumps / L"sub\\inner.dmp"));
}

TEST(DeleteSentryDump, All_EveryFileRemovedFoldersKept) {
    const scratch_dump_folder dumps;
    dumps.create();
    write_bytes(dumps / L"a.dmp", "x");
    write_bytes(dumps / L"b.zip", "x");
    CreateDirectoryW((dumps / L"sub").c_str(), nullptr);
    write_bytes(dumps / L"sub\\inner.dmp", "x");

    // False removes every top-level file whatever its age, while folders and their contents stay.
    platform::delete_sentry_dump(false);

    EXPECT_EQ(names_in(dumps.wide()), std::vector<std::wstring>{L"sub"});
    EXPECT_TRUE(file_exists(dumps / L"sub\\inner.dmp"));
}

TEST(DeleteSentryDump, NoDumpFolder_NothingHappens) {
    const scratch_dump_folder dumps;
    const log_capture log;
    platform::delete_sentry_dump(false);
    // With no folder, nothing is logged and the folder is not created.
    EXPECT_EQ(log.text(), "");
    EXPECT_FALSE(file_exists(dumps.wide()));
}

TEST(DeleteSentryDump, RemovalRefused_LoggedAtInfoAndTheWalkEnds) {
    const scratch_dump_folder dumps;
    dumps.create();
    write_bytes(dumps / L"held.dmp", "x");
    // Shared only for reading, so removing the file is refused while the handle is open.
    const HANDLE held = CreateFileW((dumps / L"held.dmp").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const log_capture log;

    platform::delete_sentry_dump(false);
    CloseHandle(held);

    EXPECT_TRUE(file_exists(dumps / L"held.dmp"));
    // rfind at position 0 is a starts-with test: the info line must begin the captured text.
    EXPECT_EQ(log.text().rfind("info|" + std::string(delete_function) +
                                   "|An exception has been occurred during reports removal: ",
                               0),
              0u)
        << log.text();
}

}  // namespace
