#include <vesk/util/dump_child.h>

#include <cwchar>
#include <exception>
#include <vector>

#include <windows.h>
// After windows.h, which they need.
#include <dbghelp.h>
#include <tlhelp32.h>

#include <utils/string_format.h>
#include <vesk/util/executable_path.h>
#include <vesk/util/platform_win.h>
#include <vesk/util/suite_files.h>

#include "log_line.h"

namespace vesk::util::platform {
namespace {

const char* const function_name = "vesk::util::platform::run_dump_child_if_requested";
const wchar_t* const request_switch = L"--dump-parent";

// Thread stacks, thread contexts, the module list and the system
// information: what a crash report needs to show where each thread stood.
// Stack memory is filtered down to the values that rebuild the stack trace,
// and no heap or data section goes in, so that little of what the user typed
// can end up in the file.
const MINIDUMP_TYPE dump_type = static_cast<MINIDUMP_TYPE>(MiniDumpNormal | MiniDumpFilterMemory);

// Rights that MiniDumpWriteDump needs on the dumped process; they also let
// the checks ask for its image and start time.
const DWORD dump_access = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;

// The longest path the platform can name (in UTF-16 units, NUL included).
constexpr DWORD longest_path = 32768;

void refuse(const std::string& text) {
    VESK_UTIL_LOG(spdlog::level::warn, function_name, text);
}

class owned_handle {
public:
    explicit owned_handle(HANDLE handle = nullptr) noexcept : handle_(handle) {}
    owned_handle(const owned_handle&) = delete;
    owned_handle& operator=(const owned_handle&) = delete;
    ~owned_handle() { reset(); }

    HANDLE get() const noexcept { return handle_; }
    bool valid() const noexcept { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    void reset() noexcept {
        if (valid()) {
            CloseHandle(handle_);
        }
        handle_ = nullptr;
    }

private:
    HANDLE handle_;
};

bool same_text_ignoring_case(const std::wstring& left, const std::wstring& right) {
    return CompareStringOrdinal(left.data(), static_cast<int>(left.size()), right.data(),
                                static_cast<int>(right.size()), TRUE) == CSTR_EQUAL;
}

bool ends_with(const std::wstring& text, const std::wstring& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Characters that would make a file name mean another file or stream than
// it reads: separators, the stream marker, wildcards, and control characters.
bool is_plain_name_part(const std::wstring& text) {
    for (const wchar_t c : text) {
        if (c < 0x20 || std::wcschr(L"\\/:*?\"<>|", c) != nullptr) {
            return false;
        }
    }
    return true;
}

// The id of the process that started this one; 0 when it cannot be found.
DWORD parent_process_id() {
    const owned_handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.valid()) {
        return 0;
    }
    const DWORD self = GetCurrentProcessId();
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        if (entry.th32ProcessID == self) {
            return entry.th32ParentProcessID;
        }
    }
    return 0;
}

std::wstring process_image(HANDLE process) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD length = static_cast<DWORD>(buffer.size());
        if (QueryFullProcessImageNameW(process, 0, buffer.data(), &length)) {
            return std::wstring(buffer.data(), length);
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || buffer.size() >= longest_path) {
            return {};
        }
        buffer.resize(longest_path);
    }
}

// Whether two paths name one file: the same volume and file index, whatever
// the spelling (case, short names, links).
bool same_file(const std::wstring& left, const std::wstring& right) {
    BY_HANDLE_FILE_INFORMATION info[2] = {};
    const std::wstring* paths[2] = {&left, &right};
    for (int i = 0; i < 2; ++i) {
        if (paths[i]->empty()) {
            return false;
        }
        const owned_handle file(CreateFileW(paths[i]->c_str(), FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, 0, nullptr));
        if (!file.valid() || !GetFileInformationByHandle(file.get(), &info[i])) {
            return false;
        }
    }
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
           info[0].nFileIndexHigh == info[1].nFileIndexHigh &&
           info[0].nFileIndexLow == info[1].nFileIndexLow;
}

bool creation_time(HANDLE process, ULARGE_INTEGER& time) {
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) {
        return false;
    }
    time.LowPart = created.dwLowDateTime;
    time.HighPart = created.dwHighDateTime;
    return true;
}

