#pragma once

// Windows test helpers: a scratch folder, environment variables of this
// process, a drive letter of a test's own under Wine, and the process's raw
// mouse registration.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

namespace nollard::testing {

// The process's raw-input registration of the mouse (generic desktop page,
// usage 2), if it has one.
inline bool registered_raw_mouse(RAWINPUTDEVICE& found) {
    RAWINPUTDEVICE devices[8] = {};
    UINT count = 8;
    const UINT listed = GetRegisteredRawInputDevices(devices, &count, sizeof(RAWINPUTDEVICE));
    if (listed == static_cast<UINT>(-1)) {
        return false;
    }
    for (UINT i = 0; i < listed; ++i) {
        if (devices[i].usUsagePage == 0x01 && devices[i].usUsage == 0x02) {
            found = devices[i];
            return true;
        }
    }
    return false;
}

inline void remove_tree(const std::wstring& folder) {
    WIN32_FIND_DATAW data{};
    const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") {
                continue;
            }
            const std::wstring child = folder + L"\\" + name;
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                remove_tree(child);
            } else {
                SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(child.c_str());
            }
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}

// The names in a folder (files and folders), sorted.
inline std::vector<std::wstring> names_in(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data{};
    const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") {
            names.push_back(name);
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

// A fresh folder under the platform's temporary folder, removed with its
// contents at the end.
class temp_folder {
public:
    temp_folder() {
        static std::atomic<int> counter{0};
        wchar_t base[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, base);
        path_ = std::wstring(base) + L"nollard-test-" +
                std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter++);
        remove_tree(path_);
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;
    ~temp_folder() { remove_tree(path_); }

    // No trailing separator.
    const std::wstring& wide() const { return path_; }
    std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

inline void write_bytes(const std::wstring& file, const std::string& bytes) {
    const HANDLE handle =
        CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(handle);
}

// Sets an environment variable of this process for one test.
class scoped_environment {
public:
    scoped_environment(const wchar_t* name, const std::wstring& value) : name_(name) {
        std::wstring buffer(32768, L'\0');
        const DWORD length = GetEnvironmentVariableW(name, buffer.data(), 32768);
        had_value_ = length != 0 && length < 32768;
        if (had_value_) {
            old_value_ = buffer.substr(0, length);
        }
        SetEnvironmentVariableW(name, value.c_str());
    }
    scoped_environment(const scoped_environment&) = delete;
    scoped_environment& operator=(const scoped_environment&) = delete;
    ~scoped_environment() {
        SetEnvironmentVariableW(name_, had_value_ ? old_value_.c_str() : nullptr);
    }

private:
    const wchar_t* name_;
    bool had_value_ = false;
    std::wstring old_value_;
};

// Maps a free drive letter to a folder for the life of the object, so that a
// test can walk up to a drive root of its own: every other root of the Wine
// prefix is shared with the tests that run beside it. Wine keeps drive letters
// as symbolic links in $WINEPREFIX/dosdevices; the link is made and removed by
// the host's ln and rm, which Wine runs for a Windows program, and is polled
// for, because such host programs are not waitable.
class scoped_wine_drive {
public:
    explicit scoped_wine_drive(const std::wstring& folder) {
        const std::string prefix = environment("WINEPREFIX");
        const std::string target = unix_name(folder);
        if (prefix.empty() || target.empty()) {
            return;
        }
        const DWORD used = GetLogicalDrives();
        for (wchar_t letter = L'Y'; letter >= L'M'; --letter) {
            if ((used & (1u << (letter - L'A'))) != 0 || exists(root_of(letter))) {
                continue;
            }
            link_ = prefix + "/dosdevices/" + static_cast<char>(letter - L'A' + 'a') + ":";
            run_host(L"Z:\\bin\\ln", "ln -s \"" + target + "\" \"" + link_ + "\"");
            if (wait_until(root_of(letter), true)) {
                letter_ = letter;
                return;
            }
            // Taken meanwhile (or ln failed): leave that letter alone.
            link_.clear();
        }
    }
    scoped_wine_drive(const scoped_wine_drive&) = delete;
    scoped_wine_drive& operator=(const scoped_wine_drive&) = delete;
    ~scoped_wine_drive() {
        if (letter_ != 0) {
            run_host(L"Z:\\bin\\rm", "rm -f \"" + link_ + "\"");
            wait_until(root_of(letter_), false);
        }
    }

    bool ok() const { return letter_ != 0; }
    // "Q:\" for drive Q.
    std::wstring root() const { return root_of(letter_); }

private:
    static std::wstring root_of(wchar_t letter) { return std::wstring(1, letter) + L":\\"; }

    static bool exists(const std::wstring& root) {
        return GetFileAttributesW(root.c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    static bool wait_until(const std::wstring& root, bool present) {
        for (int i = 0; i < 500; ++i) {
            if (exists(root) == present) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    static std::string environment(const char* name) {
        char buffer[4096] = {};
        const DWORD length = GetEnvironmentVariableA(name, buffer, sizeof buffer);
        return length != 0 && length < sizeof buffer ? std::string(buffer, length) : std::string();
    }

    // The host path behind a Windows path (Wine's own export; absent on Windows).
    static std::string unix_name(const std::wstring& folder) {
        using unix_file_name = char*(CDECL*)(const wchar_t*);
        const auto convert = reinterpret_cast<unix_file_name>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
        if (convert == nullptr) {
            return {};
        }
        char* name = convert(folder.c_str());
        if (name == nullptr) {
            return {};
        }
        std::string result = name;
        HeapFree(GetProcessHeap(), 0, name);
        return result;
    }

    static void run_host(const wchar_t* program, const std::string& command) {
        std::wstring wide(command.size() + 1, L'\0');
        const int length =
            MultiByteToWideChar(CP_UTF8, 0, command.data(), static_cast<int>(command.size()),
                                wide.data(), static_cast<int>(wide.size()));
        wide.resize(static_cast<std::size_t>(length > 0 ? length : 0));
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (CreateProcessW(program, wide.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                           &startup, &process)) {
            if (process.hThread != nullptr) {
                CloseHandle(process.hThread);
            }
            if (process.hProcess != nullptr) {
                CloseHandle(process.hProcess);
            }
        }
    }

    wchar_t letter_ = 0;
    std::string link_;
};

}  // namespace nollard::testing
