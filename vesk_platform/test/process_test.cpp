/*
 * Checks Process end to end. Command-line quoting is checked through commandLine alone, and the
 * exact CreateProcessW arguments through a recording fake installed with ScopedCreateProcessCall.
 * Real children of the test child program are also run, and their output comes back through a
 * redirected standard output channel. A held fake creates the child and blocks start, so another
 * thread can call terminate before the hand-over. The environment tests build and parse blocks
 * directly, then let a child print a variable; the fakes record into globals that each test using
 * them resets first.
 */
#include <vesk/platform/process.h>

#include <chrono>
#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nollard/testing/log_capture.h>
#include <nollard/testing/win_test_support.h>
#include <utils/utf8.h>
#include "child_support.h"

namespace {

using vesk::platform::Channel;
using vesk::platform::Process;
using vesk::platform::ScopedCreateProcessCall;
using vesk::platform::testing::child_program_path;
using vesk::platform::testing::read_all;
using vesk::platform::testing::widen;

// Runs the child program with the given arguments and returns its standard output.
std::string child_output(const std::vector<std::string>& arguments) {
    // Output is read before wait. read_all returns once the child's write end closes, which start
    // arranges by closing the parent's copy. A failed start gives a marker text that no test
    // expects.
    Process process(child_program_path());
    for (const auto& argument : arguments) {
        process.addArgument(argument);
    }
    if (!process.start(false, {Channel::standardOutput})) {
        return "<not started>";
    }
    std::string text = read_all(process.channel(Channel::standardOutput)->handle(0));
    process.wait();
    return text;
}

TEST(ProcessCommandLine, Table_QuotesOnlyWhatNeedsIt) {
    struct Case {
        std::vector<std::string> arguments;
        std::wstring expected;
    };
    const Case cases[] = {
        {{}, LR"("C:\Program Files\a.exe")"},
        {{"--dump-parent", "1234", R"(C:\Temp\VeskTessaroDumps\d.dmp)"},
         LR"("C:\Program Files\a.exe" --dump-parent 1234 C:\Temp\VeskTessaroDumps\d.dmp)"},
        {{R"(C:\Users\Jo Ann\d.dmp)"}, LR"("C:\Program Files\a.exe" "C:\Users\Jo Ann\d.dmp")"},
        {{""}, LR"("C:\Program Files\a.exe" "")"},
        {{"tab\there"}, L"\"C:\\Program Files\\a.exe\" \"tab\there\""},
        {{R"(say "hi")"}, LR"("C:\Program Files\a.exe" "say \"hi\"")"},
        {{R"(a\\"b)"}, LR"("C:\Program Files\a.exe" "a\\\\\"b")"},
        {{R"(C:\with space\)"}, LR"("C:\Program Files\a.exe" "C:\with space\\")"},
        {{R"(C:\plain\)"}, LR"("C:\Program Files\a.exe" C:\plain\)"},
    };
    for (const Case& c : cases) {
        // A fresh Process per case, so arguments do not pile up from one case to the next.
        Process process(R"(C:\Program Files\a.exe)");
        for (const auto& argument : c.arguments) {
            process.addArgument(argument);
        }
        EXPECT_EQ(process.commandLine(), c.expected);
    }
}

TEST(ProcessCommandLine, TrickyArguments_ReachTheChildUnchanged) {
    // The child splits its command line with CommandLineToArgvW and prints each piece in brackets.
    // An empty argument therefore shows as [], and a lost or split argument changes the lines. The
    // last argument is multi-byte UTF-8.
    const std::vector<std::string> arguments = {
        R"(C:\Users\Jo Ann\d.dmp)", "",         "two  spaces", R"(quote " inside)", R"(ends\)",
        R"(ends with space\ )",     R"(a\\"b)", "caf\xC3\xA9"};
    // args is the child's mode; only the arguments after it are echoed.
    std::vector<std::string> all = {"args"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::string expected;
    for (const auto& argument : arguments) {
        expected += "[" + argument + "]\n";
    }
    EXPECT_EQ(child_output(all), expected);
}

TEST(ProcessStart, ExecutableInAFolderWithSpaces_Starts) {
    nollard::testing::temp_folder folder;
    const std::wstring spaced = folder.wide() + L"\\folder with spaces";
    ASSERT_TRUE(CreateDirectoryW(spaced.c_str(), nullptr));
    const std::wstring program = spaced + L"\\child program.exe";
    // With a null application name, the quoted executable on the command line must name this file
    // and not be cut at the first space.
    ASSERT_TRUE(vesk::platform::testing::copy_child_program(program));
    Process process(vesk::platform::testing::narrow(program));
    process.addArgument("exit");
    process.addArgument("3");
    EXPECT_EQ(process.run(), Process::Status::finished);
    // run reports the child's own exit code, 3.
    EXPECT_EQ(process.exitCode(), 3);
}

// What the last CreateProcessW call received.
struct RecordedStart {
    // Each field holds one argument of the last call, reduced to a flag where only null versus
    // non-null matters.
    int calls = 0;
    bool applicationNameNull = false;
    std::wstring commandLine;
    BOOL inherit = FALSE;
    DWORD flags = 0;
    bool environmentNull = false;
    bool directoryNull = false;
    DWORD size = 0;
    DWORD startupFlags = 0;
    HANDLE input = nullptr;
    HANDLE output = nullptr;
    HANDLE error = nullptr;
    bool attributeList = false;
};
// The record outlives each test, so every test that installs failing_create resets it first.
RecordedStart g_recorded;

BOOL WINAPI failing_create(LPCWSTR application, LPWSTR line, LPSECURITY_ATTRIBUTES,
                           LPSECURITY_ATTRIBUTES, BOOL inherit, DWORD flags, LPVOID environment,
                           LPCWSTR directory, LPSTARTUPINFOW startup, LPPROCESS_INFORMATION) {
    // Nothing is created and the process information is left zero, so start takes its failure
    // path. The 1234 set below is the error start must hand back unchanged.
    ++g_recorded.calls;
    g_recorded.applicationNameNull = application == nullptr;
    g_recorded.commandLine = line;
    g_recorded.inherit = inherit;
    g_recorded.flags = flags;
    g_recorded.environmentNull = environment == nullptr;
    g_recorded.directoryNull = directory == nullptr;
    g_recorded.size = startup->cb;
    g_recorded.startupFlags = startup->dwFlags;
    g_recorded.input = startup->hStdInput;
    g_recorded.output = startup->hStdOutput;
    g_recorded.error = startup->hStdError;
    // The attribute list is reachable only through the extended structure, so it is looked at only
    // when cb says that structure was passed.
    g_recorded.attributeList =
        startup->cb == sizeof(STARTUPINFOEXW) &&
        reinterpret_cast<LPSTARTUPINFOEXW>(startup)->lpAttributeList != nullptr;
    SetLastError(1234);
    return FALSE;
}

TEST(ProcessStart, DetachedWithoutStreams_PassesTheFlagsAndNothingToInherit) {
    // Reset before installing the fake, so calls counts only this test's start.
    g_recorded = {};
    const ScopedCreateProcessCall fake(&failing_create);
    Process process(R"(C:\x\agent.exe)");
    EXPECT_FALSE(process.start(true, {}));
    EXPECT_EQ(GetLastError(), 1234u) << "the platform's error must stand";
    ASSERT_EQ(g_recorded.calls, 1);
    EXPECT_TRUE(g_recorded.applicationNameNull);
    EXPECT_EQ(g_recorded.commandLine, LR"("C:\x\agent.exe")");
    // The value start forms from CREATE_UNICODE_ENVIRONMENT plus DETACHED_PROCESS. Inheritance is
    // off, and with nothing configured the environment and directory are null.
    EXPECT_EQ(g_recorded.flags, 0x408u);
    EXPECT_EQ(g_recorded.inherit, FALSE);
    EXPECT_TRUE(g_recorded.environmentNull);
    EXPECT_TRUE(g_recorded.directoryNull);
    // The plain STARTUPINFOW size, since no handle list is built, and no STARTF_USESTDHANDLES
    // because no streams were asked for.
    EXPECT_EQ(g_recorded.size, 104u);
    EXPECT_EQ(g_recorded.startupFlags, 0u);
}

TEST(ProcessStart, OnlyStandardOutput_ListsOneHandleAndLeavesTheOthersNull) {
    g_recorded = {};
    const ScopedCreateProcessCall fake(&failing_create);
    Process process(R"(C:\x\agent.exe)");
    EXPECT_FALSE(process.start(false, {Channel::standardOutput}));
    EXPECT_EQ(GetLastError(), 1234u);
    ASSERT_EQ(g_recorded.calls, 1);
    // Here the Unicode environment flag comes with EXTENDED_STARTUPINFO_PRESENT instead of
    // DETACHED_PROCESS. Inheritance is on because the handle list limits it.
    EXPECT_EQ(g_recorded.flags, 0x80400u);
    EXPECT_EQ(g_recorded.inherit, TRUE);
    // The extended structure's size, with a non-null attribute list behind it.
    EXPECT_EQ(g_recorded.size, 112u);
    EXPECT_TRUE(g_recorded.attributeList);
    EXPECT_EQ(g_recorded.startupFlags, static_cast<DWORD>(STARTF_USESTDHANDLES));
    // Input and error were not listed, so their slots stay null.
    EXPECT_EQ(g_recorded.input, nullptr);
    EXPECT_EQ(g_recorded.error, nullptr);
    EXPECT_NE(g_recorded.output, nullptr);
    // clearChannels ran on the failure, closing the pipe that had been built for output.
    EXPECT_EQ(process.channel(Channel::standardOutput), nullptr)
        << "a failed start empties the channel slots";
}

TEST(ProcessStart, InvalidUtf8_ThrowsBadConversionBeforeAnyProcess) {
    g_recorded = {};
    const ScopedCreateProcessCall fake(&failing_create);
    // The same invalid text goes into each of the four values that start converts.
    const std::string bad = "bad\xFF";
    Process executable(bad);
    Process argument("C:\\x.exe");
    argument.addArgument(bad);
    Process folder("C:\\x.exe");
    folder.setWorkingDirectory(bad);
    Process environment("C:\\x.exe");
    environment.setEnvironmentVariable("NOLLARD_TEST", bad);
    // Each Process must throw range_error from its own conversion; if start returns instead, the
    // loop fails the test.
    for (Process* process : {&executable, &argument, &folder, &environment}) {
        try {
            process->start(false, {});
            ADD_FAILURE() << "no exception";
        } catch (const std::range_error& error) {
            EXPECT_STREQ(error.what(), "bad conversion");
        }
    }
    // No call reached the fake, because every conversion runs before CreateProcessW.
    EXPECT_EQ(g_recorded.calls, 0);
}

TEST(ProcessRun, ChildExitsWithSeven_GivesSeven) {
    Process process(child_program_path());
    process.addArgument("exit");
    process.addArgument("7");
    // -1 is the stored value until a wait reads an exit code.
    EXPECT_EQ(process.exitCode(), -1) << "before any wait";
    EXPECT_EQ(process.run(), Process::Status::finished);
    EXPECT_EQ(process.exitCode(), 7);
}

TEST(ProcessTerminate, SleepingChild_EndsWithExitCodeZero) {
    Process process(child_program_path());
    process.addArgument("sleep");
    process.addArgument("60000");
    // Not detached and no streams; terminate follows at once.
    ASSERT_TRUE(process.start(false, {}));
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_TRUE(process.terminate());
    EXPECT_TRUE(process.wait());
    // TerminateProcess is called with 0, so the ended child reports 0 rather than a code of its
    // own.
    EXPECT_EQ(process.exitCode(), 0);
    // Far below the child's 60000 ms sleep, so the child was ended rather than waited out.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
}

// A CreateProcessW that creates the child and then holds the start until
// released, so that another thread can call terminate meanwhile.
struct HeldCreate {
    // created is signalled once the child exists, and release lets the fake return.
    HANDLE created = nullptr;
    HANDLE release = nullptr;
    DWORD childId = 0;
};
HeldCreate g_held;

BOOL WINAPI held_create(LPCWSTR application, LPWSTR line, LPSECURITY_ATTRIBUTES processAttributes,
                        LPSECURITY_ATTRIBUTES threadAttributes, BOOL inherit, DWORD flags,
                        LPVOID environment, LPCWSTR directory, LPSTARTUPINFOW startup,
                        LPPROCESS_INFORMATION information) {
    // The real call, so a child really exists while start is still inside CreateProcessW.
    const BOOL created =
        CreateProcessW(application, line, processAttributes, threadAttributes, inherit, flags,
                       environment, directory, startup, information);
    g_held.childId = created ? information->dwProcessId : 0;
    SetEvent(g_held.created);
    // Holds start until the test releases it, at most 10 s, so a failing test does not hang.
    WaitForSingleObject(g_held.release, 10000);
    return created;
}

TEST(ProcessTerminate, DuringStart_FindsNoChildUntilStartHandsItOver) {
    // Manual-reset events, so a wait that comes after SetEvent still succeeds.
    g_held.created = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_held.release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Process process(child_program_path());
    process.addArgument("sleep");
    process.addArgument("60000");
    bool started = false;
    {
        const ScopedCreateProcessCall held(&held_create);
        // started is written by this thread and read only after join.
        std::thread starting([&] { started = process.start(false, {}); });
        EXPECT_EQ(WaitForSingleObject(g_held.created, 10000), WAIT_OBJECT_0);
        // Opened by id before start returns, so the test can check later that terminate did not
        // end it.
        const HANDLE child = OpenProcess(SYNCHRONIZE, FALSE, g_held.childId);
        // processInformation_ has not been handed over yet, so terminate must find no child.
        EXPECT_FALSE(process.terminate()) << "terminate read what start was still writing";
        SetEvent(g_held.release);
        starting.join();
        ASSERT_NE(child, nullptr);
        // A zero timeout that returns WAIT_TIMEOUT means the child is still running.
        EXPECT_EQ(WaitForSingleObject(child, 0), static_cast<DWORD>(WAIT_TIMEOUT))
            << "the child was ended before start returned";
        CloseHandle(child);
    }
    // After the hand-over, terminate finds the child and wait reads exit code 0.
    ASSERT_TRUE(started);
    EXPECT_TRUE(process.terminate());
    EXPECT_TRUE(process.wait());
    EXPECT_EQ(process.exitCode(), 0);
    CloseHandle(g_held.created);
    CloseHandle(g_held.release);
}

TEST(ProcessStart, RedirectedOutput_CarriesTheChildsText) {
    // print writes its text with no newline, so the whole output is exactly hi.
    EXPECT_EQ(child_output({"print", "hi"}), "hi");
}

TEST(ProcessStart, OnlyOutputRedirected_ChildHasNoInputOrErrorHandle) {
    // Only output was listed, so with STARTF_USESTDHANDLES the child sees null input and error
    // handles.
    EXPECT_EQ(child_output({"stdhandles"}), "in=0 out=1 err=0");
}

TEST(ProcessStart, RedirectedStreams_ParentKeepsOnlyItsOwnEnds) {
    Process process(child_program_path());
    process.addArgument("exit");
    process.addArgument("0");
    // All three streams are redirected. After start the parent holds the write end of input and
    // the read ends of output and error, and its copies of the child's ends are closed.
    ASSERT_TRUE(process.start(
        false, {Channel::standardInput, Channel::standardOutput, Channel::standardError}));
    const auto input = process.channel(Channel::standardInput);
    const auto output = process.channel(Channel::standardOutput);
    const auto error = process.channel(Channel::standardError);
    ASSERT_TRUE(input && output && error);
    EXPECT_TRUE(input->isOpen(Channel::writeEnd));
    EXPECT_FALSE(input->isOpen(Channel::readEnd));
    EXPECT_TRUE(output->isOpen(Channel::readEnd));
    EXPECT_FALSE(output->isOpen(Channel::writeEnd));
    EXPECT_TRUE(error->isOpen(Channel::readEnd));
    EXPECT_FALSE(error->isOpen(Channel::writeEnd));
    // The child ignores its streams and exits 0, so wait returns without any reading.
    EXPECT_TRUE(process.wait());
}

// Whether a child started by `start` holds the write end of an inheritable
// pipe of ours: once our own write end is closed, the pipe is broken unless
// someone else still holds that end.
template <class Start>
bool child_holds_inheritable_pipe(Start start) {
    // Both ends are inheritable, so any child created with inheritance on and no handle list also
    // takes the write end.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inheritable, 0)) {
        ADD_FAILURE() << "CreatePipe failed";
        return false;
    }
    const HANDLE child = start();
    // With our write end closed, PeekNamedPipe succeeds only while another process still holds a
    // write end; otherwise the pipe is broken and the call fails.
    CloseHandle(write_end);
    DWORD available = 0;
    const bool held = PeekNamedPipe(read_end, nullptr, 0, nullptr, &available, nullptr) != FALSE;
    // The child is ended and waited for before the read end is closed, so the next probe starts
    // clean.
    if (child != nullptr) {
        TerminateProcess(child, 0);
        WaitForSingleObject(child, 5000);
        CloseHandle(child);
    }
    CloseHandle(read_end);
    return held;
}

TEST(ProcessStart, RedirectedStreams_ChildInheritsNoOtherHandle) {
    const std::wstring program = widen(child_program_path());
    // Calibrates the probe. A plain CreateProcessW with inheritance on must pass the pipe on, or
    // the later false results would prove nothing.
    const bool inherit_all = child_holds_inheritable_pipe([&] {
        std::wstring line = L"\"" + program + L"\" sleep 60000";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                       &info);
        CloseHandle(info.hThread);
        return info.hProcess;
    });
    ASSERT_TRUE(inherit_all) << "the probe cannot see an inherited handle";

