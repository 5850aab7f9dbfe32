// suite_peer: plays the suite's side of Nollard's window-message protocol,
// for integration tests and for trying Nollard by hand.
//
//   suite_peer post [--class NAME] MSG [WPARAM [LPARAM]]
//       Posts MSG to the top-level window of class NAME (default
//       "VESK_NOLLARD"). Exit code 2 when no such window exists.
//   suite_peer send [--class NAME] MSG [WPARAM [LPARAM]]
//       Sends it and prints "result=<value>".
//   suite_peer listen [--class NAME] [--register MSG]... [--unregister MSG]...
//                     [--seconds N] [--count N]
//       Opens a listener window, posts each --register MSG to the target with
//       the listener's handle as lParam, prints "ready hwnd=0x...", then one
//       line per message received:
//         msg=0xA043 wparam=0x1 lparam=0x0
//         copydata tag=0xA053 bytes=N text=<the UTF-8 text>
//       It stops after N seconds (default 10) or N messages and then posts
//       each --unregister MSG the same way.
//   suite_peer wait [--class NAME] [--seconds N]
//       Waits until a window of class NAME exists; exit code 2 on time-out.
//
// Numbers may be decimal or 0x-prefixed hexadecimal.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct Options {
    std::wstring command;
    std::wstring target_class = L"VESK_NOLLARD";
    std::vector<unsigned long long> numbers;
    std::vector<UINT> register_messages;
    std::vector<UINT> unregister_messages;
    double seconds = 10;
    long long count = -1;
};

bool ParseNumber(const wchar_t* text, unsigned long long& value) {
    wchar_t* end = nullptr;
    errno = 0;
    const bool negative = text[0] == L'-';
    const unsigned long long magnitude = std::wcstoull(negative ? text + 1 : text, &end, 0);
    if (errno != 0 || end == text || *end != L'\0') {
        return false;
    }
    value = negative ? 0ULL - magnitude : magnitude;
    return true;
}

int Usage() {
    std::fputs(
        "usage: suite_peer post|send [--class NAME] MSG [WPARAM [LPARAM]]\n"
        "       suite_peer listen [--class NAME] [--register MSG]... [--unregister MSG]...\n"
        "                         [--seconds N] [--count N]\n"
        "       suite_peer wait [--class NAME] [--seconds N]\n",
        stderr);
    return 64;
}

bool ParseOptions(int argc, wchar_t** argv, Options& options) {
    if (argc < 2) {
        return false;
    }
    options.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::wstring arg = argv[i];
        const bool has_value = i + 1 < argc;
        unsigned long long number = 0;
        if (arg == L"--class" && has_value) {
            options.target_class = argv[++i];
        } else if ((arg == L"--register" || arg == L"--unregister") && has_value) {
            if (!ParseNumber(argv[++i], number)) {
                return false;
            }
            (arg == L"--register" ? options.register_messages : options.unregister_messages)
                .push_back(static_cast<UINT>(number));
        } else if (arg == L"--seconds" && has_value) {
            options.seconds = std::wcstod(argv[++i], nullptr);
        } else if (arg == L"--count" && has_value) {
            if (!ParseNumber(argv[++i], number)) {
                return false;
            }
            options.count = static_cast<long long>(number);
        } else if (ParseNumber(argv[i], number)) {
            options.numbers.push_back(number);
        } else {
            return false;
        }
    }
    return true;
}

HWND FindTarget(const Options& options) {
    return FindWindowW(options.target_class.c_str(), nullptr);
}

