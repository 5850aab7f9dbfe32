#include <utils/thread_name.h>

#include <atomic>
#include <mutex>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace utils {
namespace {

std::atomic<thread_name_recorder> g_recorder{nullptr};

#ifdef _WIN32
using set_thread_description_fn = HRESULT(WINAPI*)(HANDLE, PCWSTR);

// SetThreadDescription exists from Windows 10 1607 on; older systems lack the
// export, so it is looked up once per process instead of being linked.
set_thread_description_fn thread_description_entry() {
    static std::once_flag once;
    static set_thread_description_fn entry = nullptr;
    std::call_once(once, [] {
        if (HMODULE kernel = GetModuleHandleA("kernel32.dll")) {
            entry = reinterpret_cast<set_thread_description_fn>(
                reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription")));
        }
    });
    return entry;
}
#endif

}  // namespace

#ifdef _WIN32

std::wstring widen_thread_name(const char* name) {
    // Invalid UTF-8 fails the conversion, which leaves an empty description.
    const int measured = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, nullptr, 0);
    if (measured <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(measured), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, &wide[0], measured) !=
        measured) {
        return {};
    }
    wide.resize(static_cast<std::size_t>(measured) - 1);  // the terminating zero
    return wide;
}

void set_current_thread_name(const std::string& name) {
    const std::wstring wide = widen_thread_name(name.c_str());
    if (const auto entry = thread_description_entry()) {
        entry(GetCurrentThread(), wide.c_str());
    }
    if (const auto recorder = g_recorder.load(std::memory_order_acquire)) {
        recorder(name);
    }
}

#else

void set_current_thread_name(const std::string& name) {
    // Linux keeps at most 15 bytes; cut at a UTF-8 character boundary.
    std::string shortened = name.substr(0, 15);
    if (shortened.size() < name.size()) {
        std::size_t cut = shortened.size();
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        shortened.resize(cut);
    }
    pthread_setname_np(pthread_self(), shortened.c_str());
    if (const auto recorder = g_recorder.load(std::memory_order_acquire)) {
        recorder(name);
    }
}

#endif

void set_thread_name_recorder(thread_name_recorder recorder) {
    g_recorder.store(recorder, std::memory_order_release);
}

}  // namespace utils
