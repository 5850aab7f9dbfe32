#pragma once

// The process's snapshot of the desktop's monitor layout, narrowed by four
// settings the suite sends (a configured screen area, whether it is in use, a
// selected display and whether only that display is used). Windows only.
//
// The snapshot is recomputed only by refresh(). The main thread writes the
// settings while the highlight planes' threads read the geometry, so every
// field is read and written under the object's mutex and readers get copies.

#include <windows.h>

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace Highlights {

// The display number of a monitor: the decimal digits of its device name read
// in order ("\\.\DISPLAY10" gives 10); 0 without digits; digits beyond the
// range of int saturate at INT_MAX.
int GetDisplayNumber(const MONITORINFOEXW& monitor);

}  // namespace Highlights

namespace vesk::util {

class sys_displays {
public:
    // Lists the desktop's monitors in enumeration order. The default source
    // enumerates the real monitors; tests inject layouts.
    using monitor_source = std::function<std::vector<MONITORINFOEXW>()>;

    // The derived geometry of the last refresh together with the settings.
    struct geometry {
        RECT configured_area{};
        std::vector<MONITORINFOEXW> monitors;
        std::vector<float> x_scale;
        std::vector<float> y_scale;
        int width = 0;
        int height = 0;
        int min_width = 0;
        int max_width = 0;
        int min_height = 0;
        int max_height = 0;
        int smallest_monitor_index = 0;
        RECT bounds{};
        bool use_configured_area = false;
        int selected_display = 0;
        RECT selected_bounds{};
        bool one_display_only = false;
    };

    sys_displays();
    explicit sys_displays(monitor_source source);
    // Test seam: before_store runs inside refresh, under the mutex, once the
    // new geometry is computed and before it replaces the old one.
    sys_displays(monitor_source source, std::function<void()> before_store);
    sys_displays(const sys_displays&) = delete;
    sys_displays& operator=(const sys_displays&) = delete;

    // Recomputes the monitor list and every derived field from the current
    // monitors and settings, all under the object's mutex (the monitor source
    // included, which must not call back into this object): of two refreshes
    // the later one stores the later layout and settings.
    void refresh();

    // A copy of the monitor entry at index; the first monitor when the index
    // is out of range, and an all-zero entry when there is no monitor.
    MONITORINFOEXW get_monitor(std::size_t index) const;

    // A consistent copy of everything.
    geometry snapshot() const;

    RECT bounds() const;
    RECT selected_bounds() const;
    RECT configured_area() const;
    int width() const;
    int height() const;
    bool use_configured_area() const;
    int selected_display() const;
    bool one_display_only() const;
    // one_display_only and use_configured_area both set.
    bool single_display_restriction() const;

    // The settings; they take effect at the next refresh.
    void set_configured_area_top_left(int top, int left);
    void set_configured_area_bottom_right(int bottom, int right);
    void set_use_configured_area(bool on);
    void set_selected_display(int display, bool one_display_only);

private:
    monitor_source source_;
    std::function<void()> before_store_;
    mutable std::mutex mutex_;
    geometry state_;
};

// Whether a monitor takes part in the layout: every monitor does unless the
// single-display restriction is on (restricted), and then only the one whose
// display number is selected_display.
bool monitor_included(const MONITORINFOEXW& monitor, bool restricted, int selected_display);

// The real monitors, through EnumDisplayMonitors; a monitor whose
// GetMonitorInfoW fails is left out.
std::vector<MONITORINFOEXW> enumerate_monitors();

}  // namespace vesk::util
