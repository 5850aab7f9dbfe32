// Stands in for the dump child in the tests of write_process_dump_via_child.
// It expects "--dump-parent <pid> <path>" (exit 90 otherwise) and does what
// the variable NOLLARD_DUMP_STUB says:
//   write    writes its three arguments, one per line (UTF-8), to the path; exit 0
//   empty    creates the file empty; exit 0
//   missing  writes nothing; exit 0
//   fail     writes "partial" to the path; exit 7
//   hang     writes "partial" to the path, then sleeps 60 seconds
#include <windows.h>

#include <string>

namespace {

std::string utf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    return bytes;
}

bool write_file(const std::wstring& path, const std::string& bytes) {
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const BOOL ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4 || std::wstring(argv[1]) != L"--dump-parent") {
        return 90;
    }
    wchar_t mode[64] = {};
    GetEnvironmentVariableW(L"NOLLARD_DUMP_STUB", mode, 64);
    const std::wstring path = argv[3];
    const std::wstring what = mode;
    if (what == L"write") {
        return write_file(path,
                          utf8(std::wstring(argv[1]) + L"\n" + argv[2] + L"\n" + argv[3] + L"\n"))
                   ? 0
                   : 91;
    }
    if (what == L"empty") {
        return write_file(path, "") ? 0 : 91;
    }
    if (what == L"missing") {
        return 0;
    }
    if (what == L"fail") {
        write_file(path, "partial");
        return 7;
    }
    if (what == L"hang") {
        write_file(path, "partial");
        Sleep(60000);
        return 0;
    }
    return 92;
}
