// A windowed program shaped like vesktessaro_nollard.exe for the dump tests:
// its entry function answers a dump request first thing, as that program's
// must. Otherwise its arguments choose what it does ("{pid}" in any of them
// is replaced by this process's id):
//   sleep MS                            sleep MS milliseconds; exit 0
//   dump PATH                           write_process_dump_via_child(PATH); exit 0 when true, else
//   1 create ORIGIN ID DELETE_OLD WRITE   create_sentry_dump (flags 0 or 1); exit 0 when true, else
//   1 spawn ARGS...                       start this program with ARGS and wait; exit with its code
// Exit 100 when the program cannot start its copy, 101 on an exception, 102
// for unknown arguments. NOLLARD_DUMP_DEADLINE_MS, when set, replaces the
// 15 seconds that dump and create give the dump child: Wine writes a dump of
// a process slowly (seconds), and the tests run beside others.
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <cwchar>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include <vesk/platform/process.h>
#include <vesk/util/dump_child.h>
#include <vesk/util/executable_path.h>
#include <vesk/util/platform_win.h>
#include <vesk/util/sentry_dump.h>

namespace {

std::string argument(const wchar_t* text) {
    std::string value = vesk::util::platform::wide_to_utf8(text);
    const std::string own_id = std::to_string(GetCurrentProcessId());
    for (std::size_t at = value.find("{pid}"); at != std::string::npos;
         at = value.find("{pid}", at + own_id.size())) {
        value.replace(at, 5, own_id);
    }
    return value;
}

int spawn(const std::vector<std::string>& arguments) {
    vesk::platform::Process copy(
        vesk::util::platform::wide_to_utf8(vesk::util::process::WinExecutablePathProvider().get()));
    for (const std::string& value : arguments) {
        copy.addArgument(value);
    }
    if (copy.run() != vesk::platform::Process::Status::finished) {
        return 100;
    }
    return copy.exitCode();
}

int serve(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.push_back(argument(argv[i]));
    }
    const vesk::util::process::WinExecutablePathProvider self;
    std::optional<vesk::util::platform::scoped_dump_child_launch> launch;
    wchar_t deadline[32] = {};
    if (GetEnvironmentVariableW(L"NOLLARD_DUMP_DEADLINE_MS", deadline, 32) != 0) {
        launch.emplace(self, std::chrono::milliseconds(std::wcstoul(deadline, nullptr, 10)));
    }
    if (args.size() == 2 && args[0] == "sleep") {
        Sleep(static_cast<DWORD>(std::strtoul(args[1].c_str(), nullptr, 10)));
        return 0;
    }
    if (args.size() == 2 && args[0] == "dump") {
        return vesk::util::platform::write_process_dump_via_child(args[1]) ? 0 : 1;
    }
    if (args.size() == 5 && args[0] == "create") {
        return vesk::util::platform::create_sentry_dump(args[1], args[2], args[3] == "1",
                                                        args[4] == "1")
                   ? 0
                   : 1;
    }
    if (!args.empty() && args[0] == "spawn") {
        return spawn(std::vector<std::string>(args.begin() + 1, args.end()));
    }
    return 102;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*command_line*/,
                    int /*show*/) {
    if (const auto code = vesk::util::platform::run_dump_child_if_requested(__argc, __wargv)) {
        return *code;
    }
    try {
        return serve(__argc, __wargv);
    } catch (const std::exception&) {
        return 101;
    }
}