    // Without streams, start turns inheritance off; with one stream, the handle list allows only
    // the child's pipe end. Neither child may hold the probe's pipe.
    for (const bool redirect : {false, true}) {
        Process process(child_program_path());
        process.addArgument("sleep");
        process.addArgument("60000");
        const bool held = child_holds_inheritable_pipe([&]() -> HANDLE {
            const bool started = redirect ? process.start(false, {Channel::standardOutput})
                                          : process.start(false, {});
            if (!started) {
                return nullptr;
            }
            // A second handle, so the probe can end the child and wait for it; the Process keeps
            // its own handle.
            return OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, process.processId());
        });
        EXPECT_FALSE(held) << (redirect ? "with" : "without") << " redirected streams";
    }
}

TEST(ProcessStart, MissingExecutable_FailsAndWaitGivesMinusOne) {
    Process process("C:\\no\\such\\program.exe");
    // start fails at CreateProcessW, so no handle is stored and every later call finds no child.
    EXPECT_FALSE(process.start(false, {}));
    EXPECT_FALSE(process.wait());
    EXPECT_EQ(process.exitCode(), -1);
    EXPECT_FALSE(process.terminate());
    // run tries start again, since a failed start leaves nothing stored, and it fails the same
    // way.
    EXPECT_EQ(process.run(), Process::Status::failed);
}

