/*
 * Gives each test its own empty folder, named from the process id and a per-process counter. The
 * destructor walks the folder depth-first with remove_tree and deletes it. write_bytes creates
 * files inside the folder.
 */
#pragma once

// A fresh folder under the platform's temporary folder for one test, removed
// with everything in it when the test ends.

#include <atomic>
#include <string>

#include <windows.h>

namespace vesk::filesystem::testing {

inline void remove_tree(const std::wstring& folder) {
    WIN32_FIND_DATAW data{};
    // The pattern matches every entry, including "." and "..", which are skipped so the walk never
    // revisits this folder or climbs to its parent.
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
                // Clearing the attributes first lets read-only files be deleted.
                SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(child.c_str());
            }
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    // Comes after the children are gone, because RemoveDirectoryW removes only an empty folder.
    RemoveDirectoryW(folder.c_str());
}

class temp_folder {
public:
    temp_folder() {
        // Static and atomic, so each folder in the process gets its own suffix, even across
        // threads: process 42's first two end in -42-0 and -42-1.
        static std::atomic<int> counter{0};
        wchar_t base[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, base);
        path_ = std::wstring(base) + L"nollard-test-" + std::to_wstring(GetCurrentProcessId()) +
                L"-" + std::to_wstring(counter++);
        // Clears any leftover folder of the same name before it is created again.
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

// CREATE_ALWAYS replaces an existing file; no step reports failure.
inline void write_bytes(const std::wstring& file, const std::string& bytes) {
    const HANDLE handle =
        CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(handle);
}

}  // namespace vesk::filesystem::testing
