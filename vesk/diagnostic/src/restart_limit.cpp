#include <vesk/diagnostic/restart_limit.h>

namespace vesk::diagnostic {

bool restart_limit::admit(std::int64_t now) {
    if (restart_count_ == max_restarts) {
        // Whole hours, truncated toward zero; a clock set back gives a
        // negative count and keeps refusing.
        const auto hours = static_cast<std::int32_t>((now - restart_window_start_) / hour);
        if (hours < window_hours) {
            return false;
        }
        restart_count_ = 0;
        restart_window_start_ = now;
    }
    if (restart_count_ == 0) {
        restart_window_start_ = now;
    }
    ++restart_count_;
    return true;
}

}  // namespace vesk::diagnostic