TEST(ProcessStart, SecondStart_IsRefused) {
    Process process(child_program_path());
    process.addArgument("exit");
    process.addArgument("0");
    ASSERT_TRUE(process.start(false, {}));
    const std::uint32_t first = process.processId();
    // Refused because hProcess is already set; the process id still names the first child.
    EXPECT_FALSE(process.start(false, {}));
    EXPECT_EQ(process.processId(), first);
    EXPECT_TRUE(process.wait());
}

TEST(ProcessDestructor, RunningChild_KeepsRunning) {
    DWORD id = 0;
    {
        Process process(child_program_path());
        process.addArgument("sleep");
        process.addArgument("60000");
        // Detached, and the Process is destroyed at the end of this block.
        ASSERT_TRUE(process.start(true, {}));
        id = process.processId();
    }
    const HANDLE child = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id);
    ASSERT_NE(child, nullptr);
    // Still running 300 ms after its Process was destroyed. The test then ends the child itself.
    EXPECT_EQ(WaitForSingleObject(child, 300), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the child ended with its Process object";
    TerminateProcess(child, 0);
    CloseHandle(child);
}

TEST(ProcessEnvironment, ParseBlock_SkipsHiddenAndMalformedAndKeepsTheFirst) {
    // =C:=C:\x has "=" at position 0 and NOEQ has none, so both are logged and skipped. A= gives
    // an empty value. Of the two B entries the first stays, and no log line is written for the
    // second.
    const wchar_t block[] = L"=C:=C:\\x\0NOEQ\0A=\0B=1\0B=2\0";
    nollard::testing::log_capture log;
    const auto variables = Process::parseEnvironment(block, "");
    EXPECT_EQ(variables, (Process::Environment{{"A", ""}, {"B", "1"}}));
    EXPECT_EQ(log.text(),
              "warning|vesk::platform::Process::parseEnvironment|"
              "Skipped malformed or hidden environment variable: =C:=C:\\x\n"
              "warning|vesk::platform::Process::parseEnvironment|"
              "Skipped malformed or hidden environment variable: NOEQ\n");
}

