/*
 * Lists the system's monitors and keeps the geometry derived from them, together with the display
 * settings, in one mutex-guarded state. refresh pulls a monitor list from an injectable source,
 * keeps the monitors the settings allow, and stores their sizes, scale factors and bounding
 * rectangles in a single locked step. The getters return copies under the same lock. The setters
 * change settings that refresh reads, so a new display choice takes effect only after the next
 * refresh. A monitor's display number comes from the digits in its device name.
 */
#include <vesk/util/sys_displays.h>

#include <algorithm>
#include <climits>
#include <utility>

namespace Highlights {

// Concatenates every decimal digit in the device name, clamped to INT_MAX. For example,
// "\\.\DISPLAY12" gives 12, and a name with no digits gives 0.
int GetDisplayNumber(const MONITORINFOEXW& monitor) {
    long long number = 0;
    bool any_digit = false;
    for (std::size_t i = 0; i < std::size(monitor.szDevice) && monitor.szDevice[i] != L'\0'; ++i) {
        const wchar_t c = monitor.szDevice[i];
        if (c < L'0' || c > L'9') {
            continue;
        }
        any_digit = true;
        // Once the value reaches INT_MAX it stays there, so a long run of digits cannot overflow
        // an int.
        number = std::min<long long>(number * 10 + (c - L'0'), INT_MAX);
    }
    return any_digit ? static_cast<int>(number) : 0;
}

}  // namespace Highlights

namespace vesk::util {
namespace {

// Appends each monitor whose info query succeeds. It always returns TRUE so that enumeration
// continues past a failed monitor.
BOOL CALLBACK enum_monitor_callback(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    auto* monitors = reinterpret_cast<std::vector<MONITORINFOEXW>*>(data);
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info)) {
        try {
            monitors->push_back(info);
        } catch (...) {
            // Out of memory: the layout lacks this monitor until the next refresh.
        }
    }
    return TRUE;
}

}  // namespace

// Without the restriction every monitor counts. With it, only the monitors whose device number
// equals selected_display count.
bool monitor_included(const MONITORINFOEXW& monitor, bool restricted, int selected_display) {
    return !restricted || Highlights::GetDisplayNumber(monitor) == selected_display;
}

