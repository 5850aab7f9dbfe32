#pragma once

// Windows helpers for the Strell tests: finding the kit window that a
// listener thread created.

#include <cstring>

#include <windows.h>

#include <quennic/util/thread.h>

namespace quorvane::strell::testing {

inline bool IsKitWindow(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof(name));
    return std::strcmp(name, "QuennicRunLoopWindow") == 0;
}

// The kit window (top-level or message-only) that thread owns, waiting up to
// about five seconds for it to appear; null if none does.
inline HWND WaitForKitWindow(const quennic::util::Thread& thread) {
    struct Search {
        DWORD threadId = 0;
        HWND found = nullptr;
    } search;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        search.threadId = thread.GetSystemId();
        if (search.threadId != 0) {
            EnumThreadWindows(
                search.threadId,
                [](HWND window, LPARAM data) -> BOOL {
                    if (IsKitWindow(window)) {
                        reinterpret_cast<Search*>(data)->found = window;
                        return FALSE;
                    }
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&search));
            // Message-only windows are not enumerated with the thread's.
            for (HWND window =
                     FindWindowExA(HWND_MESSAGE, nullptr, "QuennicRunLoopWindow", nullptr);
                 window != nullptr && search.found == nullptr;
                 window = FindWindowExA(HWND_MESSAGE, window, "QuennicRunLoopWindow", nullptr)) {
                if (GetWindowThreadProcessId(window, nullptr) == search.threadId) {
                    search.found = window;
                }
            }
        }
        if (search.found != nullptr) {
            return search.found;
        }
        Sleep(5);
    }
    return nullptr;
}

}  // namespace quorvane::strell::testing
