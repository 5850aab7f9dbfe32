#pragma once

#include <string>

namespace utils {

// Names the calling thread where the platform offers thread names: the thread
// description on Windows (SetThreadDescription, looked up at run time), the
// kernel's 15-byte thread name on Linux. Otherwise does nothing.
void set_current_thread_name(const std::string& name);

#ifdef _WIN32
// UTF-8 text as UTF-16; empty when the text is not valid UTF-8.
std::wstring widen_thread_name(const char* name);
#endif

// Test seam: when set, every set_current_thread_name call also reports the
// full UTF-8 name to this function, on the calling thread. nullptr removes it.
using thread_name_recorder = void (*)(const std::string& name);
void set_thread_name_recorder(thread_name_recorder recorder);

}  // namespace utils
