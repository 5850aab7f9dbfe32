#pragma once

// The test child program (child_program.cpp) and small helpers around it for
// the tests that start real processes under Wine.

#include <string>

#include <windows.h>

#include <vesk/platform/channel.h>

namespace vesk::platform::testing {

// The child program's Windows path (Wine maps the Linux root to drive Z:).
inline std::string child_program_path() {
    std::string path = NOLLARD_TEST_CHILD_PATH;
    if (!path.empty() && path[0] == '/') {
        path = "Z:" + path;
    }
    for (char& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    return path;
}

inline std::wstring widen(const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           wide.data(), static_cast<int>(wide.size()));
    wide.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    return wide;
}

inline std::string narrow(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    return bytes;
}

// Everything that arrives on a pipe's read end until the writer closes it.
inline std::string read_all(HANDLE read_end) {
    std::string text;
    char buffer[512];
    DWORD got = 0;
    while (ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got != 0) {
        text.append(buffer, got);
    }
    return text;
}

// A copy of the child program under another name (for tests that find
// processes by their executable's file name).
inline bool copy_child_program(const std::wstring& target) {
    return CopyFileW(widen(child_program_path()).c_str(), target.c_str(), FALSE) != FALSE;
}

}  // namespace vesk::platform::testing