// Whether the opened process runs this executable and is the one that
// started this process: a process that came later merely reuses the id of a
// parent that has ended.
bool is_own_parent(HANDLE parent) {
    if (!same_file(process_image(parent), process::WinExecutablePathProvider().get())) {
        refuse("the parent process runs another executable");
        return false;
    }
    ULARGE_INTEGER parent_start{};
    ULARGE_INTEGER own_start{};
    if (!creation_time(parent, parent_start) || !creation_time(GetCurrentProcess(), own_start) ||
        parent_start.QuadPart > own_start.QuadPart) {
        refuse("the process was started after this one");
        return false;
    }
    return true;
}

int write_dump(DWORD parent_id, const std::wstring& dump_path) {
    if (parent_process_id() != parent_id) {
        refuse(utils::string::format("process %lu is not the parent of this process",
                                     static_cast<unsigned long>(parent_id)));
        return dump_child_exit::not_the_parent;
    }
    const owned_handle parent(OpenProcess(dump_access, FALSE, parent_id));
    if (!parent.valid()) {
        refuse(utils::string::format("cannot open process %lu: 0x%08lX",
                                     static_cast<unsigned long>(parent_id), GetLastError()));
        return dump_child_exit::dump_failed;
    }
    if (!is_own_parent(parent.get())) {
        return dump_child_exit::not_the_parent;
    }

    owned_handle file(CreateFileW(dump_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        refuse(
            utils::string::format("cannot create %ls: 0x%08lX", dump_path.c_str(), GetLastError()));
        return dump_child_exit::dump_failed;
    }
    if (!MiniDumpWriteDump(parent.get(), parent_id, file.get(), dump_type, nullptr, nullptr,
                           nullptr)) {
        const DWORD error = GetLastError();
        file.reset();
        DeleteFileW(dump_path.c_str());
        refuse(utils::string::format("MiniDumpWriteDump failed: 0x%08lX", error));
        return dump_child_exit::dump_failed;
    }
    return dump_child_exit::written;
}

int serve_request(int argc, wchar_t** argv) {
    if (argc != 4 || argv[2] == nullptr || argv[3] == nullptr) {
        refuse("expected --dump-parent <process id> <dump path>");
        return dump_child_exit::malformed_request;
    }
    const std::optional<std::uint32_t> parent_id = parse_dump_parent_id(argv[2]);
    if (!parent_id) {
        refuse("the process id is not a decimal number");
        return dump_child_exit::malformed_request;
    }
    const std::wstring dump_path = argv[3];
    std::wstring dump_folder;
    try {
        dump_folder = utf8_to_wide(dump_directory_path());
    } catch (const std::exception& error) {
        refuse(utils::string::format("no dump folder: %s", error.what()));
        return dump_child_exit::path_refused;
    }
    if (!is_dump_file_of(dump_path, dump_folder, *parent_id)) {
        refuse("the path is no dump file of the parent in the dump folder");
        return dump_child_exit::path_refused;
    }
    return write_dump(*parent_id, dump_path);
}

}  // namespace

std::optional<std::uint32_t> parse_dump_parent_id(const std::wstring& text) {
    if (text.empty() || text.size() > 10 || text[0] == L'0') {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - L'0');
    }
    if (value > 0xFFFFFFFFu) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

bool is_dump_file_of(const std::wstring& path, const std::wstring& dump_folder,
                     std::uint32_t parent_id) {
    const std::size_t separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos || dump_folder.empty() ||
        !same_text_ignoring_case(path.substr(0, separator), dump_folder)) {
        return false;
    }
    const std::wstring name = path.substr(separator + 1);
    const std::wstring prefix = L"vesktessaro_" + std::to_wstring(parent_id);
    const std::wstring suffix = L"_sample.dmp";
    if (name.compare(0, prefix.size(), prefix) != 0 || !ends_with(name, suffix)) {
        return false;
    }
    for (const wchar_t* infix : {L"_agent_", L"_updater_", L"_voice_"}) {
        const std::wstring head = prefix + infix;
        if (name.size() < head.size() + suffix.size() || name.compare(0, head.size(), head) != 0) {
            continue;
        }
        return is_plain_name_part(
            name.substr(head.size(), name.size() - head.size() - suffix.size()));
    }
    return false;
}

std::optional<int> run_dump_child_if_requested(int argc, wchar_t** argv) {
    if (argc < 2 || argv == nullptr || argv[1] == nullptr ||
        std::wcscmp(argv[1], request_switch) != 0) {
        return std::nullopt;
    }
    try {
        return serve_request(argc, argv);
    } catch (...) {
        // Nothing may escape the entry function; the parent sees the code.
        return dump_child_exit::dump_failed;
    }
}

}  // namespace vesk::util::platform