TEST(ProcessEnvironment, LogLines_CarryThePackagesFixedSourceLocation) {
    const wchar_t block[] = L"NOEQ\0";
    // The pattern shows only the source file and the function, so the fixed kLogSourceFile name is
    // checked rather than this test's own file.
    nollard::testing::log_capture log("%g|%!");
    Process::parseEnvironment(block, "");
    EXPECT_EQ(log.text(),
              "vesk_platform\\src\\process_win|vesk::platform::Process::parseEnvironment\n");
}

TEST(ProcessEnvironment, ParseBlock_PrefixSelectsNames) {
    const wchar_t block[] = L"VESK_A=1\0OTHER=2\0VESK_B=3\0";
    // Only names starting with VESK_ are kept, so OTHER is dropped.
    EXPECT_EQ(Process::parseEnvironment(block, "VESK_"),
              (Process::Environment{{"VESK_A", "1"}, {"VESK_B", "3"}}));
}

TEST(ProcessEnvironment, NothingConfigured_BuildsNoBlock) {
    Process process("C:\\x.exe");
    // Nothing configured and no token gives the empty block that makes start pass null.
    EXPECT_EQ(process.buildEnvironment(nullptr), L"");
}

TEST(ProcessEnvironment, ConfiguredVariable_ReachesTheChildAndWinsOverTheParents) {
    // Both variables are set in this process for the test: one to be overridden by the
    // configuration and one to be inherited as it is.
    const nollard::testing::scoped_environment parent(L"NOLLARD_CHILD_VAR", L"parent");
    const nollard::testing::scoped_environment kept(L"NOLLARD_KEPT_VAR", L"kept");
    Process process(child_program_path());
    process.setEnvironmentVariable("NOLLARD_CHILD_VAR", "child");
    const std::wstring block = process.buildEnvironment(nullptr);
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(block.back(), L'\0');
    // Parsed back with a prefix, so only the test's own variables need checking.
    const auto parsed = Process::parseEnvironment(block.c_str(), "NOLLARD_");
    EXPECT_EQ(parsed.at("NOLLARD_CHILD_VAR"), "child");
    EXPECT_EQ(parsed.at("NOLLARD_KEPT_VAR"), "kept");

    process.addArgument("env");
    process.addArgument("NOLLARD_CHILD_VAR");
    ASSERT_TRUE(process.start(false, {Channel::standardOutput}));
    // The child prints the variable it sees, which shows that start passed the built block.
    EXPECT_EQ(read_all(process.channel(Channel::standardOutput)->handle(0)), "child");
    EXPECT_TRUE(process.wait());
}