// The monitor count is only a capacity hint. The list holds whatever the enumeration delivers.
std::vector<MONITORINFOEXW> enumerate_monitors() {
    std::vector<MONITORINFOEXW> monitors;
    const int count = GetSystemMetrics(SM_CMONITORS);
    if (count > 0) {
        monitors.reserve(static_cast<std::size_t>(count));
    }
    EnumDisplayMonitors(nullptr, nullptr, &enum_monitor_callback,
                        reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

// Uses the real system enumeration as its source.
sys_displays::sys_displays() : sys_displays(&enumerate_monitors) {}

sys_displays::sys_displays(monitor_source source) : source_(std::move(source)) {}

// The before_store hook runs after the new values are computed but before they are stored, with
// the mutex held.
sys_displays::sys_displays(monitor_source source, std::function<void()> before_store)
    : source_(std::move(source)), before_store_(std::move(before_store)) {}

void sys_displays::refresh() {
    // All under the lock: the main thread, each highlight start and the
    // magnifier's worker refresh at the same time, and a refresh that read the
    // monitors or the settings before another must not store after it.
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<MONITORINFOEXW> monitors = source_();
    // Both settings must be on for the single-display restriction to apply, which matches
    // single_display_restriction.
    const bool restricted = state_.one_display_only && state_.use_configured_area;
    const int selected_display = state_.selected_display;

    std::vector<float> x_scale;
    std::vector<float> y_scale;
    int min_width = INT_MAX;
    int max_width = 0;
    int min_height = INT_MAX;
    int max_height = 0;
    int smallest_monitor_index = -1;
    RECT bounds{0, 0, 0, 0};
    // Starts inverted so that the first included monitor sets it. If no monitor is included, it
    // stays inverted.
    RECT selected_bounds{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const RECT& r = monitors[i].rcMonitor;
        if (!monitor_included(monitors[i], restricted, selected_display)) {
            continue;
        }
        const int w = r.right - r.left;
        const int h = r.bottom - r.top;
        min_width = std::min(min_width, w);
        max_width = std::max(max_width, w);
        // Scale maps a monitor's pixel width onto 0..65535. For example, a width of 1920 gives
        // about 34.13.
        x_scale.push_back(65535.0f / static_cast<float>(w));
        // A strictly smaller height is needed to move the index, so on a tie the earlier monitor
        // stays.
        if (h < min_height) {
            min_height = h;
            smallest_monitor_index = static_cast<int>(i);
        }
        max_height = std::max(max_height, h);
        y_scale.push_back(65535.0f / static_cast<float>(h));
        // When restricted, each matching monitor overwrites the totals, so if several share the
        // number, the last one wins.
        if (restricted) {
            min_width = max_width = w;
            min_height = max_height = h;
            smallest_monitor_index = static_cast<int>(i);
            bounds = r;
        } else {
            bounds.left = std::min(bounds.left, r.left);
            bounds.top = std::min(bounds.top, r.top);
            bounds.right = std::max(bounds.right, r.right);
            bounds.bottom = std::max(bounds.bottom, r.bottom);
        }
        // In the unrestricted case this is the union of the included monitors without the zero
        // starting rectangle that bounds begins with.
        selected_bounds.left = std::min(selected_bounds.left, r.left);
        selected_bounds.top = std::min(selected_bounds.top, r.top);
        selected_bounds.right = std::max(selected_bounds.right, r.right);
        selected_bounds.bottom = std::max(selected_bounds.bottom, r.bottom);
    }

    if (before_store_) {
        before_store_();
    }
    state_.monitors = std::move(monitors);
    state_.x_scale = std::move(x_scale);
    state_.y_scale = std::move(y_scale);
    state_.min_width = min_width;
    state_.max_width = max_width;
    state_.min_height = min_height;
    state_.max_height = max_height;
    state_.smallest_monitor_index = smallest_monitor_index;
    state_.bounds = bounds;
    // Derived from bounds. Both stay 0 when no monitor is included, because bounds remains the
    // zero rectangle.
    state_.width = bounds.right - bounds.left;
    state_.height = bounds.bottom - bounds.top;
    state_.selected_bounds = selected_bounds;
}

// An out-of-range index falls back to the first monitor. With no monitors, a zero-initialised
// struct is returned.
MONITORINFOEXW sys_displays::get_monitor(std::size_t index) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_.monitors.empty()) {
        return MONITORINFOEXW{};
    }
    return index < state_.monitors.size() ? state_.monitors[index] : state_.monitors.front();
}

// Copies the whole state under one lock, so its fields agree with each other. Separate getters can
// straddle a refresh.
sys_displays::geometry sys_displays::snapshot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
}

RECT sys_displays::bounds() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_.bounds;
}

RECT sys_displays::selected_bounds() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_.selected_bounds;
}

RECT sys_displays::configured_area() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_.configured_area;
}

int sys_displays::width() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_.width;
}

int sys_displays::height() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_.height;
}

bool sys_displays::use_configured_area() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_.use_configured_area;
}

int sys_displays::selected_display() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_.selected_display;
}

bool sys_displays::one_display_only() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_.one_display_only;
}

bool sys_displays::single_display_restriction() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_.one_display_only && state_.use_configured_area;
}

// Each setter changes one corner. The area is read by callers but not recomputed by refresh.
void sys_displays::set_configured_area_top_left(int top, int left) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.configured_area.top = top;
    state_.configured_area.left = left;
}

void sys_displays::set_configured_area_bottom_right(int bottom, int right) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.configured_area.bottom = bottom;
    state_.configured_area.right = right;
}

void sys_displays::set_use_configured_area(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.use_configured_area = on;
}

// Both values are set under one lock, so refresh never sees one without the other.
void sys_displays::set_selected_display(int display, bool one_display_only) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.selected_display = display;
    state_.one_display_only = one_display_only;
}

}  // namespace vesk::util