void PrintLine(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string Hex(unsigned long long value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llX", value);
    return text;
}

int PostOrSend(const Options& options, bool send) {
    if (options.numbers.empty() || options.numbers.size() > 3) {
        return Usage();
    }
    const HWND target = FindTarget(options);
    if (target == nullptr) {
        std::fputs("no window of that class\n", stderr);
        return 2;
    }
    const UINT message = static_cast<UINT>(options.numbers[0]);
    const WPARAM wparam = options.numbers.size() > 1 ? static_cast<WPARAM>(options.numbers[1]) : 0;
    const LPARAM lparam = options.numbers.size() > 2 ? static_cast<LPARAM>(options.numbers[2]) : 0;
    if (send) {
        DWORD_PTR result = 0;
        if (SendMessageTimeoutW(target, message, wparam, lparam, SMTO_ABORTIFHUNG, 10000,
                                &result) == 0) {
            std::fprintf(stderr, "SendMessageTimeoutW failed: %lu\n", GetLastError());
            return 1;
        }
        PrintLine("result=" + Hex(result));
        return 0;
    }
    if (!PostMessageW(target, message, wparam, lparam)) {
        std::fprintf(stderr, "PostMessageW failed: %lu\n", GetLastError());
        return 1;
    }
    return 0;
}

struct ListenState {
    long long remaining = -1;
};

LRESULT CALLBACK ListenerProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* state = reinterpret_cast<ListenState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    bool counted = false;
    LRESULT result = 0;
    if (message == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
        std::string text;
        if (data != nullptr && data->lpData != nullptr) {
            text.assign(static_cast<const char*>(data->lpData), data->cbData);
        }
        PrintLine("copydata tag=" + Hex(data ? data->dwData : 0) +
                  " bytes=" + std::to_string(data ? data->cbData : 0) + " text=" + text);
        counted = true;
        result = TRUE;
    } else if (message >= WM_USER && message <= 0xBFFF) {
        PrintLine("msg=" + Hex(message) + " wparam=" + Hex(wparam) +
                  " lparam=" + Hex(static_cast<unsigned long long>(lparam)));
        counted = true;
    } else {
        return DefWindowProcW(window, message, wparam, lparam);
    }
    if (counted && state != nullptr && state->remaining > 0 && --state->remaining == 0) {
        PostQuitMessage(0);
    }
    return result;
}

int Listen(const Options& options) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = &ListenerProc;
    window_class.hInstance = instance;
    window_class.lpszClassName = L"SuitePeerListener";
    if (RegisterClassExW(&window_class) == 0) {
        std::fprintf(stderr, "RegisterClassExW failed: %lu\n", GetLastError());
        return 1;
    }
    // A message-only window: it receives posted and sent messages, shows nothing.
    const HWND listener = CreateWindowExW(0, window_class.lpszClassName, L"suite_peer", 0, 0, 0, 0,
                                          0, HWND_MESSAGE, nullptr, instance, nullptr);
    if (listener == nullptr) {
        std::fprintf(stderr, "CreateWindowExW failed: %lu\n", GetLastError());
        return 1;
    }
    // Nollard posts from another process; admit its protocol range and WM_COPYDATA.
    ChangeWindowMessageFilterEx(listener, WM_COPYDATA, MSGFLT_ALLOW, nullptr);
    for (UINT m = 0x9F41; m <= 0xA082; ++m) {
        ChangeWindowMessageFilterEx(listener, m, MSGFLT_ALLOW, nullptr);
    }
    ListenState state;
    state.remaining = options.count;
    SetWindowLongPtrW(listener, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));

    const HWND target = FindTarget(options);
    if (!options.register_messages.empty() && target == nullptr) {
        std::fputs("no window of that class\n", stderr);
        DestroyWindow(listener);
        return 2;
    }
    for (UINT message : options.register_messages) {
        PostMessageW(target, message, 0, reinterpret_cast<LPARAM>(listener));
    }
    PrintLine("ready hwnd=" + Hex(reinterpret_cast<unsigned long long>(listener)));

    const UINT_PTR timer =
        SetTimer(listener, 1, static_cast<UINT>(options.seconds * 1000), nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER && msg.hwnd == listener && msg.wParam == timer) {
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    KillTimer(listener, timer);
    if (const HWND still_there = FindTarget(options)) {
        for (UINT message : options.unregister_messages) {
            PostMessageW(still_there, message, 0, reinterpret_cast<LPARAM>(listener));
        }
    }
    DestroyWindow(listener);
    return 0;
}

int Wait(const Options& options) {
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(options.seconds * 1000);
    while (FindTarget(options) == nullptr) {
        if (GetTickCount64() >= deadline) {
            std::fputs("no window of that class\n", stderr);
            return 2;
        }
        Sleep(50);
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        return Usage();
    }
    if (options.command == L"post") {
        return PostOrSend(options, false);
    }
    if (options.command == L"send") {
        return PostOrSend(options, true);
    }
    if (options.command == L"listen") {
        return Listen(options);
    }
    if (options.command == L"wait") {
        return Wait(options);
    }
    return Usage();
}
