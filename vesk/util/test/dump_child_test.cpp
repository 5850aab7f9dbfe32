/*
 * Tests the path by which a dump child is asked for and checked. Table tests cover the parent id
 * parser and the dump file name check. run_dump_child_if_requested is called in this process for
 * requests it must ignore or refuse before doing anything. The host program is run as a separate
 * process, so that its copy acts as a dump child of a known, live parent. Each test that writes
 * gets its own scratch_dump_folder, whose TMP and TEMP reach the started programs, and afterwards
 * checks which files that folder holds. Written dumps are read back with a small minidump header
 * reader to check their kind and process id.
 */
#include <vesk/util/dump_child.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include <vesk/util/suite_files.h>

#include "dump_test_support.h"
#include "zip_walk.h"

namespace {

namespace platform = vesk::util::platform;
namespace exit_code = vesk::util::platform::dump_child_exit;
using namespace vesk::util::testing;

// A plain decimal from 1 to 4294967295 is accepted. Anything with a sign, a space, a leading zero,
// a hex prefix or non-ASCII digits gives nothing. 4294967296 is one past the 32-bit maximum, so a
// value that overflows also gives nothing.
TEST(DumpChild, ParseDumpParentId_Table) {
    const struct {
        const wchar_t* text;
        std::optional<std::uint32_t> id;
    } cases[] = {
        {L"1", 1u},
        {L"4242", 4242u},
        {L"4294967295", 4294967295u},
        {L"", std::nullopt},
        {L"0", std::nullopt},
        {L"042", std::nullopt},
        {L"+42", std::nullopt},
        {L"-42", std::nullopt},
        {L" 42", std::nullopt},
        {L"42 ", std::nullopt},
        {L"0x2A", std::nullopt},
        {L"4294967296", std::nullopt},
        {L"99999999999", std::nullopt},
        {L"\x0664\x0662", std::nullopt},  // Arabic-Indic digits
    };
    for (const auto& c : cases) {
        // The text is shown in UTF-8, so a failing case names itself in the output.
        EXPECT_EQ(platform::parse_dump_parent_id(c.text), c.id) << platform::wide_to_utf8(c.text);
    }
}

// A path is accepted when it lies directly in the folder and its name is vesktessaro_42_, a
// component such as agent, updater or voice, a reason, and _sample.dmp, with the prefix and suffix
// in lower case. The folder part is compared without case, as the lowercased folder case shows.
// The reason may be empty or hold spaces, but not characters that change which file or stream is
// named. The id must match exactly, so 420 and 4 are refused.
TEST(DumpChild, IsDumpFileOf_Table) {
    const std::wstring folder = L"C:\\Temp\\VeskTessaroDumps";
    const struct {
        std::wstring path;
        bool accepted;
    } cases[] = {
        {folder + L"\\vesktessaro_42_agent_purple_screen_sample.dmp", true},
        {folder + L"\\vesktessaro_42_updater_purple_screen_sample.dmp", true},
        {folder + L"\\vesktessaro_42_voice_high_cpu_sample.dmp", true},
        {folder + L"\\vesktessaro_42_agent__sample.dmp", true},
        {folder + L"\\vesktessaro_42_agent_a b_sample.dmp", true},
        {L"c:\\temp\\vesktessarodumps\\vesktessaro_42_agent_x_sample.dmp", true},
        // Not this parent's.
        {folder + L"\\vesktessaro_43_agent_x_sample.dmp", false},
        {folder + L"\\vesktessaro_420_agent_x_sample.dmp", false},
        {folder + L"\\vesktessaro_4_agent_x_sample.dmp", false},
        // Not a dump name.
        {folder + L"\\vesktessaro_42_agent_x_sample_meta.txt", false},
        {folder + L"\\vesktessaro_42_x_log.zip", false},
        {folder + L"\\vesktessaro_42_other_x_sample.dmp", false},
        {folder + L"\\VESKTESSARO_42_agent_x_sample.dmp", false},
        {folder + L"\\vesktessaro_42_agent_x_sample.DMP", false},
        {folder + L"\\vesktessaro_42_agent_sample.dmp", false},
        {folder + L"\\other.dmp", false},
        // Not directly in the dump folder.
        {L"C:\\Temp\\vesktessaro_42_agent_x_sample.dmp", false},
        {folder + L"\\sub\\vesktessaro_42_agent_x_sample.dmp", false},
        {folder + L"\\..\\vesktessaro_42_agent_x_sample.dmp", false},
        {folder + L"\\.\\vesktessaro_42_agent_x_sample.dmp", false},
        {folder + L"\\\\vesktessaro_42_agent_x_sample.dmp", false},
        {L"C:/Temp/VeskTessaroDumps/vesktessaro_42_agent_x_sample.dmp", false},
        {L"\\\\?\\" + folder + L"\\vesktessaro_42_agent_x_sample.dmp", false},
        {L"vesktessaro_42_agent_x_sample.dmp", false},
        {folder + L"Other\\vesktessaro_42_agent_x_sample.dmp", false},
        // An id that changes which file or stream is meant.
        {folder + L"\\vesktessaro_42_agent_x:stream_sample.dmp", false},
        {folder + L"\\vesktessaro_42_agent_x/y_sample.dmp", false},
        {folder + L"\\vesktessaro_42_agent_x*_sample.dmp", false},
        {folder + L"\\vesktessaro_42_agent_x\n_sample.dmp", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::is_dump_file_of(c.path, folder, 42), c.accepted)
            << platform::wide_to_utf8(c.path);
    }
    // An empty folder accepts nothing, even a name that would otherwise match.
    EXPECT_FALSE(
        platform::is_dump_file_of(folder + L"\\vesktessaro_42_agent_x_sample.dmp", L"", 42));
}

// Builds a null-terminated argv, shaped as the C runtime passes it, with an argc that does not
// count the trailing null.
std::optional<int> run(std::vector<const wchar_t*> args) {
    std::vector<wchar_t*> argv;
    for (const wchar_t* arg : args) {
        argv.push_back(const_cast<wchar_t*>(arg));
    }
    argv.push_back(nullptr);
    return platform::run_dump_child_if_requested(static_cast<int>(args.size()), argv.data());
}

// A request needs --dump-parent, exactly and in this case, as the first argument after the program
// name. Otherwise nullopt tells the caller to go on, even for argc 0 with no argv at all.
TEST(DumpChild, NotARequest_NothingDone) {
    EXPECT_EQ(platform::run_dump_child_if_requested(0, nullptr), std::nullopt);
    EXPECT_EQ(run({L"program.exe"}), std::nullopt);
    EXPECT_EQ(run({L"program.exe", L"--Dump-Parent", L"1", L"x"}), std::nullopt);
    EXPECT_EQ(run({L"program.exe", L"--dump-parent-x", L"1", L"x"}), std::nullopt);
    EXPECT_EQ(run({L"program.exe", L"other", L"--dump-parent"}), std::nullopt);
}

// Once --dump-parent is seen, anything other than exactly one id and one path, or an id that does
// not parse, is answered with malformed_request from within the call.
TEST(DumpChild, MalformedRequest_RefusedInProcess) {
    EXPECT_EQ(run({L"program.exe", L"--dump-parent"}), exit_code::malformed_request);
    EXPECT_EQ(run({L"program.exe", L"--dump-parent", L"42"}), exit_code::malformed_request);
    EXPECT_EQ(run({L"program.exe", L"--dump-parent", L"42", L"C:\\x.dmp", L"more"}),
              exit_code::malformed_request);
    EXPECT_EQ(run({L"program.exe", L"--dump-parent", L"4x", L"C:\\x.dmp"}),
              exit_code::malformed_request);
}

// This process is not its own parent, so the request is refused with not_the_parent even though
// the path has the right form for that id, and the folder stays empty.
TEST(DumpChild, OwnIdInsteadOfTheParents_RefusedAndNothingWritten) {
    const scratch_dump_folder dumps;
    dumps.create();
    const std::wstring id = std::to_wstring(GetCurrentProcessId());
    const std::wstring dump = dumps / (L"vesktessaro_" + id + L"_agent_x_sample.dmp");
    EXPECT_EQ(run({L"program.exe", L"--dump-parent", id.c_str(), dump.c_str()}),
              exit_code::not_the_parent);
    EXPECT_TRUE(names_in(dumps.wide()).empty());
}

// The fields of a minidump that tell what it holds.
struct minidump_facts {
    // Set only when the header and the whole stream directory fit in the bytes.
    bool valid = false;
    // The header's 64-bit flags, the MINIDUMP_TYPE the dump was written with.
    std::uint64_t type = 0;
    // Stream types in directory order, duplicates kept.
    std::vector<std::uint32_t> streams;
    // Set only when a MiscInfoStream marks its process id as present.
    std::optional<std::uint32_t> process_id;
};

// Reads the standard minidump header: the MDMP signature, the stream count at offset 8, the
// directory offset at 12, and the flags split over offsets 24 (low half) and 28 (high half). Each
// directory entry holds 12 bytes: type, size and offset. For example, a count of 10 with the
// directory at 32 needs 32 + 120 = 152 bytes, or the facts stay invalid.
minidump_facts read_minidump(const std::string& bytes) {
    using detail::read_le;
    minidump_facts facts;
    if (bytes.size() < 32 || bytes.compare(0, 4, "MDMP") != 0) {
        return facts;
    }
    const std::uint32_t count = read_le(bytes, 8, 4);
    const std::uint32_t directory = read_le(bytes, 12, 4);
    facts.type = read_le(bytes, 24, 4) | (std::uint64_t{read_le(bytes, 28, 4)} << 32);
    // Widened to 64 bits so that a huge count or offset cannot wrap past the size check.
    if (directory + std::uint64_t{count} * 12 > bytes.size()) {
        return facts;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = directory + i * 12;
        const std::uint32_t type = read_le(bytes, entry, 4);
        const std::uint32_t size = read_le(bytes, entry + 4, 4);
        const std::uint32_t at = read_le(bytes, entry + 8, 4);
        facts.streams.push_back(type);
        // MiscInfoStream: size, flags (bit 0: the process id is set), process id.
        constexpr std::uint32_t misc_info_stream = 15;
        // The stream's declared size and its end within the file are checked before its flags at
        // offset 4 and its id at offset 8 are read.
        if (type == misc_info_stream && size >= 12 && at + std::uint64_t{12} <= bytes.size() &&
            (read_le(bytes, at + 4, 4) & 1u) != 0) {
            facts.process_id = read_le(bytes, at + 8, 4);
        }
    }
    facts.valid = true;
    return facts;
}

bool has_stream(const minidump_facts& facts, std::uint32_t type) {
    return std::find(facts.streams.begin(), facts.streams.end(), type) != facts.streams.end();
}

// A dump of the process with this id, of the small kind: thread stacks and
// modules, no whole memory and no handle data.
void expect_small_dump_of(const std::optional<std::string>& bytes, std::uint32_t process_id) {
    // A failed ASSERT returns from this helper only, so the later checks never read a missing or
    // invalid dump, while the calling test carries on.
    ASSERT_TRUE(bytes.has_value()) << "no dump";
    const minidump_facts facts = read_minidump(*bytes);
    ASSERT_TRUE(facts.valid) << "not a minidump";
    EXPECT_EQ(facts.type, 0x00000008u) << "MiniDumpNormal with MiniDumpFilterMemory";
    constexpr std::uint32_t thread_list = 3;
    constexpr std::uint32_t module_list = 4;
    constexpr std::uint32_t memory64_list = 9;
    constexpr std::uint32_t handle_data = 12;
    EXPECT_TRUE(has_stream(facts, thread_list));
    EXPECT_TRUE(has_stream(facts, module_list));
    // A Memory64ListStream would mean full memory was written, and a HandleDataStream handle data;
    // a small dump has neither.
    EXPECT_FALSE(has_stream(facts, memory64_list)) << "whole memory";
    EXPECT_FALSE(has_stream(facts, handle_data));
    ASSERT_TRUE(facts.process_id.has_value()) << "no process id in the dump";
    EXPECT_EQ(*facts.process_id, process_id);
}

// Expects a name starting with vesktessaro_. It reads the decimal digits after that prefix and
// stops at the next underscore, giving 0 when no digits follow.
std::uint32_t id_in_name(const std::wstring& name) {
    return static_cast<std::uint32_t>(
        std::wcstoul(name.c_str() + std::wcslen(L"vesktessaro_"), nullptr, 10));
}

// Each case runs the host with spawn, so the host starts its own copy with the request, and that
// copy's parent is the host. The host replaces {pid} with its own id before starting the copy, so
// the good case asks the copy to dump its real parent.
TEST(DumpChild, RequestsThroughTheHost_Table) {
    const scratch_dump_folder dumps;
    dumps.create();
    // Another process of the same program, which is not the child's parent;
    // it sleeps through the whole table.
    const nollard::testing::ChildProcess sibling(dump_child_host(), {L"sleep", L"3600000"});
    ASSERT_TRUE(sibling.Started());
    const std::wstring sibling_id = std::to_wstring(sibling.process_id());

    // good is in the dump folder itself. elsewhere is in the scratch folder one level above it and
    // has to be refused by its path.
    const std::wstring good = dumps / L"vesktessaro_{pid}_agent_x_sample.dmp";
    const std::wstring elsewhere = dumps.scratch() / L"vesktessaro_{pid}_agent_x_sample.dmp";
    const struct {
        std::vector<std::wstring> request;
        DWORD code;
    } cases[] = {
        {{L"{pid}", good}, exit_code::written},
        {{L"{pid}"}, exit_code::malformed_request},
        {{L"{pid}", good, L"more"}, exit_code::malformed_request},
        {{L"0{pid}", good}, exit_code::malformed_request},
        {{L"+{pid}", good}, exit_code::malformed_request},
        {{L"{pid} ", good}, exit_code::malformed_request},
        {{L"{pid}", elsewhere}, exit_code::path_refused},
        {{L"{pid}", dumps / L"vesktessaro_{pid}_agent_x_sample_meta.txt"}, exit_code::path_refused},
        {{L"{pid}", dumps / L"..\\vesktessaro_{pid}_agent_x_sample.dmp"}, exit_code::path_refused},
        {{L"{pid}", dumps / L"vesktessaro_{pid}_agent_x:s_sample.dmp"}, exit_code::path_refused},
        {{L"{pid}", dumps / L"vesktessaro_1_agent_x_sample.dmp"}, exit_code::path_refused},
        {{sibling_id, dumps / (L"vesktessaro_" + sibling_id + L"_agent_x_sample.dmp")},
         exit_code::not_the_parent},
    };
    for (const auto& c : cases) {
        std::vector<std::wstring> args = {L"spawn", L"--dump-parent"};
        args.insert(args.end(), c.request.begin(), c.request.end());
        std::wstring shown;
        for (const std::wstring& arg : c.request) {
            shown += L"[" + arg + L"]";
        }
        SCOPED_TRACE(platform::wide_to_utf8(shown));

        // Waits up to host_run_bound; when the host does not end in time the code is empty and the
        // comparison fails.
        const program_run run = run_program(dump_child_host(), args);
        EXPECT_EQ(run.code, c.code) << run.description;

        // A run given up on has failed the test above and has been ended with
        // its tree: what it left is only removed, so that the next case
        // starts with an empty folder.
        const std::vector<std::wstring> names = names_in(dumps.wide());
        // The folder is judged only when the host ended. A written case must leave exactly one
        // file, and the id in its name must equal the process id recorded inside the dump.
        if (run.code && c.code == exit_code::written) {
            EXPECT_EQ(names.size(), 1u);
            if (names.size() == 1) {
                expect_small_dump_of(read_file(dumps / names[0]), id_in_name(names[0]));
            }
        } else if (run.code) {
            EXPECT_TRUE(names.empty()) << "a refused request writes nothing";
        }
        for (const std::wstring& name : names) {
            DeleteFileW((dumps / name).c_str());
        }
        // Nothing may appear beside the dump folder, for example a dump written at a refused path
        // in the scratch folder.
        EXPECT_EQ(names_in(dumps.scratch().wide()), std::vector<std::wstring>{L"VeskTessaroDumps"});
    }
}

TEST(DumpChild, ParentRunsAnotherProgram_Refused) {
    const scratch_dump_folder dumps;
    dumps.create();
    // This test program starts the host directly: the host's parent is the
    // test program, whose id it is given.
    const std::wstring id = std::to_wstring(GetCurrentProcessId());
    const std::wstring dump = dumps / (L"vesktessaro_" + id + L"_agent_x_sample.dmp");

    // The host gets no spawn here, so the request is answered by the host itself, whose parent is
    // this test program, a different executable.
    const program_run run = run_program(dump_child_host(), {L"--dump-parent", id, dump});
    EXPECT_EQ(run.code, static_cast<DWORD>(exit_code::not_the_parent)) << run.description;
    EXPECT_NE(run.output.find("the parent process runs another executable"), std::string::npos)
        << run.description;
    EXPECT_TRUE(names_in(dumps.wide()).empty());
}

// The whole path in a program shaped like the product: the host asks for a
// dump of itself, its copy writes it, and it is packed with the logs.
TEST(DumpChild, HostCreatesSentryDump_RealDumpOfTheHostPackedWithTheLogs) {
    const scratch_dump_folder dumps;
    dumps.create();
    // A log archive with the name that create_sentry_dump picks up for the high_cpu reason; it
    // must end up inside the result and not stay beside it.
    nollard::testing::write_bytes(dumps / L"VeskTessaro_high_cpu-logs.zip", "high cpu logs");

    // With both flags set, the dump and the log archive above are expected to be packed into one
    // archive, with neither left on its own.
    const program_run run =
        run_program(dump_child_host(), {L"create", L"backend", L"high_cpu", L"1", L"1"});
    EXPECT_EQ(run.code, 0u) << run.description;

    const std::vector<std::wstring> names = names_in(dumps.wide());
    ASSERT_EQ(names.size(), 1u) << "only the archive is left";
    // The host's id is known only from the archive's name; the dump inside must carry the same id.
    const std::uint32_t host_id = id_in_name(names[0]);
    EXPECT_EQ(names[0], L"vesktessaro_" + std::to_wstring(host_id) + L"_high_cpu_log.zip");
    const auto bytes = read_file(dumps / names[0]);
    ASSERT_TRUE(bytes.has_value());
    const walked_archive archive = walk_zip(*bytes);
    EXPECT_TRUE(archive.problems.empty());
    // Members come in a fixed order: the dump first, then the log archive with its bytes
    // unchanged.
    ASSERT_EQ(archive.members.size(), 2u);
    EXPECT_EQ(archive.members[0].name,
              "vesktessaro_" + std::to_string(host_id) + "_agent_high_cpu_sample.dmp");
    EXPECT_EQ(archive.members[1].name, "VeskTessaro_high_cpu-logs.zip");
    EXPECT_EQ(archive.members[1].content, "high cpu logs");
    expect_small_dump_of(archive.members[0].content, host_id);
}

}  // namespace