// The entries of a block whose names equal name apart from letter case.
std::vector<std::string> entries_named(const std::wstring& block, const std::string& name) {
    std::vector<std::string> found;
    for (const wchar_t* entry = block.c_str(); *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        const std::string text = utils::string::to_utf8(entry);
        // Searching from position 1 keeps a hidden =C:=... entry from counting as an empty name. A
        // name matches only when "=" falls right after it and the letters agree apart from case.
        const std::size_t equals = text.find('=', 1);
        if (equals == name.size() && _strnicmp(text.c_str(), name.c_str(), name.size()) == 0) {
            found.push_back(text);
        }
    }
    return found;
}

TEST(ProcessEnvironment, ConfiguredNameInAnotherCase_ReplacesTheInheritedVariable) {
    const nollard::testing::scoped_environment mixed(L"Nollard_Mixed_Var", L"parent");
    struct Case {
        std::vector<std::pair<std::string, std::string>> configured;
        std::string expected;
    };
    // Each case must leave exactly one entry for the name, in any case, spelled as configured, and
    // the child must read the configured value.
    const Case cases[] = {
        // Wine's (and Windows') own PATH, whatever its spelling here.
        {{{"path", "C:\\configured"}}, "path=C:\\configured"},
        {{{"NOLLARD_MIXED_VAR", "configured"}}, "NOLLARD_MIXED_VAR=configured"},
        // Configured twice in different case: the later setting stands.
        {{{"nollard_mixed_var", "first"}, {"NOLLARD_Mixed_VAR", "second"}},
         "NOLLARD_Mixed_VAR=second"},
    };
    for (const Case& c : cases) {
        Process process(child_program_path());
        for (const auto& [name, value] : c.configured) {
            process.setEnvironmentVariable(name, value);
        }
        // The first configured name also finds the later spelling, because both the helper and the
        // child's lookup match names apart from case.
        const std::string name = c.configured.front().first;
        EXPECT_THAT(entries_named(process.buildEnvironment(nullptr), name),
                    testing::ElementsAre(c.expected));

        process.addArgument("env");
        process.addArgument(name);
        ASSERT_TRUE(process.start(false, {Channel::standardOutput}));
        EXPECT_EQ(read_all(process.channel(Channel::standardOutput)->handle(0)),
                  c.expected.substr(c.expected.find('=') + 1))
            << name;
        EXPECT_TRUE(process.wait());
    }
}

