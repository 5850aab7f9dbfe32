/*
 * Tests sys_displays with a monitor source the test controls. refresh asks the source for the
 * monitors and rebuilds the geometry; snapshot returns that geometry, and bounds, get_monitor and
 * configured_area read parts of it. Selection settings change nothing until the next refresh. The
 * constructor's optional second callback runs inside refresh, and one test uses it to interleave
 * two refreshes.
 */
#include <vesk/util/sys_displays.h>

#include <chrono>
#include <climits>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using vesk::util::sys_displays;

// The monitor and work areas are both r; copying at most CCHDEVICENAME - 1 characters keeps the
// zeroed last one as the terminator.
MONITORINFOEXW Monitor(RECT r, const wchar_t* device) {
    MONITORINFOEXW m{};
    m.cbSize = sizeof m;
    m.rcMonitor = r;
    m.rcWork = r;
    wcsncpy(m.szDevice, device, CCHDEVICENAME - 1);
    return m;
}

bool Equal(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Text(const RECT& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
           std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

// Brace-initialises a RECT from the arguments in left, top, right, bottom order and prints both
// rectangles on a mismatch; the do-while makes the macro one statement.
#define EXPECT_RECT(actual, ...)                              \
    do {                                                      \
        const RECT expected_rect{__VA_ARGS__};                \
        EXPECT_TRUE(Equal(actual, expected_rect))             \
            << Text(actual) << " != " << Text(expected_rect); \
    } while (0)

// A layout the test can change between refreshes.
struct FakeLayout {
    std::vector<MONITORINFOEXW> monitors;
    // Returns a copy of monitors on each call, so the test can edit the layout between refreshes;
    // the layout must outlive the displays.
    sys_displays::monitor_source Source() {
        return [this] { return monitors; };
    }
};

// Before the first refresh every field is zero, even min_width and the smallest index.
TEST(SysDisplays, NewSnapshot_IsAllZero) {
    FakeLayout layout;
    const sys_displays displays(layout.Source());
    const auto g = displays.snapshot();
    EXPECT_TRUE(g.monitors.empty());
    EXPECT_EQ(g.min_width, 0);
    EXPECT_EQ(g.smallest_monitor_index, 0);
    EXPECT_RECT(g.bounds, 0, 0, 0, 0);
    EXPECT_RECT(g.selected_bounds, 0, 0, 0, 0);
}

TEST(SysDisplays, SingleMonitor_GivesItsGeometry) {
    FakeLayout layout{{Monitor({0, 0, 1920, 1080}, L"\\\\.\\DISPLAY1")}};
    sys_displays displays(layout.Source());
    displays.refresh();
    const auto g = displays.snapshot();
    EXPECT_RECT(g.bounds, 0, 0, 1920, 1080);
    EXPECT_EQ(g.width, 1920);
    EXPECT_EQ(g.height, 1080);
    EXPECT_EQ(g.min_width, 1920);
    EXPECT_EQ(g.max_width, 1920);
    EXPECT_EQ(g.min_height, 1080);
    EXPECT_EQ(g.max_height, 1080);
    EXPECT_EQ(g.smallest_monitor_index, 0);
    ASSERT_EQ(g.x_scale.size(), 1u);
    // 65535 spread over 1920 pixels: 65535 / 1920 = 34.1328125, just as y is 65535 / 1080.
    EXPECT_FLOAT_EQ(g.x_scale[0], 34.1328125f);
    EXPECT_FLOAT_EQ(g.y_scale[0], 65535.0f / 1080.0f);
    EXPECT_RECT(g.selected_bounds, 0, 0, 1920, 1080);
}

TEST(SysDisplays, SecondMonitorAtNegativeX_WidensBoundsAndIsSmallest) {
    FakeLayout layout{{Monitor({0, 0, 1920, 1080}, L"\\\\.\\DISPLAY1"),
                       Monitor({-1280, 0, 0, 1024}, L"\\\\.\\DISPLAY2")}};
    sys_displays displays(layout.Source());
    displays.refresh();
    auto g = displays.snapshot();
    // The bounds span -1280 to 1920, so the width is 3200; the 1280 by 1024 monitor is the
    // smallest, at index 1.
    EXPECT_RECT(g.bounds, -1280, 0, 1920, 1080);
    EXPECT_EQ(g.width, 3200);
    EXPECT_EQ(g.height, 1080);
    EXPECT_EQ(g.min_height, 1024);
    EXPECT_EQ(g.max_height, 1080);
    EXPECT_EQ(g.smallest_monitor_index, 1);

    // Unplugging the second monitor shrinks both areas; an old index falls back.
    layout.monitors.pop_back();
    displays.refresh();
    g = displays.snapshot();
    EXPECT_RECT(g.bounds, 0, 0, 1920, 1080);
    EXPECT_RECT(g.selected_bounds, 0, 0, 1920, 1080);
    // Index 1 no longer exists, so get_monitor gives the first monitor.
    EXPECT_RECT(displays.get_monitor(1).rcMonitor, 0, 0, 1920, 1080);
}

TEST(SysDisplays, Restriction_IncludesOnlyTheSelectedDisplay) {
    FakeLayout layout{{Monitor({0, 0, 1920, 1080}, L"\\\\.\\DISPLAY1"),
                       Monitor({1920, 0, 3200, 1024}, L"\\\\.\\DISPLAY2")}};
    sys_displays displays(layout.Source());
    // Asks for display 2 and sets one_display_only; the restriction also needs
    // use_configured_area.
    displays.set_selected_display(2, true);

    // one_display_only alone does not restrict.
    displays.refresh();
    EXPECT_RECT(displays.bounds(), 0, 0, 3200, 1080);

    // The flag set now takes effect at the next refresh.
    displays.refresh();
    displays.set_use_configured_area(true);
    // The bounds stay unchanged until the next refresh.
    EXPECT_RECT(displays.bounds(), 0, 0, 3200, 1080);
    displays.refresh();
    const auto g = displays.snapshot();
    EXPECT_RECT(g.bounds, 1920, 0, 3200, 1024);
    EXPECT_RECT(g.selected_bounds, 1920, 0, 3200, 1024);
    EXPECT_EQ(g.x_scale.size(), 1u);
    EXPECT_EQ(g.y_scale.size(), 1u);
    EXPECT_EQ(g.smallest_monitor_index, 1);
    // DISPLAY2 is 3200 - 1920 = 1280 wide, the only width seen.
    EXPECT_EQ(g.min_width, 1280);
    EXPECT_EQ(g.max_width, 1280);
}

TEST(SysDisplays, RefreshesInterleaved_TheLaterSettingsWin) {
    using namespace std::chrono_literals;
    FakeLayout layout{{Monitor({0, 0, 1920, 1080}, L"\\\\.\\DISPLAY1"),
                       Monitor({1920, 0, 3200, 1024}, L"\\\\.\\DISPLAY2")}};
    std::promise<void> computed;
    std::promise<void> resume;
    std::shared_future<void> resumed = resume.get_future().share();
    bool first = true;
    // Holds the first refresh (the magnifier's, say) between computing its
    // geometry and storing it.
    sys_displays displays(layout.Source(), [&] {
        if (first) {
            first = false;
            computed.set_value();
            resumed.wait();
        }
    });

    // The earlier refresh computes with both monitors, then blocks in the callback.
    std::thread earlier([&] { displays.refresh(); });
    computed.get_future().wait();
    // Meanwhile the main thread restricts the layout to display 2 and refreshes.
    auto later = std::async(std::launch::async, [&] {
        displays.set_selected_display(2, true);
        displays.set_use_configured_area(true);
        displays.refresh();
    });
    // The later refresh may have to wait for the earlier one to end; give it
    // the time to finish first if it can.
    later.wait_for(500ms);
    resume.set_value();
    earlier.join();
    later.get();

    const auto g = displays.snapshot();
    // All three checks require the later, single-monitor result: the earlier two-monitor geometry
    // must not be the one stored, whichever refresh ends last.
    EXPECT_TRUE(g.one_display_only && g.use_configured_area);
    EXPECT_RECT(g.bounds, 1920, 0, 3200, 1024);
    EXPECT_RECT(g.selected_bounds, 1920, 0, 3200, 1024);
    EXPECT_EQ(g.x_scale.size(), 1u) << "the geometry is the one of the earlier settings";
}

TEST(SysDisplays, RestrictionWithoutMatch_LeavesEmptyGeometry) {
    FakeLayout layout{{Monitor({0, 0, 1920, 1080}, L"\\\\.\\DISPLAY1")}};
    sys_displays displays(layout.Source());
    // Display 0 matches no monitor, so none is included: the minimum width stays INT_MAX, the
    // maximum 0, the index -1 and the selected bounds inverted, while bounds and width read 0 and
    // the monitor list keeps its entry.
    displays.set_selected_display(0, true);
    displays.set_use_configured_area(true);
    displays.refresh();
    const auto g = displays.snapshot();
    EXPECT_EQ(g.monitors.size(), 1u);
    EXPECT_TRUE(g.x_scale.empty());
    EXPECT_EQ(g.min_width, INT_MAX);
    EXPECT_EQ(g.max_width, 0);
    EXPECT_EQ(g.smallest_monitor_index, -1);
    EXPECT_RECT(g.bounds, 0, 0, 0, 0);
    EXPECT_EQ(g.width, 0);
    EXPECT_RECT(g.selected_bounds, INT_MAX, INT_MAX, INT_MIN, INT_MIN);
}

TEST(SysDisplays, GetMonitor_WithoutMonitors_GivesZeroEntry) {
    FakeLayout layout;
    sys_displays displays(layout.Source());
    displays.refresh();
    // With no monitors, index 0 gives a zeroed entry.
    EXPECT_RECT(displays.get_monitor(0).rcMonitor, 0, 0, 0, 0);
}

TEST(SysDisplays, ConfiguredArea_IsWrittenInTwoHalves) {
    FakeLayout layout;
    sys_displays displays(layout.Source());
    // The first argument sets top and the second sets left, and likewise bottom then right: (10,
    // 20) and (30, 40) give left 20, top 10, right 40, bottom 30.
    displays.set_configured_area_top_left(10, 20);
    displays.set_configured_area_bottom_right(30, 40);
    EXPECT_RECT(displays.configured_area(), 20, 10, 40, 30);
}

TEST(SysDisplays, DisplayNumber_Table) {
    struct Case {
        const wchar_t* device;
        int expected;
    };
    // No digits give 0, and a number past the int range gives INT_MAX.
    const Case cases[] = {
        {L"\\\\.\\DISPLAY1", 1},
        {L"\\\\.\\DISPLAY10", 10},
        {L"NODIGITS", 0},
        {L"D0I0S7", 7},
        {L"\\\\.\\DISPLAY99999999999", INT_MAX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Highlights::GetDisplayNumber(Monitor({}, c.device)), c.expected);
    }
}

TEST(SysDisplays, RealMonitors_AreEnumerated) {
    // The default source enumerates the machine's monitors, and at least one is required.
    sys_displays displays;
    displays.refresh();
    const auto g = displays.snapshot();
    ASSERT_FALSE(g.monitors.empty()) << "Wine reports at least one monitor";
    EXPECT_GT(g.width, 0);
    EXPECT_GT(g.height, 0);
}

}  // namespace
