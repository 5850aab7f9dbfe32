// A small console program that the launcher, termination and restart tests
// start as a child. What it does depends on its arguments:
//   (none)          sleep 60 seconds, then exit 0 (a stand-in for a suite process)
//   exit N          exit with code N
//   print TEXT      write TEXT to standard output
//   sleep MS        sleep MS milliseconds, then exit 0
//   args            write each argument after "args", as CommandLineToArgvW
//                   splits them, in brackets, one per line
//   stdhandles      write "in=X out=X err=X", X being 1 for a standard handle
//                   that is set and 0 for none
//   env NAME        write the variable's value, or "<unset>"
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cwchar>
#include <string>

namespace {

void write(const std::wstring& text) {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE) {
        return;
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    DWORD written = 0;
    WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

bool set(DWORD id) {
    const HANDLE handle = GetStdHandle(id);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

}  // namespace

int wmain() {
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (argv == nullptr) {
        return 90;
    }
    const std::wstring mode = count > 1 ? argv[1] : L"";
    const std::wstring value = count > 2 ? argv[2] : L"";
    int code = 0;
    if (mode.empty()) {
        Sleep(60000);
    } else if (mode == L"exit") {
        code = std::wcstol(value.c_str(), nullptr, 10);
    } else if (mode == L"print") {
        write(value);
    } else if (mode == L"sleep") {
        Sleep(static_cast<DWORD>(std::wcstoul(value.c_str(), nullptr, 10)));
    } else if (mode == L"args") {
        for (int i = 2; i < count; ++i) {
            write(L"[" + std::wstring(argv[i]) + L"]\n");
        }
    } else if (mode == L"stdhandles") {
        write(L"in=" + std::to_wstring(set(STD_INPUT_HANDLE)) + L" out=" +
              std::to_wstring(set(STD_OUTPUT_HANDLE)) + L" err=" +
              std::to_wstring(set(STD_ERROR_HANDLE)));
    } else if (mode == L"env") {
        wchar_t buffer[4096] = {};
        const DWORD length = GetEnvironmentVariableW(value.c_str(), buffer, 4096);
        write(length == 0 || length >= 4096 ? L"<unset>" : std::wstring(buffer, length));
    } else {
        code = 91;
    }
    LocalFree(argv);
    return code;
}