TEST(ProcessEnvironment, UserToken_BlockHoldsTheUsersVariablesAndTheConfigured) {
    HANDLE token = nullptr;
    // The current process's own token serves as the user token.
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, &token));
    Process process("C:\\x.exe");
    process.setEnvironmentVariable("NOLLARD_TOKEN_VAR", "1");
    const std::wstring block = process.buildEnvironment(token);
    CloseHandle(token);
    const auto parsed = Process::parseEnvironment(block.c_str(), "");
    EXPECT_EQ(parsed.count("NOLLARD_TOKEN_VAR"), 1u);
    // More entries than the one configured variable show that the token's variables were merged
    // in.
    EXPECT_GT(parsed.size(), 1u) << "the user's own variables are missing";
}

TEST(ProcessEnvironment, FailingEnvironmentBlock_LogsAndUsesTheConfiguredAlone) {
    nollard::testing::log_capture log;
    Process process("C:\\x.exe");
    process.setEnvironmentVariable("ONLY", "1");
    // A handle that is no token.
    const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // CreateEnvironmentBlock fails for this handle, so the error path logs and keeps only the
    // configuration.
    const std::wstring block = process.buildEnvironment(event);
    CloseHandle(event);
    EXPECT_THAT(log.text(), testing::StartsWith(
                                "error|vesk::platform::Process::buildEnvironment|Failed to create "
                                "environment block (CreateEnvironmentBlock), error: "));
    // Only the configured entry, its terminator and the block's final NUL remain: six characters
    // plus two, eight in all.
    EXPECT_EQ(block, std::wstring(L"ONLY=1\0\0", 8));
}

TEST(Channel, CloseTwice_TrueThenFalse) {
    Channel channel(Channel::standardOutput);
    EXPECT_EQ(channel.streamId(), Channel::standardOutput);
    // A fresh channel has both pipe ends open.
    EXPECT_TRUE(channel.isOpen(0));
    EXPECT_TRUE(channel.isOpen(1));
    EXPECT_TRUE(channel.close(1));
    // The second close finds the end already set to INVALID_HANDLE_VALUE and returns false without
    // calling CloseHandle.
    EXPECT_FALSE(channel.close(1));
    EXPECT_FALSE(channel.isOpen(1));
    EXPECT_EQ(channel.handle(1), INVALID_HANDLE_VALUE);
    EXPECT_TRUE(channel.isOpen(0));
    // Ends other than 0 and 1 read as closed and cannot be closed.
    EXPECT_FALSE(channel.isOpen(2));
    EXPECT_FALSE(channel.close(-1));
}

}  // namespace
