/*
 * Collects the calling thread's return addresses with the platform's stack walker, up to
 * k_max_frames. It drops the frame of capture_stack itself and returns the rest innermost first,
 * or an empty vector where no walker is built in.
 */
#include "stack_capture.h"

#ifdef _WIN32
#include <windows.h>
#elif defined(__GLIBC__)
#include <execinfo.h>
#endif

namespace vesk::sentry_sdk::detail {

std::vector<void*> capture_stack() {
    constexpr int k_max_frames = 62;  // CaptureStackBackTrace's limit on older systems
    std::vector<void*> frames(k_max_frames);
#ifdef _WIN32
    // Skip this function's own frame.
    const USHORT count = CaptureStackBackTrace(1, k_max_frames, frames.data(), nullptr);
    frames.resize(count);
#elif defined(__GLIBC__)
    const int count = backtrace(frames.data(), k_max_frames);
    // backtrace also reports this function's own frame, and erase needs at least one element. So a
    // count of 0 or 1 is resized to 1, and both end as an empty vector.
    frames.resize(count > 1 ? static_cast<std::size_t>(count) : 1);
    frames.erase(frames.begin());
#else
    frames.clear();
#endif
    return frames;
}

}  // namespace vesk::sentry_sdk::detail
